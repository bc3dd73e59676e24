// Desktop objects: folders, programs and shadows, kept in a text file of the
// running system's boot drive (README.md), read whole by every call so all
// processes see one desktop, and changed under a lock with a rename.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "os2layer.h"
#include "pmwinlayer.h"
#include "pmwp.h"
#include "pmwplayer.h"
#include "shapilayer.h"

namespace {

using pmwplayer::DesktopObject;

// Folders take handles of the platform's file-system objects, programs and
// shadows those of its abstract objects.
constexpr HOBJECT kDesktop = 0x30001;
constexpr HOBJECT kTools = 0x30002;
constexpr HOBJECT kFirstFolder = 0x30003;
constexpr HOBJECT kFirstAbstract = 0x20001;
constexpr char kHeader[] = "# Desktop objects of the running system";
// The first line of a file that can tell it is whole: it ends with a line
// counting its objects and a checksum of every byte before that line.
// Files without it (the first form) are still read.
constexpr char kVersionLine[] = "version 2\n";

struct Desktop {
  HOBJECT nextFolder = kFirstFolder;
  HOBJECT nextAbstract = kFirstAbstract;
  std::vector<DesktopObject> objects;

  DesktopObject* Find(HOBJECT h) {
    for (auto& o : objects)
      if (o.handle == h) return &o;
    return nullptr;
  }
  DesktopObject* FindId(const std::string& id) {
    if (id.empty()) return nullptr;
    for (auto& o : objects)
      if (o.id == id) return &o;
    return nullptr;
  }
};

// A running system that never changed its desktop has the desktop folder and
// its tools folder.
Desktop Fresh() {
  Desktop d;
  d.objects.push_back({kDesktop, "WPFolder", "Desktop", "<WP_DESKTOP>", 0, 0, "OBJECTID=<WP_DESKTOP>"});
  d.objects.push_back({kTools, "WPFolder", "Productivity", "<WP_TOOLS>", kDesktop, 0, "OBJECTID=<WP_TOOLS>"});
  return d;
}

bool Fail(ERRORID code) {
  pmwinlayer::SetLastError(MAKEERRORID(SEVERITY_ERROR, code));
  return false;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// ---- setup strings -----------------------------------------------------

using Setup = std::vector<std::pair<std::string, std::string>>;  // upper-case key, value

Setup ParseSetup(const std::string& text) {
  Setup out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(at, end - at);
    at = end + 1;
    size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0) continue;  // no key: nothing to set
    std::string key = Upper(item.substr(0, eq));
    std::string value = item.substr(eq + 1);
    auto it = std::find_if(out.begin(), out.end(), [&](auto& kv) { return kv.first == key; });
    if (it != out.end())
      it->second = value;
    else
      out.emplace_back(key, value);
  }
  return out;
}

std::string JoinSetup(const Setup& s) {
  std::string out;
  for (auto& [k, v] : s) out += (out.empty() ? "" : ";") + k + "=" + v;
  return out;
}

std::string Value(const Setup& s, const std::string& key) {
  for (auto& [k, v] : s)
    if (k == key) return v;
  return "";
}

// ---- the file ----------------------------------------------------------

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\', out += c;
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out + "\"";
}

// CRC-32 (the polynomial of zip and PNG): any cut, lost line or flipped
// bit of a file changes it.
uint32_t Crc32(const std::string& bytes, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= static_cast<unsigned char>(bytes[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// The last line of a whole file whose first `n` bytes hold `objects` objects.
std::string EndLine(const std::string& bytes, size_t n, size_t objects) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Crc32(bytes, n)));
  return "end objects=" + std::to_string(objects) + " crc32=" + crc + "\n";
}

std::string Encode(const Desktop& d) {
  std::string out = std::string(kVersionLine) + kHeader + "\n";
  out += "next folder=" + std::to_string(d.nextFolder) + " abstract=" + std::to_string(d.nextAbstract) + "\n";
  for (auto& o : d.objects) {
    out += "object handle=" + std::to_string(o.handle) + " class=" + Quote(o.cls) + " title=" + Quote(o.title) +
           " folder=" + std::to_string(o.folder);
    if (o.original) out += " original=" + std::to_string(o.original);
    out += " setup=" + Quote(o.setup) + "\n";
  }
  return out + EndLine(out, out.size(), d.objects.size());
}

// One line's name=value fields; false when the line is not well formed.
bool Fields(const std::string& line, size_t at, std::vector<std::pair<std::string, std::string>>& out) {
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    size_t eq = line.find('=', at);
    if (eq == std::string::npos || eq == at) return false;
    std::string name = line.substr(at, eq - at), value;
    at = eq + 1;
    if (at < line.size() && line[at] == '"') {
      for (++at;; ++at) {
        if (at >= line.size()) return false;  // no closing quote
        char c = line[at];
        if (c == '"') break;
        if (c == '\\') {
          if (++at >= line.size()) return false;
          c = line[at];
          value += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
        } else {
          value += c;
        }
      }
      ++at;
    } else {
      size_t end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      value = line.substr(at, end - at);
      at = end;
    }
    out.emplace_back(name, value);
  }
  return true;
}

bool Number(const std::string& s, HOBJECT& out) {
  if (s.empty() || s.size() > 10 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  unsigned long long v = std::stoull(s);
  if (v > 0xFFFFFFFFull) return false;
  out = static_cast<HOBJECT>(v);
  return true;
}

// The lines from `at` up to `stop`.
bool DecodeLines(const std::string& text, size_t at, size_t stop, Desktop& d) {
  while (at < stop) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos || end > stop) end = stop;
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::pair<std::string, std::string>> f;
    size_t sp = line.find(' ');
    std::string kind = line.substr(0, sp);
    if (sp == std::string::npos || !Fields(line, sp + 1, f)) return false;
    if (kind == "next") {
      for (auto& [k, v] : f) {
        if (k == "folder" && !Number(v, d.nextFolder)) return false;
        if (k == "abstract" && !Number(v, d.nextAbstract)) return false;
      }
    } else if (kind == "object") {
      DesktopObject o;
      for (auto& [k, v] : f) {
        if ((k == "handle" && !Number(v, o.handle)) || (k == "folder" && !Number(v, o.folder)) ||
            (k == "original" && !Number(v, o.original)))
          return false;
        if (k == "class") o.cls = v;
        if (k == "title") o.title = v;
        if (k == "setup") o.setup = v;
      }
      if (!o.handle || o.cls.empty() || d.Find(o.handle)) return false;
      o.id = Value(ParseSetup(o.setup), "OBJECTID");
      d.objects.push_back(std::move(o));
      // Handles never come back, also after a file written by hand.
      HOBJECT& next = d.objects.back().handle >= kDesktop ? d.nextFolder : d.nextAbstract;
      next = std::max(next, d.objects.back().handle + 1);
    } else {
      return false;
    }
  }
  return true;
}

// A whole file: in the checked form, its end line matches what is before
// it; in the first form, at least every line is whole. Anything else (cut,
// altered, a later version) is damaged.
bool Decode(const std::string& text, Desktop& d) {
  d = Desktop();
  // Every form's writer ends the file with a newline: a file that does not
  // was cut inside a line, and an empty one before its first.
  if (text.empty() || text.back() != '\n') return false;
  if (text.starts_with("version ")) {
    if (!text.starts_with(kVersionLine)) return false;
    size_t last = text.rfind('\n', text.size() - 2) + 1;  // the last line's start
    if (last < sizeof kVersionLine - 1) return false;    // no line after the version
    if (!DecodeLines(text, sizeof kVersionLine - 1, last, d)) return false;
    if (text.compare(last, std::string::npos, EndLine(text, last, d.objects.size())) != 0) return false;
  } else if (!DecodeLines(text, 0, text.size(), d)) {
    return false;
  }
  std::sort(d.objects.begin(), d.objects.end(),
            [](const DesktopObject& a, const DesktopObject& b) { return a.handle < b.handle; });
  return true;
}

// The desktop as it is now: fresh when nothing was written yet.
bool Load(Desktop& d) {
  std::string host = pmwplayer::ObjectsFile(), text;
  bool missing = false;
  if (host.empty()) {
    d = Fresh();
    return true;
  }
  if (!pmshapilayer::ReadWholeFile(host, text, missing)) {
    if (!missing) return Fail(WPERR_INI_FILE_WRITE);
    d = Fresh();
    return true;
  }
  return Decode(text, d) || Fail(WPERR_INI_FILE_WRITE);
}

// Runs `change` on the desktop under the file's lock and writes the result;
// `change` sets its own error and answers false to leave the file alone.
bool Change(const std::function<bool(Desktop&)>& change) {
  std::string host = pmwplayer::ObjectsFile();
  if (host.empty()) return Fail(WPERR_INI_FILE_WRITE);
  bool damaged = false, refused = false;
  bool ok = pmshapilayer::UpdateFile(host, [&](std::string& bytes, bool missing) {
    Desktop d = Fresh();
    if (!missing && !Decode(bytes, d)) return !(damaged = true);
    if (!change(d)) return !(refused = true);
    bytes = Encode(d);
    return true;
  });
  if (damaged || (!ok && !refused)) return Fail(WPERR_INI_FILE_WRITE);
  return ok;
}

// Removes an object, everything in it, and every shadow of what went.
void Remove(Desktop& d, HOBJECT h) {
  std::vector<HOBJECT> gone = {h};
  for (size_t i = 0; i < gone.size(); ++i)
    for (auto& o : d.objects)
      if ((o.folder == gone[i] || o.original == gone[i]) &&
          std::find(gone.begin(), gone.end(), o.handle) == gone.end())
        gone.push_back(o.handle);
  std::erase_if(d.objects, [&](const DesktopObject& o) {
    return std::find(gone.begin(), gone.end(), o.handle) != gone.end();
  });
}

bool KnownClass(const std::string& cls) { return cls == "WPFolder" || cls == "WPProgram" || cls == "WPShadow"; }

}  // namespace

namespace pmwplayer {

std::string ObjectsFile() {
  std::string host;
  std::string path = std::string(1, os2layer::BootDrive()) + ":\\OS2\\WPOBJECTS.DAT";
  if (os2layer::HostPath(path.c_str(), host) != NO_ERROR) return "";
  return host;
}

bool QueryObjects(std::vector<DesktopObject>& out) {
  Desktop d;
  if (!Load(d)) return false;
  out = d.objects;
  return true;
}

std::string SetupValue(const std::string& setup, const std::string& key) {
  return Value(ParseSetup(setup), Upper(key));
}

std::string DesktopFile(const std::vector<DesktopObject>& objects) {
  Desktop d = Fresh();
  for (DesktopObject o : objects) {
    o.id = Value(ParseSetup(o.setup), "OBJECTID");
    HOBJECT& next = o.handle >= kDesktop ? d.nextFolder : d.nextAbstract;
    next = std::max(next, o.handle + 1);
    d.objects.push_back(std::move(o));
  }
  return Encode(d);
}

}  // namespace pmwplayer

HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                                 ULONG ulFlags) {
  if (!pszClassName || !KnownClass(pszClassName)) return Fail(WPERR_NOT_WORKPLACE_CLASS);
  if (ulFlags > CO_UPDATEIFEXISTS) return Fail(WPERR_INVALID_FLAGS);
  std::string cls = pszClassName, title = pszTitle ? pszTitle : "";
  std::string location = pszLocation ? pszLocation : "";
  Setup setup = ParseSetup(pszSetupString ? pszSetupString : "");
  std::string id = Value(setup, "OBJECTID");
  HOBJECT made = 0;
  bool ok = Change([&](Desktop& d) {
    DesktopObject* folder = d.FindId(location);
    if (!folder || folder->cls != "WPFolder") return Fail(WPERR_INVALID_FOLDER);
    HOBJECT folderHandle = folder->handle;
    HOBJECT original = 0;
    if (cls == "WPShadow") {
      DesktopObject* o = d.FindId(Value(setup, "SHADOWID"));
      if (!o) return Fail(WPERR_OBJECT_NOT_FOUND);
      original = o->handle;
    }
    if (DesktopObject* old = d.FindId(id)) {
      if (ulFlags == CO_FAILIFEXISTS) return Fail(WPERR_ALREADY_EXISTS);
      if (ulFlags == CO_UPDATEIFEXISTS) {
        // The object keeps its handle, class and place; the title and the
        // keys given are new, the others stay.
        Setup merged = ParseSetup(old->setup);
        for (auto& given : setup) {
          auto it = std::find_if(merged.begin(), merged.end(), [&](auto& kv) { return kv.first == given.first; });
          if (it != merged.end()) it->second = given.second;
          else merged.emplace_back(given.first, given.second);
        }
        old->setup = JoinSetup(merged);
        if (pszTitle) old->title = title;
        if (original) old->original = original;
        made = old->handle;
        return true;
      }
      if (old->handle == kDesktop || old->handle == folderHandle) return Fail(WPERR_INVALID_OBJECT);
      Remove(d, old->handle);  // CO_REPLACEIFEXISTS: a new object in its place
      if (!d.Find(folderHandle)) return Fail(WPERR_INVALID_FOLDER);  // it was inside the old one
    }
    HOBJECT& next = cls == "WPFolder" ? d.nextFolder : d.nextAbstract;
    made = next++;
    d.objects.push_back({made, cls, title, id, folderHandle, original, JoinSetup(setup)});
    return true;
  });
  return ok ? made : 0;
}

HOBJECT APIENTRY WinQueryObject(PCSZ pszObjectID) {
  Desktop d;
  if (!Load(d)) return 0;
  DesktopObject* o = d.FindId(pszObjectID ? pszObjectID : "");
  if (!o) return Fail(WPERR_OBJECT_NOT_FOUND);
  return o->handle;
}

BOOL APIENTRY WinDestroyObject(HOBJECT hObject) {
  return Change([&](Desktop& d) {
    if (!d.Find(hObject) || hObject == kDesktop) return Fail(WPERR_INVALID_OBJECT);
    Remove(d, hObject);
    return true;
  });
}

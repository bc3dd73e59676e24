// Directory search: DosFindFirst, DosFindNext, DosFindClose at level 1
// (FILEFINDBUF3). "*" and "?" are matched without regard to case; a pattern
// ending in ".*" also matches names without a dot ("*.*" matches every name).
// Hidden, system and folder entries are returned only when the mask has
// their bit; read-only and archived entries always (as the platform does);
// the high byte of the mask lists bits an entry must have. The entries of
// one search are taken when it starts, sorted without regard to case, with
// "." and ".." first in folders other than a root. Names are given in code
// page 850 (paths.cpp).
#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

#include "doscalls.h"
#include "dosinternal.h"

namespace {

using namespace os2layer::dos;

struct Entry {
  std::string name;
  FILESTATUS3 status;
};

struct Search {
  std::vector<Entry> entries;
  size_t next = 0;
};

// Made at first use: no program pays for it at its start.
std::mutex searchMutex;
std::map<HDIR, Search>& Searches() {
  static auto* searches = new std::map<HDIR, Search>;
  return *searches;
}

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool Match(const char* p, const char* n) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' || (*p && Fold(*p) == Fold(*n))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

bool Matches(const std::string& pattern, const std::string& name) {
  if (Match(pattern.c_str(), name.c_str())) return true;
  size_t n = pattern.size();
  return n >= 2 && pattern.compare(n - 2, 2, ".*") == 0 && name.find('.') == std::string::npos &&
         Match(pattern.substr(0, n - 2).c_str(), name.c_str());
}

bool Wanted(ULONG attr, ULONG mask) {
  ULONG may = mask & 0xFF, must = (mask >> 8) & 0xFF;
  if (attr & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY) & ~may) return false;
  return (attr & must) == must;
}

constexpr size_t kNameOffset = offsetof(FILEFINDBUF3, achName);

// Writes entries of `s` into the caller's buffer, each 4-byte aligned and
// linked by oNextEntryOffset; false when not even one fits.
bool Fill(Search& s, PVOID buf, ULONG cb, PULONG pcount) {
  auto* out = static_cast<BYTE*>(buf);
  ULONG count = 0, offset = 0;
  FILEFINDBUF3* prev = nullptr;
  while (count < *pcount && s.next < s.entries.size()) {
    const Entry& e = s.entries[s.next];
    size_t size = kNameOffset + e.name.size() + 1;
    if (offset + size > cb) break;
    FILEFINDBUF3 f{};
    f.fdateCreation = e.status.fdateCreation;
    f.ftimeCreation = e.status.ftimeCreation;
    f.fdateLastAccess = e.status.fdateLastAccess;
    f.ftimeLastAccess = e.status.ftimeLastAccess;
    f.fdateLastWrite = e.status.fdateLastWrite;
    f.ftimeLastWrite = e.status.ftimeLastWrite;
    f.cbFile = e.status.cbFile;
    f.cbFileAlloc = e.status.cbFileAlloc;
    f.attrFile = e.status.attrFile;
    f.cchName = static_cast<UCHAR>(e.name.size());
    std::memcpy(f.achName, e.name.c_str(), e.name.size() + 1);
    auto* here = reinterpret_cast<FILEFINDBUF3*>(out + offset);
    std::memcpy(here, &f, size);
    if (prev) prev->oNextEntryOffset = static_cast<ULONG>(reinterpret_cast<BYTE*>(here) - reinterpret_cast<BYTE*>(prev));
    prev = here;
    offset += static_cast<ULONG>((size + 3) & ~size_t{3});
    ++count;
    ++s.next;
  }
  *pcount = count;
  return count > 0;
}

APIRET Collect(const char* fileSpec, ULONG mask, std::vector<Entry>& out) {
  LookupScope scope;
  PlatformPath p;
  if (APIRET rc = ParsePath(fileSpec, p)) return rc;
  if (p.comps.empty()) return ERROR_PATH_NOT_FOUND;
  std::string pattern = p.comps.back();
  p.comps.pop_back();
  Resolved folder;
  if (APIRET rc = Resolve(p, folder)) return rc;
  if (!folder.exists || !S_ISDIR(folder.st.st_mode)) return ERROR_PATH_NOT_FOUND;
  bool wild = pattern.find_first_of("*?") != std::string::npos;

  auto add = [&](const std::string& name, const std::string& host) {
    if (wild ? !Matches(pattern, name) : !SameText(pattern, name)) return;
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return;
    Entry e{name, {}};
    FillStatus(host, st, e.status);
    if (Wanted(e.status.attrFile, mask)) out.push_back(e);
  };
  if (!p.comps.empty()) {
    add(".", folder.host);
    add("..", folder.host.substr(0, folder.host.rfind('/')));
  }
  size_t dots = out.size();
  for (const FolderEntry& e : FolderEntries(folder.host))
    add(e.name, folder.host + (folder.host == "/" ? "" : "/") + e.host);
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(dots), out.end(), [](const Entry& a, const Entry& b) {
    int c = ::strcasecmp(a.name.c_str(), b.name.c_str());
    return c != 0 ? c < 0 : a.name < b.name;
  });
  if (out.empty()) return wild ? ERROR_NO_MORE_FILES : ERROR_FILE_NOT_FOUND;
  return NO_ERROR;
}

}  // namespace

APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf,
                             ULONG cbBuf, PULONG pcFileNames, ULONG ulInfoLevel) {
  if (!pszFileSpec || !phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0)
    return ERROR_INVALID_PARAMETER;
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  Search s;
  APIRET rc = Collect(pszFileSpec, flAttribute, s.entries);
  std::lock_guard<std::mutex> lock(searchMutex);
  HDIR h = *phdir;
  if (h == HDIR_CREATE) {
    h = 2;
    while (Searches().count(h)) ++h;
  } else if (h != HDIR_SYSTEM && !Searches().count(h)) {
    return ERROR_INVALID_HANDLE;
  }
  Searches().erase(h);  // a handle given again starts a new search
  if (rc) {
    *pcFileNames = 0;
    return rc;
  }
  if (!Fill(s, pfindbuf, cbBuf, pcFileNames)) return ERROR_BUFFER_OVERFLOW;
  Searches()[h] = std::move(s);
  *phdir = h;
  return NO_ERROR;
}

APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
  if (!pfindbuf || !pcFilenames || *pcFilenames == 0) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(searchMutex);
  auto it = Searches().find(hDir);
  if (it == Searches().end()) return ERROR_INVALID_HANDLE;
  if (it->second.next >= it->second.entries.size()) {
    *pcFilenames = 0;
    return ERROR_NO_MORE_FILES;
  }
  if (!Fill(it->second, pfindbuf, cbfindbuf, pcFilenames)) return ERROR_BUFFER_OVERFLOW;
  return NO_ERROR;
}

APIRET APIENTRY DosFindClose(HDIR hDir) {
  std::lock_guard<std::mutex> lock(searchMutex);
  return Searches().erase(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

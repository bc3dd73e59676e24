// Modules and resources: DosLoadModule, DosFreeModule, DosQueryProcAddr,
// DosQueryModuleName, DosQueryModuleHandle, DosGetResource,
// DosQueryResourceSize, DosFreeResource.
//
// A module is a Linux shared object with the tables of os2module.h, or an LX
// file, which is recognised and counted as loaded (its file is in use) but
// has no entry points and no resources. The running program is a module too
// (kProgramModule; handle 0 means it for resources). A module freed by its
// last user gets its end routine; its code stays mapped, since addresses
// taken from it may still be held.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <gnu/libc-version.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "doscalls.h"
#include "dosinternal.h"
#include "os2bytes.h"
#include "os2layer.h"
#include "os2module.h"

namespace os2layer {

ExeFormat ExecutableFormat(const std::string& host) {
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ExeFormat::Unreadable;
  unsigned char head[64] = {};
  ssize_t n = ::pread(fd, head, sizeof head, 0);
  const os2bytes::ByteReader in(head, n > 0 ? static_cast<size_t>(n) : 0);
  // The platform's "new" headers: LX (this platform's own), LE and NE.
  auto newHeader = [](const os2bytes::ByteReader& sig) {
    if (sig.Matches(0, "LX")) return ExeFormat::Lx;
    if (sig.Matches(0, "LE") || sig.Matches(0, "NE")) return ExeFormat::OtherPlatform;
    return ExeFormat::Other;
  };
  ExeFormat f = ExeFormat::Other;
  if (in.Matches(0, "\x7f" "ELF")) {
    f = ExeFormat::Elf;
  } else if (in.Matches(0, "#!")) {
    f = ExeFormat::Script;
  } else if (newHeader(in) != ExeFormat::Other) {
    f = newHeader(in);
  } else if (in.Matches(0, "MZ")) {
    // A plain DOS program unless a new header stands at e_lfanew (0x3C).
    f = ExeFormat::OtherPlatform;
    uint32_t off = 0;
    unsigned char sig[2] = {};
    if (in.U32(0x3C, off)) {
      ssize_t got = ::pread(fd, sig, sizeof sig, off);
      const os2bytes::ByteReader at(sig, got > 0 ? static_cast<size_t>(got) : 0);
      if (newHeader(at) != ExeFormat::Other) f = newHeader(at);
    }
  }
  ::close(fd);
  return f;
}

}  // namespace os2layer

namespace os2layer::dos {

namespace {

struct Module {
  HMODULE handle = 0;
  std::string name;  // module name, upper case
  std::string host;
  void* dl = nullptr;
  bool lx = false;
  const OS2EXPORT* exports = nullptr;
  const OS2RESOURCE* resources = nullptr;
  PFNOS2INITTERM initTerm = nullptr;
  int uses = 0;
  std::map<std::string, HMODULE> forwards;  // modules loaded for forwarders
};

struct LoadedModules {
  std::recursive_mutex mutex;
  std::map<HMODULE, std::unique_ptr<Module>> byHandle;
  std::vector<HMODULE> loadOrder;  // modules whose end routine is still due
  HMODULE nextHandle = kProgramModule + 1;
  std::mutex resMutex;
  std::set<void*> resourceCopies;
};

// Made at first use, not at every program's start, and never destroyed:
// the modules' end routines run at exit, after static destructors.
LoadedModules& Loaded() {
  static auto* loaded = new LoadedModules;
  return *loaded;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Stem(const std::string& path) {
  size_t b = path.find_last_of("/\\:");
  std::string file = b == std::string::npos ? path : path.substr(b + 1);
  size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// A symbol of exactly this object (dlsym on a handle also searches the
// object's dependencies).
void* OwnSymbol(void* dl, const char* name) {
  void* sym = ::dlsym(dl, name);
  if (!sym) return nullptr;
  struct link_map* mine = nullptr;
  struct link_map* owner = nullptr;
  Dl_info info;
  if (::dlinfo(dl, RTLD_DI_LINKMAP, &mine) != 0 ||
      !::dladdr1(sym, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP))
    return nullptr;
  return owner == mine ? sym : nullptr;
}

}  // namespace

namespace {

// The place, in the loader's list of the process's objects, of the object
// that holds an address: 0 is the program itself, -1 none.
int ObjectHolding(const void* address) {
  struct Probe {
    uintptr_t address;
    int index;
    int found;
  } probe{reinterpret_cast<uintptr_t>(address), 0, -1};
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* p = static_cast<Probe*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& ph = info->dlpi_phdr[i];
          uintptr_t start = info->dlpi_addr + ph.p_vaddr;
          if (ph.p_type == PT_LOAD && p->address >= start && p->address - start < ph.p_memsz) {
            p->found = p->index;
            return 1;
          }
        }
        ++p->index;
        return 0;
      },
      &probe);
  return probe.found;
}

// Whether this copy of the layer is part of the program (os2_static_layer)
// rather than the shared layer library.
bool LayerInsideProgram() {
  static const bool inside = ObjectHolding(reinterpret_cast<const void*>(&ObjectHolding)) == 0;
  return inside;
}

// Fields of an ELF file at absolute offsets, read whole into memory part by
// part. Only the low words of 64-bit fields are taken: a shared object's
// headers and tables lie well inside 4 GiB, and a field that does not is
// refused.
struct ElfFile {
  int fd = -1;
  explicit ElfFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ElfFile() {
    if (fd >= 0) ::close(fd);
  }
  ElfFile(const ElfFile&) = delete;
  ElfFile& operator=(const ElfFile&) = delete;

  bool Read(uint32_t offset, size_t count, std::vector<unsigned char>& out) const {
    out.assign(count, 0);
    return fd >= 0 && ::pread(fd, out.data(), count, offset) == static_cast<ssize_t>(count);
  }
};

bool Word(const os2bytes::ByteReader& in, size_t offset, uint32_t& value) {
  uint32_t high = 1;
  return in.U32(offset, value) && in.U32(offset + 4, high) && high == 0;
}

// The names an ELF object lists as needed (DT_NEEDED) and its run path
// (DT_RUNPATH, else DT_RPATH); false when it is not a 64-bit little-endian
// ELF object whose dynamic section can be read.
bool NeededObjects(const std::string& path, std::vector<std::string>& needed, std::string& runPath,
                   bool& oldRunPath) {
  constexpr size_t kMaxHeaders = 256, kMaxDynamic = 4096, kMaxStrings = 1 << 20;
  ElfFile file(path);
  std::vector<unsigned char> bytes;
  if (!file.Read(0, 64, bytes)) return false;
  os2bytes::ByteReader head(bytes.data(), bytes.size());
  uint8_t cls = 0, order = 0;
  uint32_t phoff = 0;
  uint16_t phentsize = 0, phnum = 0;
  if (!head.Matches(0, "\x7f" "ELF") || !head.U8(EI_CLASS, cls) || cls != ELFCLASS64 ||
      !head.U8(EI_DATA, order) || order != ELFDATA2LSB || !Word(head, 0x20, phoff) ||
      !head.U16(0x36, phentsize) || !head.U16(0x38, phnum) || phentsize < 56 || phnum > kMaxHeaders)
    return false;
  if (!file.Read(phoff, size_t{phentsize} * phnum, bytes)) return false;
  const os2bytes::ByteReader headers(bytes.data(), bytes.size());
  struct Load {
    uint32_t offset, vaddr, size;
  };
  std::vector<Load> loads;
  uint32_t dynOffset = 0, dynSize = 0;
  for (size_t i = 0; i < phnum; ++i) {
    size_t at = i * phentsize;
    uint32_t type = 0, offset = 0, vaddr = 0, filesz = 0;
    if (!headers.U32(at, type)) return false;
    if (type != PT_LOAD && type != PT_DYNAMIC) continue;
    if (!Word(headers, at + 8, offset) || !Word(headers, at + 16, vaddr) || !Word(headers, at + 32, filesz))
      return false;
    if (type == PT_LOAD) loads.push_back({offset, vaddr, filesz});
    if (type == PT_DYNAMIC) dynOffset = offset, dynSize = filesz;
  }
  if (dynSize == 0) {
    needed.clear();  // linked without the dynamic loader: needs nothing
    return true;
  }
  if (!file.Read(dynOffset, std::min<size_t>(dynSize, kMaxDynamic * 16), bytes)) return false;
  const os2bytes::ByteReader dynamic(bytes.data(), bytes.size());
  std::vector<uint32_t> neededAt;
  uint32_t strtab = 0, strsz = 0, runPathAt = 0, rpathAt = 0;
  bool hasRunPath = false, hasRpath = false;
  for (size_t at = 0; at + 16 <= dynamic.size(); at += 16) {
    uint32_t tag = 0, tagHigh = 0, value = 0;
    if (!dynamic.U32(at, tag) || !dynamic.U32(at + 4, tagHigh)) return false;
    if (tagHigh != 0) continue;
    if (tag == DT_NULL) break;
    if (tag != DT_NEEDED && tag != DT_STRTAB && tag != DT_STRSZ && tag != DT_RUNPATH && tag != DT_RPATH)
      continue;
    if (!Word(dynamic, at + 8, value)) return false;
    switch (tag) {
      case DT_NEEDED: neededAt.push_back(value); break;
      case DT_STRTAB: strtab = value; break;
      case DT_STRSZ: strsz = value; break;
      case DT_RUNPATH: runPathAt = value, hasRunPath = true; break;
      case DT_RPATH: rpathAt = value, hasRpath = true; break;
    }
  }
  // The string table is named by its address: its place in the file is
  // that of the loaded segment that holds it.
  std::optional<uint32_t> strOffset;
  for (const Load& l : loads)
    if (strtab >= l.vaddr && strtab - l.vaddr < l.size) strOffset = l.offset + (strtab - l.vaddr);
  if (!strOffset || strsz > kMaxStrings || !file.Read(*strOffset, strsz, bytes)) return false;
  const os2bytes::ByteReader strings(bytes.data(), bytes.size());
  auto text = [&](uint32_t at, std::string& out) {
    out.clear();
    for (uint8_t c = 0; strings.U8(at, c); ++at) {
      if (c == 0) return true;
      out += static_cast<char>(c);
    }
    return false;
  };
  needed.clear();
  for (uint32_t at : neededAt) {
    std::string name;
    if (!text(at, name)) return false;
    needed.push_back(name);
  }
  runPath.clear();
  oldRunPath = !hasRunPath && hasRpath;
  if ((hasRunPath || hasRpath) && !text(hasRunPath ? runPathAt : rpathAt, runPath)) return false;
  return true;
}

std::vector<std::string> SplitPath(const std::string& list, const std::string& origin) {
  std::vector<std::string> dirs;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (const char* token : {"${ORIGIN}", "$ORIGIN"})
      for (size_t at; (at = dir.find(token)) != std::string::npos;)
        dir.replace(at, std::strlen(token), origin);
    if (!dir.empty()) dirs.push_back(dir);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return dirs;
}

// Whether loading the object would bring the layer's shared library: the
// object itself or what it needs, found as the dynamic loader finds it (a
// path as written; a name along the run path of the object that needs it,
// an old-style run path before LD_LIBRARY_PATH, a new one after it). A name
// found only in the host's own folders is the host's, never the layer.
// An object that cannot be read is left to the loader to refuse.
bool BringsSharedLayer(const std::string& module) {
  constexpr size_t kMaxObjects = 64;
  auto isLayer = [](const std::string& path) {
    size_t slash = path.rfind('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, "libos2layer.so") == 0;
  };
  const char* env = std::getenv("LD_LIBRARY_PATH");
  const std::string libraryPath = env ? env : "";
  std::vector<std::string> todo = {module};
  std::set<std::string> seen = {module};
  while (!todo.empty() && seen.size() <= kMaxObjects) {
    std::string object = todo.back();
    todo.pop_back();
    if (isLayer(object)) return true;
    std::vector<std::string> needed;
    std::string runPath;
    bool oldRunPath = false;
    if (!NeededObjects(object, needed, runPath, oldRunPath)) continue;
    std::string origin = object.substr(0, object.rfind('/'));
    std::vector<std::string> dirs;
    const std::string* order[] = {&libraryPath, &runPath};
    if (oldRunPath) std::swap(order[0], order[1]);
    for (const std::string* list : order)
      for (std::string& d : SplitPath(*list, origin)) dirs.push_back(std::move(d));
    for (const std::string& name : needed) {
      std::string found;
      if (name.find('/') != std::string::npos) {
        found = name;
      } else {
        for (const std::string& dir : dirs)
          if (::access((dir + "/" + name).c_str(), F_OK) == 0) {
            found = dir + "/" + name;
            break;
          }
      }
      if (!found.empty() && seen.insert(found).second) todo.push_back(found);
    }
  }
  return false;
}

// Why a shared object cannot be loaded into this process without a second
// copy of the C library or of the layer, each with its own state (locks,
// the window registry's liveness lock, the heap); "" when it can.
std::string WhyNotLoadableHere(const std::string& host) {
  if (!SharedCLibrary()) return "this program has the C library inside: a module needs the host's shared one";
  if (LayerInsideProgram() && BringsSharedLayer(host))
    return "this program has the layer inside: the module links the layer's shared library";
  return "";
}

}  // namespace

bool SharedCLibrary() {
  static const bool shared = ObjectHolding(reinterpret_cast<const void*>(&::gnu_get_libc_version)) > 0;
  return shared;
}

ModuleTables TablesOfLoadedObject(void* dl) {
  ModuleTables t;
  if (!dl) return t;
  t.exports = static_cast<const OS2EXPORT*>(OwnSymbol(dl, OS2_EXPORTS_SYMBOL));
  t.resources = static_cast<const OS2RESOURCE*>(OwnSymbol(dl, OS2_RESOURCES_SYMBOL));
  t.initTerm = reinterpret_cast<PFNOS2INITTERM>(OwnSymbol(dl, OS2_INITTERM_SYMBOL));
  t.name = static_cast<const char*>(OwnSymbol(dl, OS2_MODNAME_SYMBOL));
  return t;
}

namespace {

void TakeTables(Module& m, const ModuleTables& t) {
  m.exports = t.exports;
  m.resources = t.resources;
  m.initTerm = t.initTerm;
  if (t.name) m.name = Upper(std::string(t.name, ::strnlen(t.name, 255)));
}

Module& Program() {
  static Module* program = [] {
    auto m = std::make_unique<Module>();
    m->handle = kProgramModule;
    m->host = ProgramHostPath();
    m->name = Upper(Stem(m->host));
    TakeTables(*m, ProgramTables());
    Module* p = m.get();
    Loaded().byHandle[kProgramModule] = std::move(m);
    return p;
  }();
  return *program;
}

Module* Find(HMODULE h) {
  std::lock_guard<std::recursive_mutex> lock(Loaded().mutex);
  if (h == kProgramModule) return &Program();
  auto it = Loaded().byHandle.find(h);
  return it == Loaded().byHandle.end() ? nullptr : it->second.get();
}

// LIBPATH of the boot drive's CONFIG.SYS, read once per process (at its first
// module search), as the platform reads it once at boot.
const std::string& LibPath() {
  static const std::string& path = *new std::string([] {
    char boot = BootDrive();
    std::string fallback = std::string(1, boot) + ":\\OS2\\DLL";
    std::string text;
    LookupScope scope;
    Resolved config;
    // A missing file is known from the search: no open that must fail.
    if (ResolvePath((std::string(1, boot) + ":\\CONFIG.SYS").c_str(), config) != NO_ERROR ||
        !config.exists || !ReadHostFile(config.host, text))
      return fallback;
    for (std::string line : Lines(text)) {
      size_t b = line.find_first_not_of(" \t");
      if (b == std::string::npos) continue;
      line = line.substr(b);
      if (line.size() >= 8 && SameText(line.substr(0, 8), "LIBPATH=")) {
        std::string v = line.substr(8);
        while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.pop_back();
        return v;
      }
    }
    return fallback;
  }());
  return path;
}

void TermNext() {
  HMODULE h = 0;
  PFNOS2INITTERM term = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(Loaded().mutex);
    if (Loaded().loadOrder.empty()) return;
    h = Loaded().loadOrder.back();
    Loaded().loadOrder.pop_back();
    auto it = Loaded().byHandle.find(h);
    if (it != Loaded().byHandle.end()) term = it->second->initTerm;
  }
  if (term) term(h, 1);
}

void CopyName(PSZ buf, ULONG cb, const std::string& name) {
  if (!buf || cb == 0) return;
  size_t n = std::min<size_t>(name.size(), cb - 1);
  std::memcpy(buf, name.data(), n);
  buf[n] = 0;
}

APIRET Load(const std::string& request, HMODULE& out) {
  bool byPath = request.find_first_of("\\/:") != std::string::npos;
  std::lock_guard<std::recursive_mutex> lock(Loaded().mutex);
  if (!byPath) {
    std::string wanted = Upper(Stem(request));
    for (auto& [h, m] : Loaded().byHandle) {
      if (h != kProgramModule && m->name == wanted) {
        ++m->uses;
        out = h;
        return NO_ERROR;
      }
    }
  }
  std::string host;
  if (byPath) {
    // Only the search shares listings: the module's start routine, run
    // further down, may change folders.
    LookupScope scope;
    Resolved r;
    if (ResolvePath(request.c_str(), r) != NO_ERROR || !r.exists || S_ISDIR(r.st.st_mode))
      return ERROR_MOD_NOT_FOUND;
    host = r.host;
  } else {
    std::string file = request.find('.') == std::string::npos ? request + ".DLL" : request;
    host = SearchList(LibPath(), file);
    if (host.empty()) return ERROR_MOD_NOT_FOUND;
  }
  char real[PATH_MAX];
  if (::realpath(host.c_str(), real)) host = real;
  for (auto& [h, m] : Loaded().byHandle) {
    if (h != kProgramModule && m->host == host) {
      ++m->uses;
      out = h;
      return NO_ERROR;
    }
  }
  auto m = std::make_unique<Module>();
  m->host = host;
  m->name = Upper(Stem(host));
  switch (ExecutableFormat(host)) {
    case ExeFormat::Lx: m->lx = true; break;
    case ExeFormat::Elf:
      if (std::string why = WhyNotLoadableHere(host); !why.empty()) {
        Trace("DosLoadModule", TraceStr("module", request.c_str()) + " " + TraceStr("error", why.c_str()));
        return ERROR_INVALID_MODULETYPE;
      }
      m->dl = ::dlopen(host.c_str(), RTLD_LOCAL | RTLD_NOW);
      if (!m->dl) {
        const char* err = ::dlerror();
        Trace("DosLoadModule", TraceStr("module", request.c_str()) + " " +
                                   TraceStr("error", err ? err : ""));
        return ERROR_BAD_EXE_FORMAT;
      }
      TakeTables(*m, TablesOfLoadedObject(m->dl));
      break;
    case ExeFormat::Unreadable: return ERROR_ACCESS_DENIED;
    default: return ERROR_BAD_EXE_FORMAT;
  }
  HMODULE h = Loaded().nextHandle++;
  m->handle = h;
  m->uses = 1;
  PFNOS2INITTERM init = m->initTerm;
  Loaded().byHandle[h] = std::move(m);
  MarkInUse(host);
  if (init && init(h, 0) == 0) {
    Loaded().byHandle.erase(h);
    UnmarkInUse(host);
    return ERROR_INIT_ROUTINE_FAILED;
  }
  // One exit handler per loaded module, registered after the module's own
  // start, so that its end routine runs before its static objects go and in
  // the reverse order of loading.
  Loaded().loadOrder.push_back(h);
  std::atexit(TermNext);
  out = h;
  return NO_ERROR;
}

APIRET ProcAddr(HMODULE hmod, ULONG ordinal, const char* name, PFN* ppfn, int depth) {
  Module* m = Find(hmod);
  if (!m) return ERROR_INVALID_HANDLE;
  if (name && name[0] == '#') {
    ordinal = static_cast<ULONG>(std::strtoul(name + 1, nullptr, 10));
    name = nullptr;
  }
  APIRET missing = name ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_ORDINAL;
  if (!name && ordinal == 0) return ERROR_INVALID_ORDINAL;
  if (m->lx || !m->exports) return missing;
  const OS2EXPORT* hit = nullptr;
  for (const OS2EXPORT* e = m->exports; e->ordinal != 0; ++e) {
    if (name ? (e->name && std::strcmp(e->name, name) == 0) : e->ordinal == ordinal) {
      hit = e;
      break;
    }
  }
  if (!hit) return missing;
  if (hit->pfn) {
    *ppfn = hit->pfn;
    return NO_ERROR;
  }
  if (!hit->forwarder || depth >= 8) return missing;
  // "MODULE.ordinal" or "MODULE.name"
  std::string fwd = hit->forwarder;
  size_t dot = fwd.rfind('.');
  if (dot == std::string::npos || dot == 0) return missing;
  std::string target = fwd.substr(0, dot), entry = fwd.substr(dot + 1);
  HMODULE th = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(Loaded().mutex);
    auto it = m->forwards.find(Upper(target));
    if (it != m->forwards.end()) {
      th = it->second;
    } else {
      if (APIRET rc = Load(target, th)) return rc;
      m->forwards[Upper(target)] = th;
    }
  }
  bool byOrdinal = !entry.empty() && entry.find_first_not_of("0123456789") == std::string::npos;
  if (byOrdinal) return ProcAddr(th, static_cast<ULONG>(std::strtoul(entry.c_str(), nullptr, 10)), nullptr, ppfn, depth + 1);
  return ProcAddr(th, 0, entry.c_str(), ppfn, depth + 1);
}

// The resource table entry; module 0 is the program.
APIRET FindResource(HMODULE hmod, ULONG type, ULONG id, PVOID out, const OS2RESOURCE*& found) {
  if (!out) return ERROR_INVALID_PARAMETER;
  Module* m = Find(hmod == 0 ? kProgramModule : hmod);
  if (!m) return ERROR_INVALID_HANDLE;
  if (!m->resources) return ERROR_RESOURCE_NOT_FOUND;
  constexpr int kMaxEntries = 65536;  // a table without its end entry stops here
  const OS2RESOURCE* e = m->resources;
  for (int i = 0; i < kMaxEntries && e->type != 0; ++i, ++e) {
    if (e->type == type && e->id == id) {
      found = e;
      return NO_ERROR;
    }
  }
  return ERROR_RESOURCE_NOT_FOUND;
}

}  // namespace

const std::string& ProgramHostPath() {
  static const std::string path = [] {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }();
  return path;
}

}  // namespace os2layer::dos

using namespace os2layer::dos;

APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod) {
  if (!pszModname || !phmod || !*pszModname) return ERROR_INVALID_PARAMETER;
  HMODULE h = 0;
  APIRET rc = Load(pszModname, h);
  if (rc) {
    CopyName(pszName, cbName, pszModname);
    return rc;
  }
  *phmod = h;
  return NO_ERROR;
}

APIRET APIENTRY DosFreeModule(HMODULE hmod) {
  PFNOS2INITTERM term = nullptr;
  std::string host;
  {
    std::lock_guard<std::recursive_mutex> lock(Loaded().mutex);
    auto it = Loaded().byHandle.find(hmod);
    if (hmod == kProgramModule || it == Loaded().byHandle.end()) return ERROR_INVALID_HANDLE;
    if (--it->second->uses > 0) return NO_ERROR;
    term = it->second->initTerm;
    host = it->second->host;
    Loaded().byHandle.erase(it);
    std::erase(Loaded().loadOrder, hmod);
  }
  if (term) term(hmod, 1);
  os2layer::UnmarkInUse(host);
  return NO_ERROR;
}

APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn) {
  if (!ppfn) return ERROR_INVALID_PARAMETER;
  return ProcAddr(hmod, ordinal, pszName, ppfn, 0);
}

APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch) {
  Module* m = Find(hmod);
  if (!m) return ERROR_INVALID_HANDLE;
  // The program's path comes from the kernel, a module's from realpath.
  std::string name = PlatformNameOfHost(m->host, true);
  if (!pch || cbName < name.size() + 1) return ERROR_BUFFER_OVERFLOW;
  std::memcpy(pch, name.c_str(), name.size() + 1);
  return NO_ERROR;
}

APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod) {
  if (!pszModname || !phmod) return ERROR_INVALID_PARAMETER;
  std::string request = pszModname;
  std::string host;
  bool byPath = request.find_first_of("\\/:") != std::string::npos;
  if (byPath) {
    LookupScope scope;
    Resolved r;
    if (ResolvePath(pszModname, r) != NO_ERROR || !r.exists) return ERROR_MOD_NOT_FOUND;
    char real[PATH_MAX];
    host = ::realpath(r.host.c_str(), real) ? real : r.host;
  }
  std::string wanted = Upper(request);
  Program();
  std::lock_guard<std::recursive_mutex> lock(Loaded().mutex);
  for (auto& [h, m] : Loaded().byHandle) {
    if (byPath ? m->host == host : m->name == wanted) {
      *phmod = h;
      return NO_ERROR;
    }
  }
  return ERROR_MOD_NOT_FOUND;
}

APIRET APIENTRY DosQueryResourceSize(HMODULE hmod, ULONG idt, ULONG idn, PULONG pulsize) {
  const OS2RESOURCE* r = nullptr;
  if (APIRET rc = FindResource(hmod, idt, idn, pulsize, r)) return rc;
  *pulsize = r->cb;
  return NO_ERROR;
}

APIRET APIENTRY DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb) {
  const OS2RESOURCE* r = nullptr;
  if (APIRET rc = FindResource(hmod, idType, idName, ppb, r)) return rc;
  // A copy of the caller's own, so that it may change it; freed by DosFreeResource.
  void* copy = std::malloc(r->cb ? r->cb : 1);
  if (!copy) return ERROR_NOT_ENOUGH_MEMORY;
  if (r->cb) std::memcpy(copy, r->data, r->cb);
  {
    std::lock_guard<std::mutex> lock(Loaded().resMutex);
    Loaded().resourceCopies.insert(copy);
  }
  *ppb = copy;
  return NO_ERROR;
}

APIRET APIENTRY DosFreeResource(PVOID pb) {
  std::lock_guard<std::mutex> lock(Loaded().resMutex);
  if (!Loaded().resourceCopies.erase(pb)) return ERROR_INVALID_ADDRESS;
  std::free(pb);
  return NO_ERROR;
}

namespace os2layer::dos {
// The program's own module handle (for DosGetInfoBlocks).
HMODULE ProgramModule() {
  Program();
  return kProgramModule;
}
}  // namespace os2layer::dos

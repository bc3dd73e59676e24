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
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "doscalls.h"
#include "dosinternal.h"
#include "elfimage.h"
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
  const HostLoaderCalls* loader = HostLoader();
  void* sym = loader ? loader->symbol(dl, name) : nullptr;
  if (!sym) return nullptr;
  struct link_map* mine = nullptr;
  struct link_map* owner = nullptr;
  Dl_info info;
  if (loader->info(dl, RTLD_DI_LINKMAP, &mine) != 0 ||
      !loader->address(sym, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP))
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

// The text of a run path or library path with each $ORIGIN, $PLATFORM,
// $LIB (also written ${NAME}) replaced once: the search goes on after the
// inserted text, which may hold a '$' itself. False for a token whose value
// is not known here.
bool ExpandTokens(const std::string& list, const std::string& origin, std::string& out) {
  const char* platform = reinterpret_cast<const char*>(::getauxval(AT_PLATFORM));
  const std::pair<const char*, std::optional<std::string>> tokens[] = {
      {"ORIGIN", origin}, {"PLATFORM", platform ? std::optional<std::string>(platform) : std::nullopt},
      {"LIB", std::nullopt}};
  out.clear();
  for (size_t at = 0; at < list.size();) {
    size_t dollar = list.find('$', at);
    out.append(list, at, dollar == std::string::npos ? std::string::npos : dollar - at);
    if (dollar == std::string::npos) break;
    at = dollar + 1;
    bool braced = at < list.size() && list[at] == '{';
    bool matched = false;
    for (const auto& [name, value] : tokens) {
      size_t len = std::strlen(name);
      size_t from = at + (braced ? 1 : 0);
      if (list.compare(from, len, name) != 0) continue;
      size_t after = from + len;
      // As the loader takes them: a bare name ends the text or a folder.
      if (braced ? (after >= list.size() || list[after] != '}')
                 : (after < list.size() && list[after] != '/' && list[after] != ':'))
        continue;
      if (!value) return false;
      out += *value;
      at = after + (braced ? 1 : 0);
      matched = true;
      break;
    }
    if (!matched) out += '$';
  }
  return true;
}

// A variable of the environment this process started with, which is what
// the loader read: a later setenv does not reach it.
std::optional<std::string> StartValue(const std::string& name) {
  std::string text;
  if (!ReadHostFile("/proc/self/environ", text)) return std::nullopt;
  const std::string prefix = name + "=";
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, prefix.size(), prefix) == 0) return text.substr(at + prefix.size(), end - at - prefix.size());
    at = end + 1;
  }
  return std::nullopt;
}

// What the program gives the loader's search for a module it loads: the
// loader that runs it, and the folders searched before a module's own
// RUNPATH whatever the module is (the program's RPATH, when it has no
// RUNPATH, then LD_LIBRARY_PATH), with their tokens replaced as the loader
// replaced them for the program. why says what could not be told.
struct ProgramSearch {
  std::string loader, libraryPath, why;
};

const ProgramSearch& Search() {
  static const ProgramSearch search = [] {
    ProgramSearch s;
    ElfObject program;
    const std::string& self = ProgramHostPath();
    if (std::string why = ReadElfFile(self, program); !why.empty()) {
      s.why = "the program itself cannot be read: " + why;
      return s;
    }
    s.loader = program.interpreter;
    if (s.loader.empty()) s.why = "the program names no dynamic loader";
    const std::string origin = self.substr(0, self.rfind('/'));
    std::vector<std::string> lists;
    if (program.hasRpath && !program.hasRunpath) lists.push_back(program.rpath);
    // A program run with more rights than its user's gets no library path.
    if (auto path = StartValue("LD_LIBRARY_PATH"); path && !path->empty() && !::getauxval(AT_SECURE))
      lists.push_back(*path);
    for (const std::string& list : lists) {
      std::string expanded;
      if (!ExpandTokens(list, origin, expanded)) {
        s.why = "the library path \"" + list + "\" holds a token whose value is not known here";
      } else if (expanded.find('$') != std::string::npos) {
        // The loader asked would replace a token in it once more.
        s.why = "the library path \"" + expanded + "\" holds a '$'";
      }
      s.libraryPath += (s.libraryPath.empty() ? "" : ":") + expanded;
    }
    return s;
  }();
  return search;
}

// The layer's shared library, known by its file or by its own name inside
// (the soname that every build gives it ends so).
bool IsSharedLayer(const struct stat& st, const std::string& soname) {
  static const std::optional<std::pair<dev_t, ino_t>> layer = []() -> std::optional<std::pair<dev_t, ino_t>> {
    struct stat l {};
    if (::stat(OS2_LIB_DIR "libos2layer.so", &l) != 0) return std::nullopt;
    return std::pair{l.st_dev, l.st_ino};
  }();
  constexpr std::string_view kName = "/libos2layer.so";
  if (soname == kName.substr(1) ||
      (soname.size() >= kName.size() && soname.compare(soname.size() - kName.size(), kName.size(), kName) == 0))
    return true;
  return layer && layer->first == st.st_dev && layer->second == st.st_ino;
}

// The loader's list of what a module brings (each line "name => path
// (address)", "path (address)", "name => not found" or "statically
// linked"), asked of the loader itself in a child process: its list mode
// maps the objects and runs none of their code. The loader's own search
// (caches, hardware subfolders, run paths and their tokens, names with a
// slash) is thereby exactly the one the module will meet here; what the
// program adds to it goes in as the library path. "" with the paths in
// objects, else why not.
std::string LoaderList(const std::string& module, std::vector<std::string>& objects) {
  constexpr int kDeadlineMs = 10000;
  constexpr size_t kMaxOutput = 1 << 20;
  const ProgramSearch& search = Search();
  if (!search.why.empty()) return search.why;
  std::vector<std::string> args = {search.loader};
  if (!search.libraryPath.empty()) args.insert(args.end(), {"--library-path", search.libraryPath});
  args.insert(args.end(), {"--list", module});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Only what changes the loader's choice of hardware folders comes along.
  std::vector<std::string> env;
  if (auto tunables = StartValue("GLIBC_TUNABLES")) env.push_back("GLIBC_TUNABLES=" + *tunables);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::string("no pipe to the loader (") + std::strerror(errno) + ")";
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  pid_t pid = -1;
  int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return "the loader " + search.loader + " cannot be run (" + std::strerror(spawned) + ")";
  }
  std::string text;
  bool tooLong = false, late = false;
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    pollfd p{out[0], POLLIN, 0};
    int ready = spent >= kDeadlineMs ? 0 : ::poll(&p, 1, static_cast<int>(kDeadlineMs - spent));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      late = true;
      break;
    }
    char buf[4096];
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (text.size() + static_cast<size_t>(n) > kMaxOutput) {
      tooLong = true;
      break;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  if (late || tooLong) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (late) return "the loader did not list the module's libraries within " + std::to_string(kDeadlineMs / 1000) + " s";
  if (tooLong) return "the loader's list of the module's libraries is over " + std::to_string(kMaxOutput) + " bytes";
  if (WIFSIGNALED(status))
    return "the loader ended with signal " + std::to_string(WTERMSIG(status)) + " reading the module's libraries";
  std::vector<std::string> lines = Lines(text);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    for (const std::string& line : lines)
      if (!line.empty() && line[0] != '\t') return "the loader cannot load it: " + line;
    return "the loader cannot load it (status " + std::to_string(WEXITSTATUS(status)) + ")";
  }
  objects.clear();
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (line[0] != '\t') return "the loader's list cannot be read: " + line;
    std::string item = line.substr(1);
    if (item == "statically linked") continue;
    size_t arrow = item.find(" => ");
    if (arrow != std::string::npos && item.compare(arrow + 4, std::string::npos, "not found") == 0)
      return item.substr(0, arrow) + " is not found";
    std::string path = arrow == std::string::npos ? item : item.substr(arrow + 4);
    size_t address = path.rfind(" (0x");
    if (address == std::string::npos || path.back() != ')') return "the loader's list cannot be read: " + line;
    path.resize(address);
    // linux-vdso.so.1: given by the kernel, no file.
    if (path.find('/') == std::string::npos) {
      if (arrow != std::string::npos) return "the loader's list cannot be read: " + line;
      continue;
    }
    objects.push_back(path);
  }
  return "";
}

// Why loading the module would bring the layer's shared library into a
// program that has the layer inside, or cannot be shown not to: "" only
// when every object of its closure was read and none is the layer.
std::string WhyLayerMayCome(const std::string& module, const ElfObject& image) {
  struct stat st {};
  if (::stat(module.c_str(), &st) != 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
  if (IsSharedLayer(st, image.soname)) return "the module is the layer's shared library";
  std::vector<std::string> objects;
  if (std::string why = LoaderList(module, objects); !why.empty()) return why;
  for (const std::string& path : objects) {
    ElfObject object;
    if (std::string why = ReadElfFile(path, object); !why.empty()) return path + ": " + why;
    if (::stat(path.c_str(), &st) != 0) return path + " cannot be read (" + std::strerror(errno) + ")";
    if (IsSharedLayer(st, object.soname)) return "the module links the layer's shared library (" + path + ")";
  }
  return "";
}

// The name to give the loader for a module: the loader replaces $ORIGIN
// and the other tokens in that name too, so a module in a folder whose
// name holds a '$' is named through the folder's descriptor, kept open for
// the process's life (a module stays mapped, and its own $ORIGIN is that
// folder). A '$' in the file's own name is left to the loader, which then
// opens no other file than one of that folder or none.
std::string LoaderName(const std::string& host) {
  size_t slash = host.rfind('/');
  if (host.find('$') >= slash) return host;
  int dir = ::open(host.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return host;
  return "/proc/self/fd/" + std::to_string(dir) + host.substr(slash);
}

// Why a shared object cannot be loaded into this process without a second
// copy of the C library or of the layer, each with its own state (locks,
// the window registry's liveness lock, the heap); "" when it can.
std::string WhyNotLoadableHere(const std::string& host, const ElfObject& image) {
  if (!SharedCLibrary()) return "this program has the C library inside: a module needs the host's shared one";
  if (LayerInsideProgram()) {
    if (std::string why = WhyLayerMayCome(host, image); !why.empty()) return "this program has the layer inside: " + why;
  }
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
    case ExeFormat::Elf: {
      // The loader trusts the file and dies on a damaged one: what it reads
      // is proven first.
      ElfObject image;
      if (std::string why = ReadElfFile(host, image); !why.empty()) {
        Trace("DosLoadModule", TraceStr("module", request.c_str()) + " " + TraceStr("error", why.c_str()));
        return ERROR_BAD_EXE_FORMAT;
      }
      if (std::string why = WhyNotLoadableHere(host, image); !why.empty()) {
        Trace("DosLoadModule", TraceStr("module", request.c_str()) + " " + TraceStr("error", why.c_str()));
        return ERROR_INVALID_MODULETYPE;
      }
      // A program without the host's loader was refused the module above.
      const HostLoaderCalls* loader = HostLoader();
      m->dl = loader ? loader->open(LoaderName(host).c_str(), RTLD_LOCAL | RTLD_NOW) : nullptr;
      if (!m->dl) {
        const char* err = loader ? loader->error() : "no dynamic loader";
        Trace("DosLoadModule", TraceStr("module", request.c_str()) + " " +
                                   TraceStr("error", err ? err : ""));
        return ERROR_BAD_EXE_FORMAT;
      }
      TakeTables(*m, TablesOfLoadedObject(m->dl));
      break;
    }
    case ExeFormat::Unreadable: return ERROR_ACCESS_DENIED;
    default:
      Trace("DosLoadModule", TraceStr("module", request.c_str()) + " " +
                                 TraceStr("error", "neither an ELF object nor an LX module"));
      return ERROR_BAD_EXE_FORMAT;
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

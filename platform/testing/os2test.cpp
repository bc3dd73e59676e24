/*
 * Supports the platform's tests on Linux: folders per test process under OS2_TEST_ROOTS, swept
 * once their owner has gone, and a TempRoot that maps platform paths such as C:\OS2 onto
 * drives/<letter> folders and exports OS2_ROOT and OS2_TRACE to the code under test. Trace files
 * are parsed into a call name and key=value fields. Child routines are registered by name in one
 * map; spawnChild starts the test binary itself with --os2test-child and the name, and
 * runChildIfAsked, given that process's arguments, runs the routine. ScriptedProgram runs a
 * program against an input script and reads back its trace.
 */
#include "os2test.h"

#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX headers leave environ undeclared; spawn starts from a copy of it.
extern char** environ;

namespace fs = std::filesystem;

namespace os2test {

namespace {

// A process's start time (clock ticks after boot, field 22 of its stat
// line): with the pid it names the process, also once the pid is used again.
// "" when there is no such process.
std::string StartTime(pid_t pid) {
  // The command name in parentheses may hold spaces or ')', so counting starts after the last ')':
  // the first token there is field 3, and the loop leaves field 22 in `field`, or the last token
  // read when the line is shorter.
  std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return "";
  std::istringstream fields(stat.substr(paren + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  return field;
}

// Removes the folders of processes that are gone: "<prefix>-<pid>-<start>-XXXXXX".
void RemoveLeftFolders(const fs::path& base) {
  std::error_code ec;
  // A listing error ends the sweep quietly.
  for (auto it = fs::directory_iterator(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    // Dashes are found from the right, so the prefix may hold dashes itself: for
    // "os2root-1234-5678-aB3xYz" the pid is 1234 and the start 5678.
    size_t last = name.rfind('-');
    size_t mid = last == std::string::npos || last == 0 ? std::string::npos : name.rfind('-', last - 1);
    size_t first = mid == std::string::npos || mid == 0 ? std::string::npos : name.rfind('-', mid - 1);
    if (first == std::string::npos) continue;
    std::string pid = name.substr(first + 1, mid - first - 1), start = name.substr(mid + 1, last - mid - 1);
    // Names not of this form are left alone; the limit of nine digits also keeps std::stol and
    // pid_t in range.
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t owner = static_cast<pid_t>(std::stol(pid));
    const std::string now = StartTime(owner);
    // Same pid with the same start time: the owner still runs.
    if (!start.empty() && now == start) continue;
    // A process whose start cannot be read is left its folder while it lives.
    if (now.empty() && (::kill(owner, 0) == 0 || errno == EPERM)) continue;
    std::error_code gone;
    // Errors while removing are ignored, so one stuck folder does not stop the sweep or the test.
    fs::remove_all(it->path(), gone);
  }
}

}  // namespace

TestFolder::TestFolder(const std::string& prefix) {
  const fs::path base = OS2_TEST_ROOTS;
  fs::create_directories(base);
  // The initialiser of a static local runs once per process, so the sweep happens before the first
  // folder is made and never removes this process's own folders.
  static const bool swept = (RemoveLeftFolders(base), true);
  (void)swept;
  // Pid and start time in the name let a later run's sweep tell whether this process has gone;
  // mkdtemp fills the X's and creates the folder.
  std::string tmpl = (base / (prefix + "-" + std::to_string(::getpid()) + "-" + StartTime(::getpid()) + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder in " + base.string());
  dir_ = tmpl;
}

TestFolder::~TestFolder() {
  // With OS2_KEEP_ROOT set to anything the folder stays, to look at after a run.
  if (getenv("OS2_KEEP_ROOT")) return;
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

// The variables are set in this process, so every child started later through spawn inherits them;
// a later TempRoot replaces them.
TempRoot::TempRoot() : folder_("os2root") {
  fs::create_directories(dir() + "/drives/c/OS2/DLL");
  fs::create_directories(dir() + "/run");
  setenv("OS2_ROOT", dir().c_str(), 1);
  setenv("OS2_TRACE", tracePath().c_str(), 1);
  // Tests run headless wherever they are started, also from a desktop
  // session: a display test names its own server.
  unsetenv("DISPLAY");
}

// A leading drive letter, lowercased, picks drives/<letter>, otherwise drive c; both kinds of
// slash split components and empty ones drop out, so "D:\OS2\\DLL\" becomes
// <dir>/drives/d/OS2/DLL. Case is kept.
std::string TempRoot::host(const std::string& p) const {
  std::string path = p;
  std::string drive = "c";
  if (path.size() >= 2 && path[1] == ':') {
    drive = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))));
    path = path.substr(2);
  }
  std::string out = dir() + "/drives/" + drive;
  std::string comp;
  // The appended backslash flushes the last component.
  for (char c : path + "\\") {
    if (c == '\\' || c == '/') {
      if (!comp.empty()) out += "/" + comp;
      comp.clear();
    } else {
      comp += c;
    }
  }
  return out;
}

void TempRoot::mkdirs(const std::string& p) const { fs::create_directories(host(p)); }

void TempRoot::writeFile(const std::string& p, const std::string& content) const {
  std::string h = host(p);
  fs::create_directories(fs::path(h).parent_path());
  os2test::writeFile(h, content);
}

void TempRoot::copyIn(const std::string& hostFile, const std::string& p) const {
  std::string h = host(p);
  fs::create_directories(fs::path(h).parent_path());
  // An existing file is replaced; failures throw from copy_file.
  fs::copy_file(hostFile, h, fs::copy_options::overwrite_existing);
}

// Copies only the regular files directly inside, not subfolders; a listing error makes the answer
// false, while a failed copy throws.
bool TempRoot::copyFolderIn(const std::string& hostDir, const std::string& platformDir) const {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(hostDir, ec))
    if (e.is_regular_file()) copyIn(e.path().string(), platformDir + "\\" + e.path().filename().string());
  return !ec;
}

// A missing key gives one static empty string, so callers compare without checking presence and
// the reference stays valid.
const std::string& TraceLine::operator[](const std::string& k) const {
  static const std::string empty;
  auto it = fields.find(k);
  return it == fields.end() ? empty : it->second;
}

// The call name runs up to the first space; then come fields name=value or name="quoted value". A
// bare name gets an empty value, and a repeated name keeps the last value. Example: `WinQuery
// hwnd=0x10 text="a b" shown` gives fields hwnd, text "a b" and shown "".
TraceLine parseTraceLine(const std::string& line) {
  TraceLine t;
  t.raw = line;
  size_t i = 0;
  while (i < line.size() && line[i] != ' ') t.call += line[i++];
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::string name;
    while (i < line.size() && line[i] != '=' && line[i] != ' ') name += line[i++];
    if (i >= line.size() || line[i] != '=') {
      if (!name.empty()) t.fields[name] = "";
      continue;
    }
    ++i;
    std::string value;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) {
          // Writers keep an event on one line by writing a line break as \n
          // (and a carriage return as \r, a tab as \t).
          ++i;
          value += line[i] == 'n' ? '\n' : line[i] == 'r' ? '\r' : line[i] == 't' ? '\t' : line[i];
          ++i;
          continue;
        }
        value += line[i++];
      }
      // Steps past the closing quote; without one, the value takes the rest of the line.
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ') value += line[i++];
    }
    t.fields[name] = value;
  }
  return t;
}

// A missing file gives an empty list, since readLines reads nothing from a stream that did not
// open.
std::vector<TraceLine> readTrace(const std::string& path) {
  std::vector<TraceLine> out;
  for (auto& l : readLines(path)) out.push_back(parseTraceLine(l));
  return out;
}

// Read in one piece into a string of the file's size: the whole-install tests
// read trees of programs tens of megabytes each (in the sanitizer build), where
// a growing string stream copied and touched each several times over.
std::string readFile(const std::string& path) {
  // Not opened at its end (std::ios::ate): a file of /proc cannot seek there
  // and would not be opened at all.
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  in.seekg(0, std::ios::end);
  // A failed seek or a size of 0 both lead to the streaming read below.
  const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
  // A failed seek sets failbit; without clear() the following seek and reads would do nothing.
  in.clear();
  in.seekg(0);
  if (size <= 0) {
    // A file whose size says nothing (a pipe, /proc): read to its end.
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), size);
  // gcount trims the string if the file shrank between measuring and reading.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string l;
  while (std::getline(in, l)) {
    // Strips a carriage return, so CRLF files read like LF ones.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// Truncates any existing file and makes no folders; throws when opening or writing fails.
void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) { return fs::exists(path); }

// Polls every 5 ms; at the deadline pred is asked once more, so a condition met during the last
// sleep still counts.
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& errorFile) {
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.emplace_back(*e);
  // NAME=value replaces every inherited NAME; an entry without '=' only removes it, so
  // {"OS2_ROOT=/x", "DISPLAY"} sets one and drops the other.
  for (auto& kv : env) {
    size_t eq = kv.find('=');
    auto name = (eq == std::string::npos ? kv : kv.substr(0, eq)) + "=";
    // rfind at position 0 is a prefix test; the '=' in name keeps OS2_ROOT from matching
    // OS2_ROOTS.
    std::erase_if(envs, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
    if (eq != std::string::npos) envs.push_back(kv);
  }
  // The sanitizer's options for the programs a test starts, which the build
  // gives the tests that start them by the hundred (os2_test): they come
  // last, so they win.
  if (const char* child = getenv("OS2_TEST_CHILD_ASAN_OPTIONS"); child && *child) {
    const std::string key = "ASAN_OPTIONS=";
    auto asan = std::find_if(envs.begin(), envs.end(), [&](const std::string& s) { return s.starts_with(key); });
    // Appended with ':' after existing options, or added as a new ASAN_OPTIONS entry.
    if (asan == envs.end())
      envs.push_back(key + child);
    else
      *asan += (asan->size() > key.size() ? ":" : "") + std::string(child);
  }
  // The pointers refer into argv and envs, which outlive the posix_spawn call.
  std::vector<char*> a, e;
  for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (auto& s : envs) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Stderr of the child goes to errorFile, truncated; otherwise it is inherited.
  if (!errorFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so argv[0] must be a path.
  int rc = posix_spawn(&pid, argv.at(0).c_str(), &actions, nullptr, a.data(), e.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv.at(0));
  return pid;
}

// Answers the exit code, 128 plus the signal for a killed child, or -1 after a time-out, where the
// child is killed and reaped so no zombie remains.
int waitExit(pid_t pid, std::chrono::milliseconds timeout) {
  int status = 0;
  bool done = waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout);
  if (!done) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// A function-local static is built on first use, so registrations from other files' static
// initialisers find it whatever the initialisation order.
std::map<std::string, ChildFn>& Children() {
  static std::map<std::string, ChildFn> children;
  return children;
}

// The answer true lets a registration be a static variable's initialiser; registering a name again
// replaces its routine.
bool registerChild(const char* name, ChildFn fn) {
  Children()[name] = fn;
  return true;
}

pid_t spawnChild(const std::string& name, const std::vector<std::string>& args,
                 const std::vector<std::string>& env, const std::string& errorFile) {
  // /proc/self/exe names this same binary whatever the working folder or argv[0].
  std::vector<std::string> argv = {fs::read_symlink("/proc/self/exe").string(), "--os2test-child", name};
  argv.insert(argv.end(), args.begin(), args.end());
  return spawn(argv, env, errorFile);
}

// Overwrites script.txt in the root on each run, hands the program the script, snapshot folder and
// time-out through its environment, and answers waitExit's code after at most 60 seconds.
int ScriptedProgram::run(const std::string& script, const std::string& timeoutMs) {
  std::string path = root.dir() + "/script.txt";
  writeFile(path, script);
  fs::create_directories(snapDir);
  pid_t pid = spawn({program_}, {"OS2_INPUT=" + path, "OS2_SNAPSHOT_DIR=" + snapDir, "OS2_INPUT_TIMEOUT=" + timeoutMs},
                    errFile);
  return waitExit(pid, std::chrono::seconds(60));
}

std::vector<TraceLine> ScriptedProgram::lines(const std::string& call) const {
  std::vector<TraceLine> out;
  for (auto& l : readTrace(root.tracePath()))
    if (l.call == call) out.push_back(l);
  return out;
}

// Answers -1 for an ordinary run, 99 for an unknown routine name, otherwise the routine's answer
// for the arguments after the name.
int runChildIfAsked(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "--os2test-child") return -1;
  auto it = Children().find(argv[2]);
  if (it == Children().end()) {
    std::fprintf(stderr, "no child routine %s\n", argv[2]);
    return 99;
  }
  return it->second(std::vector<std::string>(argv + 3, argv + argc));
}

}  // namespace os2test

namespace os2test {

// Reads the bytes as a 64-bit ELF image and sets the string offset of the first DT_NEEDED entry in
// its dynamic section to 0x7ffffff0, answering the changed bytes; "" when a header cannot be read
// or DT_NULL comes before any DT_NEEDED.
std::string elfWithNeededOutsideStrings(std::string bytes) {
  auto at = [&](size_t offset, auto& field) {
    // Comparing with the bytes left after offset, not offset plus size, keeps the check from
    // wrapping for huge offsets read from the file.
    if (offset > bytes.size() || sizeof field > bytes.size() - offset) return false;
    std::memcpy(&field, bytes.data() + offset, sizeof field);
    return true;
  };
  Elf64_Ehdr eh;
  if (!at(0, eh)) return "";
  for (size_t i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph;
    if (!at(eh.e_phoff + i * sizeof ph, ph)) return "";
    if (ph.p_type != PT_DYNAMIC) continue;
    for (size_t d = ph.p_offset; d < ph.p_offset + ph.p_filesz; d += sizeof(Elf64_Dyn)) {
      Elf64_Dyn dyn;
      if (!at(d, dyn) || dyn.d_tag == DT_NULL) return "";
      if (dyn.d_tag != DT_NEEDED) continue;
      // Only the value changes; the tag and the rest of the file stay as they were.
      dyn.d_un.d_val = 0x7ffffff0;
      std::memcpy(bytes.data() + d, &dyn, sizeof dyn);
      return bytes;
    }
  }
  return "";
}

}  // namespace os2test

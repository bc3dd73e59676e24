// The running system's root folder and the trace, shared by the layer's modules.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "dosinternal.h"
#include "os2layer.h"

namespace os2layer {

const std::string& RootDir() {
  static const std::string root = [] {
    const char* r = std::getenv("OS2_ROOT");
    if (!r || !*r) {
      std::fprintf(stderr, "OS2_ROOT is not set: no running system to join\n");
      std::abort();
    }
    std::string s = r;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  }();
  return root;
}

const std::string& RunDir() {
  static const std::string run = [] {
    std::string r = RootDir() + "/run";
    ::mkdir(r.c_str(), 0777);
    return r;
  }();
  return run;
}

namespace {

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// root/system.ini, read once per process like OS2_ROOT.
const std::map<std::string, std::string>& Config() {
  static const std::map<std::string, std::string> config = [] {
    std::map<std::string, std::string> m;
    std::string text;
    dos::ReadHostFile(RootDir() + "/system.ini", text);
    for (std::string line : dos::Lines(text)) {
      line = Trimmed(line);
      if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      m[Upper(Trimmed(line.substr(0, eq)))] = Trimmed(line.substr(eq + 1));
    }
    return m;
  }();
  return config;
}

}  // namespace

std::string ConfigValue(const std::string& key, const std::string& def) {
  auto it = Config().find(Upper(key));
  return it == Config().end() ? def : it->second;
}

char BootDrive() {
  static const char boot = [] {
    std::string v = ConfigValue("BootDrive", "C");
    if (!v.empty() && std::isalpha(static_cast<unsigned char>(v[0])) &&
        (v.size() == 1 || (v.size() == 2 && v[1] == ':')))
      return static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
    return 'C';
  }();
  return boot;
}

bool TraceOn() {
  const char* t = std::getenv("OS2_TRACE");
  return t && *t;
}

void Trace(const char* call, const std::string& fields) {
  const char* t = std::getenv("OS2_TRACE");
  if (!t || !*t) return;
  std::string line = std::string(call) + " pid=" + std::to_string(::getpid());
  if (!fields.empty()) line += " " + fields;
  line += "\n";
  // One write on an O_APPEND descriptor, so lines of processes never interleave.
  int fd = ::open(t, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  ssize_t n = ::write(fd, line.data(), line.size());
  (void)n;
  ::close(fd);
}

std::string TraceStr(const std::string& name, const char* value) {
  std::string out = name + "=\"";
  for (const char* p = value ? value : ""; *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    if (*p == '\n') { out += "\\n"; continue; }
    out += *p;
  }
  return out + "\"";
}

std::string TraceNum(const std::string& name, long long value) {
  return name + "=" + std::to_string(value);
}

std::string TraceHex(const std::string& name, unsigned long long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx", value);
  return name + "=" + buf;
}

}  // namespace os2layer

// The running system's root folder and the trace, shared by the layer's modules.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

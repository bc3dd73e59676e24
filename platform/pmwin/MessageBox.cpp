// Message boxes without a screen: each box is recorded in the trace, written
// to standard error, and answered from the running system's scripted answers
// (root/msgbox-answers, one MBID number per line, taken in order by every
// process under a file lock), else with the box's default button.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

// Takes the first line of the script; true with a number when it holds one.
bool NextScriptedAnswer(ULONG& answer) {
  std::string path = os2layer::RootDir() + "/msgbox-answers";
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::flock(fd, LOCK_EX);
  std::string all;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
  // Blank lines are skipped; the taken line is removed from the script.
  size_t start = all.find_first_not_of(" \t\r\n");
  bool found = false;
  if (start != std::string::npos) {
    size_t end = all.find('\n', start);
    std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string rest = end == std::string::npos ? "" : all.substr(end + 1);
    char* stop = nullptr;
    unsigned long v = std::strtoul(line.c_str(), &stop, 0);
    found = stop != line.c_str() && (*stop == '\0' || *stop == '\r' || *stop == ' ');
    if (found) answer = static_cast<ULONG>(v);
    if (::ftruncate(fd, 0) == 0 && !rest.empty()) {
      ssize_t w = ::pwrite(fd, rest.data(), rest.size(), 0);
      (void)w;
    }
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return found;
}

// The buttons of each button set, left to right.
constexpr ULONG kButtons[8][3] = {
      {MBID_OK, 0, 0},                       // MB_OK
      {MBID_OK, MBID_CANCEL, 0},             // MB_OKCANCEL
      {MBID_RETRY, MBID_CANCEL, 0},          // MB_RETRYCANCEL
      {MBID_ABORT, MBID_RETRY, MBID_IGNORE}, // MB_ABORTRETRYIGNORE
      {MBID_YES, MBID_NO, 0},                // MB_YESNO
      {MBID_YES, MBID_NO, MBID_CANCEL},      // MB_YESNOCANCEL
      {MBID_CANCEL, 0, 0},                   // MB_CANCEL
      {MBID_ENTER, 0, 0},                    // MB_ENTER
};

ULONG DefaultAnswer(ULONG style) {
  ULONG set = style & 0x000F;
  if (set > 7) return MBID_ERROR;
  ULONG def = (style & 0x0F00) >> 8;
  // A default button that the box does not have falls back to the first.
  if (def > 2 || kButtons[set][def] == 0) def = 0;
  return kButtons[set][def];
}

const char* ButtonName(ULONG id) {
  switch (id) {
    case MBID_OK: return "OK";
    case MBID_CANCEL: return "Cancel";
    case MBID_ABORT: return "Abort";
    case MBID_RETRY: return "Retry";
    case MBID_IGNORE: return "Ignore";
    case MBID_YES: return "Yes";
    case MBID_NO: return "No";
    case MBID_HELP: return "Help";
    case MBID_ENTER: return "Enter";
    case MBID_ERROR: return "Error";
    default: return nullptr;
  }
}

// The layer has no display: a person who started the program from a
// terminal reads the box there, as one at the platform's screen would see
// it. One write, so that boxes of processes sharing the terminal do not mix.
void ShowOnTerminal(PCSZ caption, PCSZ text, ULONG style, ULONG answer, bool scripted) {
  std::string me = std::string(program_invocation_short_name) + ": ";
  std::string out = me + "message box \"" + (caption ? caption : "") + "\"\n";
  std::string body = text ? text : "";
  for (size_t start = 0; !body.empty() && start <= body.size();) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += me + "  " + line + "\n";
    start = end + 1;
  }
  out += me + "  buttons:";
  ULONG set = style & 0x000F;
  if (set <= 7) {
    for (ULONG id : kButtons[set])
      if (id) out += std::string(" ") + ButtonName(id);
  } else {
    out += " (unknown set)";
  }
  if (style & MB_HELP) out += " Help";
  const char* name = ButtonName(answer);
  out += "; answer: " + (name ? std::string(name) : std::to_string(answer)) +
         (scripted ? " (scripted)" : " (default button)") + "\n";
  ssize_t n = ::write(STDERR_FILENO, out.data(), out.size());
  (void)n;
}

}  // namespace

}  // namespace pmwin

using namespace pmwin;

ULONG APIENTRY WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                             ULONG flStyle) {
  ULONG answer = 0;
  bool scripted = NextScriptedAnswer(answer);
  if (!scripted) answer = DefaultAnswer(flStyle);
  if (os2layer::TraceOn())
    os2layer::Trace("WinMessageBox", HexField("owner", hwndOwner) + " " +
                                         os2layer::TraceStr("title", pszCaption) + " " +
                                         os2layer::TraceStr("text", pszText) + " " +
                                         HexField("style", flStyle) + " " +
                                         os2layer::TraceNum("id", idWindow) + " " +
                                         os2layer::TraceNum("answer", answer));
  ShowOnTerminal(pszCaption, pszText, flStyle, answer, scripted);
  return answer;
}

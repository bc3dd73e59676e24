// Message boxes without a screen: each box is recorded in the trace and
// answered from the running system's scripted answers (root/msgbox-answers,
// one MBID number per line, taken in order by every process under a file
// lock), else with the box's default button.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

ULONG DefaultAnswer(ULONG style) {
  static const ULONG kButtons[8][3] = {
      {MBID_OK, 0, 0},                       // MB_OK
      {MBID_OK, MBID_CANCEL, 0},             // MB_OKCANCEL
      {MBID_RETRY, MBID_CANCEL, 0},          // MB_RETRYCANCEL
      {MBID_ABORT, MBID_RETRY, MBID_IGNORE}, // MB_ABORTRETRYIGNORE
      {MBID_YES, MBID_NO, 0},                // MB_YESNO
      {MBID_YES, MBID_NO, MBID_CANCEL},      // MB_YESNOCANCEL
      {MBID_CANCEL, 0, 0},                   // MB_CANCEL
      {MBID_ENTER, 0, 0},                    // MB_ENTER
  };
  ULONG set = style & 0x000F;
  if (set > 7) return MBID_ERROR;
  ULONG def = (style & 0x0F00) >> 8;
  // A default button that the box does not have falls back to the first.
  if (def > 2 || kButtons[set][def] == 0) def = 0;
  return kButtons[set][def];
}

}  // namespace

}  // namespace pmwin

using namespace pmwin;

ULONG APIENTRY WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                             ULONG flStyle) {
  ULONG answer = 0;
  if (!NextScriptedAnswer(answer)) answer = DefaultAnswer(flStyle);
  if (os2layer::TraceOn())
    os2layer::Trace("WinMessageBox", HexField("owner", hwndOwner) + " " +
                                         os2layer::TraceStr("title", pszCaption) + " " +
                                         os2layer::TraceStr("text", pszText) + " " +
                                         HexField("style", flStyle) + " " +
                                         os2layer::TraceNum("id", idWindow) + " " +
                                         os2layer::TraceNum("answer", answer));
  return answer;
}

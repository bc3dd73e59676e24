// The launcher, installed as view.exe: hands a help request to a running
// viewer window that shows every requested help file, or starts the viewer
// program with the launcher's own argument string. Runs once, on one thread,
// without a window or message queue of its own, and always ends with 0.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "CmdLineParameterUnit.h"
#include "DebugUnit.h"
#include "LauncherUnits.h"
#include "StartupUnit.h"
#include "ViewerMessages.h"
#include "pmshapi.h"
#include "pmwin.h"
#include "rtl.h"

// "@#" vendor ":" version "#@" description, for the platform's version tools.
extern const char EmbeddedVersion[] = "@#Pellora Project:1.1.2#@Pellora Stub";

namespace {

void StartNewViewer(const rtl::ShortString& tmpCmdLine) {
  LogEvent(LogTrampo, "Starting a new Pellora instance");
  std::unique_ptr<char[]> tmpPCharCmdLine(new char[tmpCmdLine.length() + 1]);
  std::memcpy(tmpPCharCmdLine.get(), tmpCmdLine.c_str(), tmpCmdLine.length() + 1);
  LogEvent(LogTrampo, "CmdLine for Pellora exe: " + tmpCmdLine);

  char title[] = "Help Viewer";
  char executable[] = "pellora.exe";
  char startupDir[] = "";
  PROGDETAILS Details;
  std::memset(&Details, 0, sizeof(Details));
  Details.Length = 72;
  Details.progt.progc = PROG_PM;
  Details.progt.fbVisible = SHE_VISIBLE;
  Details.pszTitle = title;
  Details.pszExecutable = executable;
  Details.pszParameters = nullptr;
  Details.pszStartupDir = startupDir;
  Details.swpInitial.fl = SWP_ACTIVATE;
  Details.swpInitial.hwndInsertBehind = HWND_TOP;

  // A viewer that cannot be started is not reported.
  WinStartApp(0, &Details, tmpPCharCmdLine.get(), nullptr, 0);
}

void HandToRunningViewer(HWND tmpExistingWindow, const TCmdLineParameters& params) {
  LogEvent(LogTrampo, "Adequate running Pellora instance found");
  WinSetFocus(HWND_DESKTOP, tmpExistingWindow);
  if (!params.globalSearchFlag && !params.searchText.empty())
    PostPelloraTextMessage(tmpExistingWindow, VM_SEARCH, rtl::ShortString(params.searchText));
  if (params.globalSearchFlag)
    PostPelloraTextMessage(tmpExistingWindow, VM_GLOBAL_SEARCH,
                           rtl::ShortString(params.searchText));
  if (params.showUsageFlag) WinPostMsg(tmpExistingWindow, VM_SHOW_USAGE, MPVOID, MPVOID);
  // The help window named by "/hm:" learns the viewer that now serves it.
  if (params.helpManagerFlag)
    WinPostMsg(params.helpManagerWindow, VM_VIEWER_READY, MPFROMHWND(tmpExistingWindow), MPVOID);
}

void LaunchRoad() {
  LogEvent(LogTrampo, "Starting");
  SharedMemory = AccessSharedMemory();
  GlobalFilelist = new TGlobalFilelist();

  rtl::ShortString tmpCmdLine(nativeOS2GetCmdLineParameter());
  auto tmpCmdLineParameters = std::make_unique<TCmdLineParameters>();
  tmpCmdLineParameters->parseCmdLine(tmpCmdLine.str());

  HWND tmpExistingWindow = FindExistingWindow(*tmpCmdLineParameters);
  if (tmpExistingWindow == 0)
    StartNewViewer(tmpCmdLine);
  else
    HandToRunningViewer(tmpExistingWindow, *tmpCmdLineParameters);

  delete GlobalFilelist;
  GlobalFilelist = nullptr;
  tmpCmdLineParameters.reset();
  LogEvent(LogTrampo, "Finished");
}

#ifdef TRAMPO_TWIN
// This launcher is linked with the layer (and, outside the sanitizer build,
// the C library) inside, for a fast hand-off; a debug-output module, built
// on the layer's shared library, cannot join it. When such a module was
// refused and the debug log is asked for, the launcher goes on as its twin,
// the same program on the shared layer, in the same process (the same
// arguments, environment and process id for whoever started it).
void GoOnInTwinForDebugOutput(char** argv) {
  const char* aspects = std::getenv("PELLORA_DEBUG");
  if (PMPrintfModuleHandle != 0 || !aspects || !*aspects ||
      !(infoMessage1 == "DosLoadModule PMPRINTF rc: " + std::to_string(ERROR_INVALID_MODULETYPE)))
    return;
  ::execv(TRAMPO_TWIN, argv);
  std::string line = std::string(program_invocation_short_name) + ": no debug log: " + TRAMPO_TWIN +
                     " cannot be started (" + std::strerror(errno) + ")\n";
  ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
  (void)n;
}
#endif

void ShowFatalError(const std::string& message) {
  // The platform's line end is CR LF.
  std::string text = "Exception occured: " + message + "\r\nProgram is terminated.";
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Exception occured", 0,
                MB_OK | MB_ERROR | MB_MOVEABLE);
}

}  // namespace

int main(int, [[maybe_unused]] char** argv) {
  try {
    InitializeLauncherUnits();
#ifdef TRAMPO_TWIN
    GoOnInTwinForDebugOutput(argv);
#endif
    LaunchRoad();
  } catch (const rtl::Exception& e) {
    ShowFatalError(e.Message());
  } catch (const std::exception& e) {
    ShowFatalError(e.what());
  }
  rtl::FinalizeUnits();
  return 0;
}

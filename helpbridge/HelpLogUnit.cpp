/*
 * Writes the bridge's log lines. The folder named in the environment is read once per process and
 * turned into a full file path. Each line is formatted in memory, then appended with its own open,
 * seek to end, write and close. When the variable is unset or empty, or the path cannot be
 * allocated, the path stays null and every call returns at once. A failed open beeps and prints
 * the matching runtime error to standard output instead of logging.
 */
#include "HelpLogUnit.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doscalls.h"

namespace {

// Set on the first attempt, so a missing variable is not looked up again for the rest of the
// process.
bool LogPathWorkedOut = false;
char* LogPath = nullptr;

// The runtime's error number for the code of a failed open.
int OpenErrorNumber(APIRET rc) {
  switch (rc) {
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_SHARING_VIOLATION: return EBUSY;
    case ERROR_INVALID_DRIVE: return ENODEV;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    default: return EIO;
  }
}

bool WorkOutLogPath() {
  LogPathWorkedOut = true;
  PCSZ value = nullptr;
  if (DosScanEnv("HELPMGR_LOG_DIR", &value) != NO_ERROR || !value || !*value) return false;
  size_t n = std::strlen(value);
  // Room for the folder, "helpmgr.log" (11 characters), one added backslash and the terminating
  // null: a folder of 7 characters needs 20 bytes.
  LogPath = static_cast<char*>(std::malloc(n + 11 + 2));
  if (!LogPath) return false;
  std::memcpy(LogPath, value, n + 1);
  // A folder that already ends in a backslash gets none added.
  if (value[n - 1] != '\\') std::strcat(LogPath, "\\");
  std::strcat(LogPath, "helpmgr.log");
  return true;
}

}  // namespace

void WriteLogLine(const char* format, ...) {
  if (!LogPathWorkedOut) WorkOutLogPath();
  if (!LogPath) return;

  va_list args;
  va_start(args, format);
  va_list copy;
  // The sizing pass consumes its argument list, so the formatting pass needs a list of its own.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The extra byte is for the null that vsnprintf writes after the last character, which the
  // string keeps room for. A failed or empty format leaves the line empty, so only the line end is
  // written.
  if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
  va_end(args);
  line += "\r\n";

  // Processes append to one file: the open denies other writers for the
  // moment of one line, and a writer that meets the lock tries again.
  HFILE hf = 0;
  ULONG action = 0;
  APIRET rc = ERROR_SHARING_VIOLATION;
  // Up to 1000 tries, sleeping a millisecond after each sharing violation; any other result ends
  // the loop at once.
  for (int attempt = 0; attempt < 1000 && rc == ERROR_SHARING_VIOLATION; ++attempt) {
    rc = DosOpen(LogPath, &hf, &action, 0, FILE_NORMAL,
                 OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                 OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE, nullptr);
    if (rc == ERROR_SHARING_VIOLATION) DosSleep(1);
  }
  if (rc != NO_ERROR) {
    DosBeep(2000, 50);
    int error = OpenErrorNumber(rc);
    std::printf("fopen failed, errno %d: %s", error, std::strerror(error));
    std::fflush(stdout);
    return;
  }
  ULONG pos = 0, written = 0;
  // Moves to the end so each line is appended, because the open keeps an existing file's contents.
  DosSetFilePtr(hf, 0, FILE_END, &pos);
  DosWrite(hf, line.data(), static_cast<ULONG>(line.size()), &written);
  DosClose(hf);
}

void LogSeparator() { WriteLogLine("%s", "--------------------------------------------------"); }

void LogHexDump(const void* address, ULONG count) {
  const BYTE* p = static_cast<const BYTE*>(address);
  std::string line;
  for (ULONG i = 0; i < count; ++i) {
    char item[4];
    // Two hex digits, the blank and the null fit the 4-byte item.
    std::snprintf(item, sizeof item, "%02x ", p[i]);
    line += item;
    if ((i + 1) % 16 == 0) {
      WriteLogLine("%s", line.c_str());
      line.clear();
    }
  }
  if (!line.empty()) WriteLogLine("%s", line.c_str());
}

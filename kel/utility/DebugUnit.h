// Debug output: loads the outside library PMPRINTF when the unit initialises,
// and the launcher's debug log, written by aspect through PmPrintfString.
#ifndef DEBUGUNIT_H
#define DEBUGUNIT_H

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "os2def.h"
#include "rtl.h"

// PmPrintfString of PMPRINTF: takes one NUL-terminated string; its result is
// not used.
typedef ULONG (*TPMPrintfStringProc)(PCSZ aString);

// 0 when PMPRINTF is not available; a non-zero handle always comes with a
// valid PMPrintfString.
extern HMODULE PMPrintfModuleHandle;
extern TPMPrintfStringProc PMPrintfString;
// A short string (up to 255 characters) in a fixed buffer: nothing to
// construct or destroy, so the unit's variables need no code at program
// start or end.
class TInfoMessage {
 public:
  TInfoMessage& operator=(std::string_view s);
  std::string str() const { return std::string(text_, length_); }
  operator rtl::ShortString() const { return rtl::ShortString(std::string_view(text_, length_)); }
  friend bool operator==(const TInfoMessage& m, std::string_view s) {
    return std::string_view(m.text_, m.length_) == s;
  }
  friend std::ostream& operator<<(std::ostream& out, const TInfoMessage& m) {
    return out << std::string_view(m.text_, m.length_);
  }

 private:
  uint8_t length_ = 0;
  char text_[255] = {};
};

// "DosLoadModule PMPRINTF rc: n" and "DosQueryProcAddr PmPrintfString rc: n"
// (the second stays empty when the load failed).
extern TInfoMessage infoMessage1;
extern TInfoMessage infoMessage2;

// Loads PMPRINTF and resolves PmPrintfString; always returns 0.
int16_t LoadPMPrinfFLib();
// The unit's initialisation: the load, tried once per process.
void InitDebugUnit();

// Log aspects; PELLORA_DEBUG names them as the enumerators are named.
enum TLogAspect : int {
  LogStartup,
  LogShutdown,
  LogSettings,
  LogI18n,
  LogParse,
  LogDisplay,
  LogSearch,
  LogQHB,
  LogTrampo,
  LogObjConstDest,
  LogMem,
  LogDebug
};

// Bit n set: the aspect of value n is enabled. Aspects are only ever added.
extern uint32_t activeLogAspects;

// Enables every aspect whose exact name (case counting, no blanks removed)
// is an item of the comma-separated list; other items are ignored.
void SetLogAspects(const rtl::ShortString& aCommaSeparatedListOfAspectNames);
bool IsLogAspectsEnabled(TLogAspect aLogAspect);
rtl::ShortString GetAspectPrefix(TLogAspect aLogAspect);
// Writes "Log[prefix]  text", cut to 255 characters, when the aspect is enabled.
void LogEvent(TLogAspect aLogAspect, const rtl::ShortString& anEventDescription);
// Hands the string to PmPrintfString when PMPRINTF is loaded.
void PMPrintf(const rtl::ShortString& aString);

#endif

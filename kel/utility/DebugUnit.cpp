/*
 * Debug output for the launcher: it loads PMPRINTF, resolves its PmPrintfString entry and sends
 * log lines through it when their aspect is enabled. LoadPMPrinfFLib sets the shared handle, entry
 * pointer and two status messages; PMPrintf checks only the handle before calling the entry.
 * SetLogAspects fills the bit set that LogEvent tests, and kAspects gives the names matched there
 * and the prefixes written into each line.
 */
#include "DebugUnit.h"

#include <cstring>
#include <string>

#include "CharArrayHelpers.h"
#include "StringUtilsUnit.h"
#include "doscalls.h"

// Reset to 0 on each failed load, so that PMPrintf's check of this handle alone also covers the
// entry pointer.
HMODULE PMPrintfModuleHandle = 0;
TPMPrintfStringProc PMPrintfString = nullptr;
TInfoMessage infoMessage1;
TInfoMessage infoMessage2;
// Bit n stands for TLogAspect value n; 12 aspects fit in the 32 bits.
uint32_t activeLogAspects = 0;

namespace {

constexpr const char* kPMPrintfModule = "PMPRINTF";
constexpr const char* kPMPrintfEntry = "PmPrintfString";

struct AspectInfo {
  const char* name;
  const char* prefix;
};

// Indexed by TLogAspect.
constexpr AspectInfo kAspects[] = {
    {"LogStartup", "Startup"},   {"LogShutdown", "Shutdown"},
    {"LogSettings", "Settings"}, {"LogI18n", "I18n"},
    {"LogParse", "Parse"},       {"LogDisplay", "Display"},
    {"LogSearch", "Search"},     {"LogQHB", "Halvane"},
    {"LogTrampo", "Trampo"},     {"LogObjConstDest", "ObjConstDest"},
    {"LogMem", "Mem"},           {"LogDebug", "Debug"},
};
constexpr int kAspectCount = static_cast<int>(sizeof kAspects / sizeof kAspects[0]);
// Ties the table to the enum: adding an aspect without its row stops the build.
static_assert(kAspectCount == LogDebug + 1);

// Guards the array index and the shift in the callers; a value cast from outside the enum's range
// counts as unknown.
bool IsKnownAspect(TLogAspect aLogAspect) {
  return static_cast<int>(aLogAspect) >= 0 && static_cast<int>(aLogAspect) < kAspectCount;
}

}  // namespace

TInfoMessage& TInfoMessage::operator=(std::string_view s) {
  // Building the short string first cuts s to its limit, so the copy never exceeds text_.
  const rtl::ShortString cut(s);  // the short string's own limit
  length_ = static_cast<uint8_t>(cut.length());
  std::memcpy(text_, cut.c_str(), length_);
  return *this;
}

int16_t LoadPMPrinfFLib() {
  PMPrintfString = nullptr;
  char failedModule[255] = {};
  APIRET rc = DosLoadModule(failedModule, sizeof failedModule, kPMPrintfModule,
                            &PMPrintfModuleHandle);
  // Written on every call, failure included, so the code of the last attempt can be shown.
  infoMessage1 = std::string("DosLoadModule ") + kPMPrintfModule + " rc: " + std::to_string(rc);
  if (rc != NO_ERROR) {
    PMPrintfModuleHandle = 0;
    // infoMessage2 keeps whatever it held before, since the entry lookup is skipped.
    return 0;
  }
  PFN entry = nullptr;
  // Looked up by name, so the ordinal argument is 0.
  rc = DosQueryProcAddr(PMPrintfModuleHandle, 0, kPMPrintfEntry, &entry);
  infoMessage2 = std::string("DosQueryProcAddr ") + kPMPrintfEntry + " rc: " + std::to_string(rc);
  if (rc != NO_ERROR || entry == nullptr) {
    // The module is freed again so that a handle is only kept together with a usable entry.
    DosFreeModule(PMPrintfModuleHandle);
    PMPrintfModuleHandle = 0;
    return 0;
  }
  // Through a generic function pointer: the entry table stores every entry as PFN.
  PMPrintfString = reinterpret_cast<TPMPrintfStringProc>(reinterpret_cast<void (*)()>(entry));
  return 0;
}

// PMPRINTF is loaded once, when the program initialises its units (its
// table names this routine), and kept.
void InitDebugUnit() { LoadPMPrinfFLib(); }

void SetLogAspects(const rtl::ShortString& aCommaSeparatedListOfAspectNames) {
  rtl::TStringList parts;
  StrExtractStrings(parts, aCommaSeparatedListOfAspectNames, {','}, '\0');
  // Each item is compared with every table name; "LogMem,LogDebug" sets bits 10 and 11, and a
  // duplicate just sets the same bit again.
  for (const auto& part : parts.Items())
    for (int a = 0; a < kAspectCount; ++a)
      if (part == kAspects[a].name) activeLogAspects |= 1u << a;
}

bool IsLogAspectsEnabled(TLogAspect aLogAspect) {
  return IsKnownAspect(aLogAspect) && (activeLogAspects & (1u << aLogAspect)) != 0;
}

rtl::ShortString GetAspectPrefix(TLogAspect aLogAspect) {
  // An unknown aspect never reaches LogEvent's output, since IsLogAspectsEnabled rejects it first.
  return IsKnownAspect(aLogAspect) ? kAspects[aLogAspect].prefix : "Unknown";
}

void LogEvent(TLogAspect aLogAspect, const rtl::ShortString& anEventDescription) {
  if (!IsLogAspectsEnabled(aLogAspect)) return;
  // Two blanks follow the bracket; the concatenation is a ShortString, so a long description is
  // cut.
  PMPrintf("Log[" + GetAspectPrefix(aLogAspect) + "]  " + anEventDescription);
}

void PMPrintf(const rtl::ShortString& aString) {
  if (PMPrintfModuleHandle == 0) return;
  // The entry takes a NUL-terminated string: a heap copy with its NUL is passed and freed once the
  // call returns.
  char* copy = StrToNewPChar(aString);
  PMPrintfString(copy);
  StrDispose(copy);
}

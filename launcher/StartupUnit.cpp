#include "StartupUnit.h"

#include "DebugUnit.h"
#include "FileUtilsUnit.h"
#include "StringUtilsUnit.h"
#include "ViewerMessages.h"
#include "doscalls.h"
#include "pmwin.h"

using rtl::ShortString;

TSuballocatedSharedMemory* SharedMemory = nullptr;
TGlobalFilelist* GlobalFilelist = nullptr;

namespace {

// Read-only, hidden, system, folder, archived: a folder of the name counts.
const ULONG kAnyEntry = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;

// Whether the directory search finds an entry of exactly this name; a
// wildcard would match other names, so it never counts as existing.
bool NameExists(const ShortString& aName) {
  if (aName.empty() || aName.view().find_first_of("*?") != std::string_view::npos) return false;
  HDIR dir = HDIR_CREATE;
  FILEFINDBUF3 found;
  ULONG count = 1;
  APIRET rc = DosFindFirst(aName.c_str(), &dir, kAnyEntry, &found, sizeof(found), &count,
                           FIL_STANDARD);
  if (rc == NO_ERROR) DosFindClose(dir);
  return rc == NO_ERROR && count > 0;
}

// The full path of aName relative to the current drive and folder when that
// entry exists; '' otherwise (also when the name cannot be expanded).
// The existence check comes first: most names are not in the current folder,
// and expanding a missing name lists its folder once more for nothing.
ShortString ExistingFullPath(const ShortString& aName) {
  if (!NameExists(aName)) return ShortString();
  char buffer[CCHMAXPATH] = {};
  if (DosQueryPathInfo(aName.c_str(), FIL_QUERYFULLNAME, buffer, sizeof(buffer)) != NO_ERROR)
    return ShortString();
  return ShortString(buffer);
}

ShortString UpperCaseAscii(const ShortString& s) {
  ShortString result = s;
  for (size_t i = 0; i < result.length(); ++i)
    if (result[i] >= 'a' && result[i] <= 'z') result[i] = static_cast<char>(result[i] - 'a' + 'A');
  return result;
}

}  // namespace

void TranslateIPFEnvironmentVars(const rtl::TStringList& Items, rtl::TStringList& ExpandedItems) {
  LogEvent(LogStartup, "Translating environment vars");
  for (const ShortString& item : Items.Items()) {
    ShortString tmpItem = StrTrimChars(item, {'\''});
    tmpItem = StrTrimChars(tmpItem, {'"'});
    LogEvent(LogStartup, "  Checking for environment var: " + tmpItem);
    PCSZ value = nullptr;
    ShortString name = UpperCaseAscii(tmpItem);
    if (!name.empty() && DosScanEnv(name.c_str(), &value) == NO_ERROR && value != nullptr) {
      ShortString tmpValue(value);
      LogEvent(LogStartup, "    Environment var found; translated to: " + tmpValue);
      StrExtractStrings(ExpandedItems, tmpValue, {'+'}, '\0');
    } else {
      ExpandedItems.Add(tmpItem);
    }
  }
}

ShortString FindHelpFile(const ShortString& FileName) {
  ShortString tmpFileName = FileName;
  ShortString AlternativeFileName;
  if (tmpFileName.view().find('.') == std::string_view::npos) {
    AlternativeFileName = tmpFileName + ".hlp";
    tmpFileName = tmpFileName + ".inf";
  }

  if (tmpFileName.view().find_first_of("\\:") != std::string_view::npos) {
    // A folder part: only that folder.
    ShortString result = ExistingFullPath(tmpFileName);
    if (result.empty()) result = ExistingFullPath(AlternativeFileName);
    return result;
  }

  // The current folder for both names before any search path.
  ShortString result = ExistingFullPath(tmpFileName);
  if (!result.empty()) return result;
  result = ExistingFullPath(AlternativeFileName);
  if (!result.empty()) return result;
  // The current folder was looked at for both names just now.
  if (SearchHelpPaths(tmpFileName, result, false, false)) return result;
  if (!AlternativeFileName.empty() && SearchHelpPaths(AlternativeFileName, result, false, false))
    return result;
  return ShortString();
}

TSuballocatedSharedMemory* AccessSharedMemory() {
  return new TSuballocatedSharedMemory(SHARED_TEXT_HEAP_NAME, SHARED_TEXT_HEAP_SIZE,
                                       SHARED_TEXT_HEAP_RESERVE);
}

void PostPelloraTextMessage(HWND Window, ULONG MessageType, const ShortString& s) {
  const ULONG size = static_cast<ULONG>(s.length()) + 1;
  void* p = nullptr;
  SharedMemory->Allocate(p, size);
  TextBlock::PutText(static_cast<char*>(p), size, s.view());
  if (!WinPostMsg(Window, MessageType, MPFROMP(p), MPVOID)) {
    // Nobody received it: free it, or it stays in the shared heap for ever.
    SharedMemory->Free(p);
  }
}

void ExpandHelpFileList(const ShortString& aFileList, rtl::TStringList& Filenames) {
  rtl::TStringList tmpFileItems;
  StrExtractStrings(tmpFileItems, aFileList, {'+'}, '\0');
  TranslateIPFEnvironmentVars(tmpFileItems, Filenames);
}

HWND FindExistingWindow(TCmdLineParameters& aCmdLineParameters) {
  ShortString fileList(aCmdLineParameters.getFileNames(false));
  if (fileList.empty()) return 0;
  rtl::TStringList tmpFilenames;
  ExpandHelpFileList(fileList, tmpFilenames);

  HWND result = 0;
  for (const ShortString& item : tmpFilenames.Items()) {
    ShortString tmpFullFilePath = FindHelpFile(item);
    if (tmpFullFilePath.empty()) continue;  // neither qualifies nor disqualifies
    HWND FileWindow = GlobalFilelist->FindFile(tmpFullFilePath);
    // An entry left by a viewer that is gone shows the file nowhere.
    if (FileWindow != 0 && !WinIsWindow(0, FileWindow)) FileWindow = 0;
    if (FileWindow == 0) return 0;
    if (result != 0 && result != FileWindow) return 0;
    result = FileWindow;
  }
  return result;
}

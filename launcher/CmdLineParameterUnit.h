// The launcher's parsed command line: help files, topic or search text and
// mode, usage request, the help window named by "hm", and the window
// settings that only reach the debug log.
#ifndef CMDLINEPARAMETERUNIT_H
#define CMDLINEPARAMETERUNIT_H

#include <cstdint>
#include <string>

#include "rtl.h"

struct TWindowPosition {
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t width = 0;
  int32_t height = 0;
};

enum TCmdLineParseState { WHITESPACE = 0, QUOTE = 1, SWITCH = 2, FILENAME = 3, TEXT = 4 };

// Raised for an unsupported switch or a missing window position element;
// parseCmdLine always catches it.
class EParsingFailed : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// Raised by ParseWindowPositionPart for an element that is not a number;
// parseSwitch turns it into showUsageFlag and parsing goes on.
class ENotANumber : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

class TCmdLineParameters : public rtl::TObject {
 public:
  std::string commandLine;
  bool showUsageFlag = false;
  bool searchFlag = false;
  bool globalSearchFlag = false;
  rtl::ShortString language;
  bool helpManagerFlag = false;
  uint32_t helpManagerWindow = 0;
  bool windowPositionFlag = false;
  TWindowPosition windowPosition;
  int16_t ownerWindow = 0;
  std::string windowTitle;
  std::string parsedFileNames;
  std::string parsedRawFileNames;
  std::string fileNames;
  std::string parsedSearchText;
  std::string searchText;
  bool debugEnabled = false;
  rtl::TStringList* qhbDebugMessages = nullptr;  // never used by the launcher

  void parseCmdLine(const std::string& aCmdLineString);
  // The scan of parseCmdLine alone: the fields, without the debug log and
  // its search for the own help file.
  void scanCmdLine(const std::string& aCmdLineString);
  std::string getFileNames(bool aShowPelloraHelpIfNoFileSpecifiedFlag);
  rtl::ShortString getOwnHelpFileName();
  void logDetails();
  void parseSwitch(const rtl::ShortString& aSwitchString);
  bool handleSwitchWithValue(const rtl::ShortString& aSwitchString, const rtl::ShortString& aSwitch,
                             rtl::ShortString& aValue);
};

// The process's argument string, whole and unchanged; the caller cuts it.
std::string nativeOS2GetCmdLineParameter();

TWindowPosition ParseWindowPosition(const rtl::ShortString& aParamValue);
int32_t ParseWindowPositionPart(const rtl::ShortString& aPart, int32_t aScreenDimension);

#endif

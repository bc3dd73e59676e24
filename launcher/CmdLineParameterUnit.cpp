/*
 * Turns the launcher's command line into the fields of TCmdLineParameters. parseCmdLine first
 * reads the PELLORA_DEBUG environment variable to switch logging on. scanCmdLine then resets every
 * field and walks the line one character at a time through the states WHITESPACE, QUOTE, SWITCH,
 * FILENAME and TEXT, passing each finished switch to parseSwitch. parseSwitch matches the switches
 * that carry values by prefix, reads numbers with ReadNumber and window positions with
 * ParseWindowPosition, and otherwise goes by the first letter. An EParsingFailed that reaches the
 * scan only sets showUsageFlag. The first plain word becomes the file names, and the words after
 * it become the search text.
 */
#include "CmdLineParameterUnit.h"

#include <algorithm>

#include "DebugUnit.h"
#include "FileUtilsUnit.h"
#include "StringUtilsUnit.h"
#include "doscalls.h"
#include "pmwin.h"

using rtl::ShortString;

namespace {

const char kUnsupportedSwitch[] = "Unsupported switch";
const char kMissingPositionElement[] = "Missing position element";

// A number of a switch value or window position element: blanks at both ends
// ignored, then "$" and hex digits, or decimal digits with one optional sign.
// Digits accumulate modulo 2^32, so an unsigned window handle reads back
// unchanged. Empty text is not a number (an empty "/hm:" is no window 0).
bool ReadNumber(std::string_view aText, uint32_t& aResult) {
  // Only spaces are trimmed. An empty or all-blank text is not a number.
  size_t first = aText.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  size_t last = aText.find_last_not_of(' ');
  std::string_view s = aText.substr(first, last - first + 1);

  uint32_t value = 0;
  if (s[0] == '$') {
    // A "$" alone has no digits and fails.
    if (s.size() == 1) return false;
    for (char c : s.substr(1)) {
      // Any byte that isn't a hex digit maps to a negative value and rejects the whole text.
      int32_t digit = MapHexDigitToInt[static_cast<unsigned char>(c)];
      if (digit < 0) return false;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    aResult = value;
    return true;
  }
  bool negative = false;
  // One sign is allowed, and only before decimal digits, so "-$5" fails at the "$".
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  // Negation is modulo 2^32 as well, so "-1" gives 0xFFFFFFFF.
  aResult = negative ? 0u - value : value;
  return true;
}

ShortString ScanEnv(const char* aName, bool& aFound) {
  PCSZ value = nullptr;
  // aFound is true only when the call succeeds and yields a value; otherwise the result is empty.
  aFound = DosScanEnv(aName, &value) == NO_ERROR && value != nullptr;
  return aFound ? ShortString(value) : ShortString();
}

}  // namespace

std::string nativeOS2GetCmdLineParameter() {
  PTIB tib = nullptr;
  PPIB pib = nullptr;
  // Any failure of the info-block query gives an empty string rather than an exception.
  if (DosGetInfoBlocks(&tib, &pib) != NO_ERROR || pib == nullptr || pib->pib_pchcmd == nullptr)
    return std::string();
  // Program name, NUL, argument string, NUL.
  const char* p = pib->pib_pchcmd;
  while (*p != '\0') ++p;
  return std::string(p + 1);
}

// A trailing "P" in either case makes the part a percentage of aScreenDimension; anything else is
// an absolute number. An empty part or a bare "P" raises EParsingFailed, and bad digits raise
// ENotANumber.
int32_t ParseWindowPositionPart(const ShortString& aPart, int32_t aScreenDimension) {
  if (aPart.empty()) throw EParsingFailed(kMissingPositionElement);
  uint32_t number = 0;
  if (StrEndsWithIgnoringCase(aPart, "P")) {
    std::string_view numberText = aPart.view().substr(0, aPart.length() - 1);
    if (numberText.empty()) throw EParsingFailed(kMissingPositionElement);
    if (!ReadNumber(numberText, number)) throw ENotANumber(aPart.str());
    // The value is read as signed, so "$FFFFFFFFP" is -1 and clamps to 0, while 150 clamps to 100.
    int64_t percent = std::clamp<int64_t>(static_cast<int32_t>(number), 0, 100);
    // percent / 100 * dimension, halves rounded up.
    int64_t twice = percent * aScreenDimension * 2 + 100;
    int64_t rounded = twice / 200;
    // Division truncates toward zero. For a negative twice with a remainder, this step turns that
    // into rounding down, so halves still round up.
    if (twice % 200 != 0 && twice < 0) --rounded;
    return static_cast<int32_t>(rounded);
  }
  // Numbers read modulo 2^32 come back signed, so "-20" gives -20.
  if (!ReadNumber(aPart.view(), number)) throw ENotANumber(aPart.str());
  return static_cast<int32_t>(number);
}

// Elements are split at commas, with a backslash escaping a comma. They are read in the order
// left, bottom, width, height: horizontal ones scale with the screen width and vertical ones with
// its height. Width and height are raised to at least 50.
TWindowPosition ParseWindowPosition(const ShortString& aParamValue) {
  rtl::TStringList elements;
  StrExtractStrings(elements, aParamValue, {','}, '\\');
  const int32_t screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const int32_t screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);

  auto element = [&](int i, int32_t dimension) {
    // Fewer than four elements raise EParsingFailed. Elements after the fourth are ignored.
    if (i >= elements.Count()) throw EParsingFailed(kMissingPositionElement);
    return ParseWindowPositionPart(elements[i], dimension);
  };
  TWindowPosition result;
  result.left = element(0, screenWidth);
  result.bottom = element(1, screenHeight);
  result.width = std::max(element(2, screenWidth), 50);
  result.height = std::max(element(3, screenHeight), 50);
  return result;
}

// The match is a case-insensitive prefix, and one leading colon of the rest is dropped. So
// "titleX" and "title:X" both give "X", and a bare "title" gives an empty value.
bool TCmdLineParameters::handleSwitchWithValue(const ShortString& aSwitchString,
                                               const ShortString& aSwitch, ShortString& aValue) {
  if (aSwitchString.length() < aSwitch.length()) return false;
  if (!StrEqualIgnoringCase(StrLeftPart(aSwitchString, static_cast<int16_t>(aSwitch.length())),
                            aSwitch))
    return false;
  std::string_view value = aSwitchString.view().substr(aSwitch.length());
  if (!value.empty() && value[0] == ':') value.remove_prefix(1);
  aValue = value;
  return true;
}

void TCmdLineParameters::parseSwitch(const ShortString& aSwitchString) {
  ShortString value;
  uint32_t number = 0;
  // The named switches are tried in this order, before the single letters. So "hm:5" names a help
  // manager window, while "help" fails the "hm" prefix and reaches 'h'.
  if (handleSwitchWithValue(aSwitchString, "lang", value)) {
    language = value;
  } else if (handleSwitchWithValue(aSwitchString, "title", value)) {
    windowTitle = value.str();
  } else if (handleSwitchWithValue(aSwitchString, "hm", value)) {
    // A bad number sets showUsageFlag and lets the scan go on instead of raising.
    if (ReadNumber(value.view(), number)) {
      helpManagerWindow = number;
      helpManagerFlag = true;
    } else {
      showUsageFlag = true;
    }
  } else if (handleSwitchWithValue(aSwitchString, "owner", value)) {
    // Only the low 16 bits are kept, read signed: "$12345" gives 0x2345 and "$FFFF" gives -1.
    if (ReadNumber(value.view(), number))
      ownerWindow = static_cast<int16_t>(number & 0xFFFF);
    else
      showUsageFlag = true;
  } else if (handleSwitchWithValue(aSwitchString, "pos", value)) {
    try {
      windowPosition = ParseWindowPosition(value);
      windowPositionFlag = true;
    } catch (const ENotANumber&) {
      showUsageFlag = true;
    }
  } else {
    // Only the first character counts: "-search" is "-s", "-help" is "-h".
    switch (aSwitchString.empty() ? '\0' : aSwitchString[0]) {
      case 's':
      case 'S':
        searchFlag = true;
        break;
      case 'g':
      case 'G':
        globalSearchFlag = true;
        break;
      case 'h':
      case 'H':
      case '?':
        showUsageFlag = true;
        break;
      default:
        // In scanCmdLine this ends the whole scan, so the rest of the line is not read. An empty
        // switch, such as a lone "-" before a blank, also ends up here.
        throw EParsingFailed(kUnsupportedSwitch);
    }
  }
}

void TCmdLineParameters::parseCmdLine(const std::string& aCmdLineString) {
  debugEnabled = false;
  bool found = false;
  ShortString debugAspects = ScanEnv("PELLORA_DEBUG", found);
  // When the variable is missing or empty, logging stays off.
  if (!debugAspects.empty()) {
    debugEnabled = true;
    SetLogAspects(debugAspects);
  }
  LogEvent(LogStartup, ShortString("ParseCommandLine: \"" + aCmdLineString + "\""));
  scanCmdLine(aCmdLineString);
  LogEvent(LogStartup, "Parameters parsed");
  logDetails();
}

void TCmdLineParameters::scanCmdLine(const std::string& aCmdLineString) {
  // Every parsed field is reset first, so each call depends on its own line alone.
  commandLine = aCmdLineString;
  showUsageFlag = false;
  searchFlag = false;
  globalSearchFlag = false;
  helpManagerFlag = false;
  windowPositionFlag = false;
  language = "";
  helpManagerWindow = 0;
  ownerWindow = 0;
  windowTitle.clear();
  parsedSearchText.clear();
  parsedFileNames.clear();
  parsedRawFileNames.clear();

  // tmpWhitespace collects the blanks since the last word and is added to the search text only
  // when a further word follows. So blanks before the file name are dropped, while those between
  // search words are kept. tmpQuoted is one flag shared by every state and toggled by each quote;
  // while it is set, blanks stay inside the current word.
  TCmdLineParseState tmpState = WHITESPACE;
  std::string tmpWhitespace;
  std::string tmpSwitch;
  std::string tmpQuote;
  bool tmpQuoted = false;

  try {
    for (char tmpCurrentChar : aCmdLineString) {
      const bool isBlank = tmpCurrentChar == ' ';
      const bool isQuote = tmpCurrentChar == '"';
      const bool isSwitchChar = tmpCurrentChar == '-' || tmpCurrentChar == '/';
      switch (tmpState) {
        // The first word that is not a switch or a quote starts the file names. Once they hold
        // anything, later words go to the search text.
        case WHITESPACE:
          if (isBlank) {
            tmpWhitespace += tmpCurrentChar;
          } else if (isQuote) {
            // The quote and any blanks after it wait in tmpQuote until the first real character
            // shows where the word belongs.
            tmpQuoted = true;
            tmpQuote = tmpCurrentChar;
            tmpState = QUOTE;
          } else if (isSwitchChar) {
            tmpSwitch.clear();
            tmpState = SWITCH;
          } else if (parsedFileNames.empty()) {
            parsedFileNames += tmpCurrentChar;
            parsedRawFileNames += tmpCurrentChar;
            tmpState = FILENAME;
          } else {
            parsedSearchText += tmpWhitespace;
            parsedSearchText += tmpCurrentChar;
            tmpState = TEXT;
          }
          break;

        case QUOTE:
          if (isBlank) {
            tmpQuote += tmpCurrentChar;
          } else if (isQuote) {
            tmpQuoted = !tmpQuoted;
          } else if (isSwitchChar) {
            // The quote is dropped, but a switch behind an opening quote is
            // read as quoted.
            tmpQuote.clear();
            tmpSwitch.clear();
            tmpState = SWITCH;
          } else if (parsedFileNames.empty()) {
            parsedFileNames += tmpCurrentChar;
            // The file name drops the quote and the blanks held with it; the raw name keeps both.
            parsedRawFileNames += tmpQuote;
            parsedRawFileNames += tmpCurrentChar;
            tmpState = FILENAME;
          } else {
            parsedSearchText += tmpWhitespace;
            parsedSearchText += tmpQuote;
            parsedSearchText += tmpCurrentChar;
            tmpState = TEXT;
          }
          break;

        // Quotes only toggle tmpQuoted and never join the switch text. An unquoted blank, '-' or
        // '/' finishes the switch, and a switch character starts the next switch at once. So
        // "/s/g" sets both flags, and "/hm:-1" splits into "hm:" and "1", which ends in usage.
        // Quoting the value, as in /hm:"-1", keeps it whole.
        case SWITCH:
          if (isQuote) {
            tmpQuoted = !tmpQuoted;
          } else if ((isBlank || isSwitchChar) && !tmpQuoted) {
            parseSwitch(tmpSwitch);
            tmpSwitch.clear();
            if (isBlank) {
              tmpWhitespace = tmpCurrentChar;
              tmpState = WHITESPACE;
            }
          } else {
            tmpSwitch += tmpCurrentChar;
          }
          break;

        case FILENAME:
          if (isBlank && !tmpQuoted) {
            tmpWhitespace = tmpCurrentChar;
            tmpState = WHITESPACE;
          } else if (isQuote) {
            // A quote toggles quoting and goes into the raw name only.
            tmpQuoted = !tmpQuoted;
            parsedRawFileNames += tmpCurrentChar;
          } else {
            parsedFileNames += tmpCurrentChar;
            parsedRawFileNames += tmpCurrentChar;
          }
          break;

        case TEXT:
          if (isBlank && !tmpQuoted) {
            tmpWhitespace = tmpCurrentChar;
            tmpState = WHITESPACE;
          } else {
            // Quotes stay in the search text; they are stripped later, and only for topics.
            if (isQuote) tmpQuoted = !tmpQuoted;
            parsedSearchText += tmpCurrentChar;
          }
          break;
      }
    }
    // A switch at the end of the line has no blank after it, so it is finished here.
    if (tmpState == SWITCH) parseSwitch(tmpSwitch);
  } catch (const EParsingFailed&) {
    // Parts parsed before the failure are kept and still reach fileNames and searchText below.
    showUsageFlag = true;
  }

  fileNames = AnsiStrTrim(parsedFileNames);
  searchText = AnsiStrTrim(parsedSearchText);

  // A global search without text searches for the file-name word.
  if (globalSearchFlag && parsedSearchText.empty()) {
    fileNames.clear();
    // Example: '/g "two words"' leaves parsedRawFileNames as "two words" with its quotes, and that
    // untrimmed text becomes the search text.
    searchText = parsedRawFileNames;
  }
  // A topic loses its enclosing quotes; search texts keep them.
  if (!globalSearchFlag && !searchFlag) searchText = AnsiStrTrimChars(searchText, {'"'});
}

std::string TCmdLineParameters::getFileNames(bool aShowPelloraHelpIfNoFileSpecifiedFlag) {
  // With the flag set, no file names and no global search, the program's own help file stands in.
  if (aShowPelloraHelpIfNoFileSpecifiedFlag && fileNames.empty() && !globalSearchFlag)
    return getOwnHelpFileName().str();
  return fileNames;
}

ShortString TCmdLineParameters::getOwnHelpFileName() {
  // The /lang value wins. Otherwise LANG is read, and the text stays empty when neither is set.
  ShortString tmpLanguage = language;
  if (tmpLanguage.empty()) {
    bool found = false;
    tmpLanguage = ScanEnv("LANG", found);
  }
  return FindDefaultLanguageHelpFile("Pellora", tmpLanguage);
}

void TCmdLineParameters::logDetails() {
  auto line = [](const std::string& s) { LogEvent(LogStartup, ShortString(s)); };
  auto flag = [](bool b) { return BoolToStr(b).str(); };
  line("'" + commandLine + "'");
  line("isDebugEnabled: " + flag(debugEnabled));
  line("parsed infos:");
  line("  showUsageFlag: " + flag(showUsageFlag));
  line("  searchFlag: " + flag(searchFlag));
  // Runs the own-help-file search whether or not the aspect is enabled.
  line("  fileNames(true): " + getFileNames(true));
  line("  fileNames(false): " + getFileNames(false));
  line("  parsedFileNames: " + parsedFileNames);
  line("  searchText: " + searchText);
  line("  parsedSearchText: " + parsedSearchText);
  line("  globalSearchFlag: " + flag(globalSearchFlag));
  line("  language: " + language.str());
  line("  helpManagerFlag: " + flag(helpManagerFlag));
  // Printed unsigned, while ownerWindow below is printed signed.
  line("  helpManagerWindow: " + LongWordToStr(helpManagerWindow).str());
  line("  windowPositionFlag: " + flag(windowPositionFlag));
  line("  windowPosition: " + std::to_string(windowPosition.left) + ", " +
       std::to_string(windowPosition.bottom) + ", " + std::to_string(windowPosition.width) +
       ", " + std::to_string(windowPosition.height));
  line("  ownerWindow: " + std::to_string(ownerWindow));
  line("  windowTitle: " + windowTitle);
}

// The viewer's program object in the tools folder with a shadow on the
// desktop, and the association lists of the user profile: one key per file
// filter under "PMWP_ASSOC_FILTER", the handles as decimal text each ended by
// NUL, the first being the default program for matching files.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "CharArrayHelpers.h"
#include "MainFormUnit.h"
#include "MessageDialogs.h"
#include "StringUtilsUnit.h"
#include "pmshapi.h"
#include "pmwp.h"

namespace {

const char* const AssocApp = "PMWP_ASSOC_FILTER";
const char* const HelpFilters = "*.INF,*.HLP";

// Handles are kept in a TList as pointer-sized items; these two functions convert between the
// forms without changing the 32-bit value.
rtl::TObject* HandleItem(uint32_t Handle) { return reinterpret_cast<rtl::TObject*>(static_cast<uintptr_t>(Handle)); }
uint32_t ItemHandle(const rtl::TObject* Item) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Item)); }

rtl::ShortString Hex8(uint32_t Value) {
  char text[12];
  // Eight uppercase hex digits, zero padded: 0x1712 becomes 00001712.
  std::snprintf(text, sizeof text, "%08" PRIX32, Value);
  return text;
}

}  // namespace

uint32_t TMainForm::CreateDesktopObject(const rtl::ShortString& ProgramPath, const rtl::ShortString& ObjectId,
                                        const rtl::ShortString& Title, const rtl::ShortString& Filter) {
  // Built as a short string: a setup longer than 255 characters is cut there.
  rtl::ShortString setup = "PROGTYPE=PM;EXENAME=" + ProgramPath + ";OBJECTID=" + ObjectId;
  if (!Filter.empty()) setup = setup + ";ASSOCFILTER=" + Filter;
  // Created in the tools folder, or updated when an object with this id exists. The shadow then
  // refers to it through the same object id.
  HOBJECT handle = WinCreateObject("WPProgram", Title.c_str(), setup.c_str(), "<WP_TOOLS>", CO_UPDATEIFEXISTS);
  if (handle != 0) {
    rtl::ShortString shadowSetup = "SHADOWID=" + ObjectId;
    // The shadow's result is not checked; the program object's handle is returned either way.
    WinCreateObject("WPShadow", Title.c_str(), shadowSetup.c_str(), "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
    return static_cast<uint32_t>(handle);
  }
  // Without an application object, the error is queried with a null anchor block.
  HAB hab = spcc::Application ? spcc::Application->Hab() : 0;
  uint32_t error = static_cast<uint32_t>(WinGetLastError(hab));
  rtl::ShortString errorText = Hex8(error);
  // Only the low 16 bits choose the message, while the text shows all 32 bits as Hex8 formats
  // them.
  switch (error & 0xFFFF) {
    case 0x1712:
      ShowErrorMessage("Warning", "Unable to create desktop icon:" + rtl::ShortString("\r\n") + errorText +
                                      ": The target folder is not correctly installed " + "(<WP_TOOLS> missing). ");
      break;
    case 0x170F:
      ShowErrorMessage("Warning", "Unable to create desktop icon:" + rtl::ShortString("\r\n") + errorText +
                                      ": WPProgram class is missing.");
      break;
    default:
      ShowErrorMessage("Installation Error", "Unable to create desktop icon" + rtl::ShortString("\r\n") + errorText +
                                                 ": There may be some problem with the desktop.");
      break;
  }
  return 0;
}

rtl::ShortString TMainForm::AssociationFilter() {
  // Empty unless the check box exists and is checked, and an empty filter adds no ASSOCFILTER.
  return AssociateCheckBox && AssociateCheckBox->Checked() ? rtl::ShortString(HelpFilters) : rtl::ShortString();
}

bool MakeDefaultAssociations(const rtl::ShortString& Filters, uint32_t ObjectHandle) {
  rtl::TStringList items;
  // Filters are split at commas. The first filter that fails stops the loop, and the filters
  // before it stay changed.
  StrExtractStrings(items, Filters, TSetOfChars{','}, '\0');
  for (int i = 0; i < items.Count(); ++i)
    if (!MakeDefaultAssociation(items[i], ObjectHandle)) return false;
  return true;
}

bool MakeDefaultAssociation(const rtl::ShortString& Filter, uint32_t ObjectHandle) {
  rtl::TList handles;
  if (!ReadAssociationList(Filter, handles)) {
    ShowErrorMessage("Association", "Unable to read associations for " + Filter);
    return false;
  }
  // Taking the handle out before inserting it at the front keeps it from being listed twice: 12,
  // 34, 56 with handle 34 becomes 34, 12, 56.
  handles.Remove(HandleItem(ObjectHandle));
  handles.Insert(0, HandleItem(ObjectHandle));
  bool written = WriteAssociationList(Filter, handles);
  if (!written) ShowErrorMessage("Association", "Unable to update associations for " + Filter);
  return written;
}

bool ReadAssociationList(const rtl::ShortString& Filter, rtl::TList& List) {
  ULONG size = 0;
  // If the entry's size cannot be queried, the read fails, and so does the association for that
  // filter.
  if (!PrfQueryProfileSize(HINI_USERPROFILE, AssocApp, Filter.c_str(), &size)) return false;
  std::vector<char> buffer(size > 0 ? size : 1);
  ULONG length = size;
  if (!PrfQueryProfileData(HINI_USERPROFILE, AssocApp, Filter.c_str(), buffer.data(), &length)) return false;
  // Only what the profile actually handed over is walked.
  if (length < size) size = length;
  ULONG pos = 0;
  while (pos < size) {
    ULONG left = size - pos;
    // Reads one NUL-ended item starting at pos, with the length limited to what fits an int16_t.
    rtl::ShortString item = CharArrayToStr(buffer.data() + pos, static_cast<int16_t>(left > 32767 ? 32767 : left));
    // Empty items, such as the extra NUL that closes the list, add nothing. The 7 bytes 12, NUL,
    // 34, NUL, NUL give 12 and 34.
    if (!item.empty()) {
      try {
        List.Add(HandleItem(static_cast<uint32_t>(rtl::StrToInt(item.view()))));
      } catch (const rtl::EConvertError&) {
        // A single item that is not a number fails the whole read.
        return false;
      }
    }
    pos += static_cast<ULONG>(item.length()) + 1;
  }
  return true;
}

bool WriteAssociationList(const rtl::ShortString& Filter, const rtl::TList& List) {
  std::string data;
  for (int i = 0; i < List.Count(); ++i) {
    // Each handle is written as the signed decimal text of its 32 bits, so 0x80000001 becomes
    // -2147483647.
    data += std::to_string(static_cast<int32_t>(ItemHandle(List.Get(i))));
    data += '\0';
  }
  // A second NUL after the last item ends the list; ReadAssociationList skips it as an empty item.
  data += '\0';
  return PrfWriteProfileData(HINI_USERPROFILE, AssocApp, Filter.c_str(), data.data(),
                             static_cast<ULONG>(data.size())) != FALSE;
}

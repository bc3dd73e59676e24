// Other copies of a file to be installed in the folders that the platform
// searches (PATH for programs, HELP and BOOKSHELF for help files): listed in
// a warning so that the user can decline the install. Changes nothing.
#include "FileUtilsUnit.h"
#include "KelUtility.h"
#include "MainFormUnit.h"
#include "MessageDialogs.h"
#include "StringUtilsUnit.h"

namespace {

// Position after the last ":" or "\" (0 when there is none).
size_t NameStart(const rtl::ShortString& Path) {
  size_t i = Path.length();
  while (i > 0 && Path[i - 1] != ':' && Path[i - 1] != '\\') --i;
  return i;
}

rtl::ShortString NamePart(const rtl::ShortString& Path) { return Path.view().substr(NameStart(Path)); }
rtl::ShortString FolderPart(const rtl::ShortString& Path) { return Path.view().substr(0, NameStart(Path)); }

}  // namespace

bool CheckForDuplicates(const rtl::ShortString& VariableNames, const rtl::ShortString& FilePath) {
  rtl::TStringList copies;
  rtl::ShortString fileName = NamePart(FilePath);
  rtl::ShortString targetFolder = FolderPart(FilePath);
  rtl::TStringList variables;
  StrExtractStrings(variables, VariableNames, TSetOfChars{';'}, '\0');
  for (int i = 0; i < variables.Count(); ++i) ListFilesOnPathVariable(variables[i], fileName, copies);
  rtl::ShortString installerFolder = GetApplicationDir();
  int i = 0;
  while (i < copies.Count()) {
    rtl::ShortString folder = FolderPart(copies[i]);
    if (IsSameFile(folder, targetFolder) || IsSameFile(folder, installerFolder))
      copies.Delete(i);
    else
      ++i;
  }
  if (copies.Count() == 0) return true;
  rtl::ShortString text = "The file" + rtl::ShortString("\r\n") + "  " + fileName + "\r\n" + "will be installed to " +
                          "\r\n" + "  " + targetFolder + "\r\n" + "but there are other copies on your computer. " +
                          "The wrong file might be used. " + "Continue?";
  return AskConfirmWithList("Duplicates Warning", text, &copies);
}

// Path strings, folder creation and listing, folder lists from environment
// variables, drive queries, and the launcher's file searches.
#ifndef FILEUTILSUNIT_H
#define FILEUTILSUNIT_H

#include <cstdint>

#include "doscalls.h"
#include "rtl.h"

enum TDriveKind { dtNone = 0, dtFloppy = 1, dtHard = 2, dtCD = 3, dtNetwork = 4, dtRemovable = 5 };

// Path strings.
// '' gives "\"; a path ending in "\" stays; any other gets one "\" appended.
rtl::ShortString AddDirectorySeparator(const rtl::ShortString& Path);
// '' stays ''; otherwise AddDirectorySeparator.
rtl::ShortString AddDirectorySeparatorUnlessEmpty(const rtl::ShortString& Path);
// Trailing "\" removed; a path of 0 or 1 characters stays ("\" stays "\").
rtl::ShortString StripTrailingSeparator(const rtl::ShortString& Path);

// Folders and files.
// List := the non-empty ";"-separated folders of the variable (empty when unset).
void SplitPathVariable(const rtl::ShortString& VariableName, rtl::TStringList& List);
// ListFilesInFolder with full paths for every folder of the variable.
void ListFilesOnPathVariable(const rtl::ShortString& VariableName, const rtl::ShortString& Filter,
                             rtl::TStringList& Files);
// Appends the files (not folders; hidden and system ones included) of Folder
// that match one of the ";"-separated masks of Filter, in the platform's
// order, as full paths or bare names. A file matching two masks comes twice.
void ListFilesInFolder(const rtl::ShortString& Folder, const rtl::ShortString& Filter,
                       bool FullPaths, rtl::TStringList& Files);
// Creates every missing folder along Path ("\" and "/" separate) and returns
// the path built, without a trailing "\". A leading "\" (root of the current
// drive) and a leading "\\server\share" are kept. Raises rtl::EInOutError
// with the platform's code when a folder cannot be created.
rtl::ShortString CreateFolderPath(const rtl::ShortString& Path);
// The folder (or drive, "X:") exists; an empty path counts as existing.
bool FolderExists(const rtl::ShortString& Path);
bool IsFileReadOnly(const rtl::ShortString& Path);

// Drives: numbers 1..26 stand for A..Z.
int DriveLetterToNumber(char Letter);  // 0 for a character that is no letter
char DriveNumberToLetter(int Number);
char QueryBootDriveLetter();
// The volume label in lower case ('' without one). Raises rtl::EInOutError
// "Cannot read drive X:" with the platform's code when it cannot be read.
rtl::ShortString QueryVolumeLabel(char DriveLetter);
// The label held by a volume record: at most its length byte's count of
// characters, never more than the 12 the label field holds, up to a NUL.
rtl::ShortString VolumeLabelOf(const FSINFO& Info);
bool IsFloppyDriveNumber(int Number);
// Count and first drive (1 = A) of the CD-ROM drives; 0 and 0 without a driver.
void QueryCDROMDrives(int& Count, int& FirstDrive);
TDriveKind QueryLocalDriveKind(int Number);
// Number must lie in 1..26 (an rtl::EAssertionFailed otherwise).
TDriveKind QueryDriveKind(int Number);
// Server and share of a redirected drive; '' when it is none or cannot be told.
rtl::ShortString QueryNetworkDrivePath(int Number);
// The remote name in a 45-byte use-information answer ('' when the name is
// missing or does not lie inside the buffer).
rtl::ShortString RemoteNameOfUseInfo(const BYTE* Buffer, ULONG BufferLength);

// The launcher's searches.
// Looks in the current folder, then along the folders of the variable.
bool SearchPath(const rtl::ShortString& aPathEnvVar, const rtl::ShortString& aFilename,
                rtl::ShortString& aResultFilename);
// The current folder (unless the caller has looked there already), along
// HELP, then BOOKSHELF, then (when asked) in the program's own folder; each
// folder once for the name.
bool SearchHelpPaths(const rtl::ShortString& aFilename, rtl::ShortString& aResultFilename,
                     bool anIncludeAppDir, bool aCurrentFolderFirst = true);
// stem_major_minor.hlp, stem_major.hlp, stem.hlp; language "EN_US" when empty.
rtl::ShortString FindDefaultLanguageHelpFile(const rtl::ShortString& anApplicationName,
                                             const rtl::ShortString& aLanguage);

#endif

// DosGetMessage over the layer's own message table: the texts of the
// platform's message file OSO001.MSG for the error numbers this system can
// produce, each ending in CR LF, with inserts %1..%9 filled from the table
// the caller gives.
#include <cstring>
#include <string>

#include "doscalls.h"
#include "dosinternal.h"

namespace {

// Pairs one error number with its message text; no text in the table holds CR LF, since
// DosGetMessage appends it to every message it builds.
struct Message {
  // Compared for equality with the caller's msgnumber, so it holds the same APIRET value that a
  // failing call returns.
  ULONG number;
  const char* text;
};

// Searched front to back by Lookup with no end entry: the range loop uses the array's own size. If
// a number were listed twice, the first entry would win.
const Message kOso001[] = {
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file: too many files are open."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is not valid."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory available to process this command."},
    {ERROR_BAD_FORMAT, "The format of the file is not valid."},
    {ERROR_INVALID_ACCESS, "The access code is not valid."},
    {ERROR_INVALID_DATA, "The data is not valid."},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified."},
    {ERROR_CURRENT_DIRECTORY, "The current folder cannot be removed."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_NOT_READY, "The drive is not ready."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION, "A part of the file is locked by another process."},
    {ERROR_HANDLE_EOF, "The end of the file has been reached."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_FILE_EXISTS, "The file already exists."},
    {ERROR_CANNOT_MAKE, "The folder or file cannot be created."},
    {ERROR_INVALID_PARAMETER, "The parameter is not correct."},
    {ERROR_INTERRUPT, "The system call was interrupted."},
    {ERROR_TOO_MANY_SEMAPHORES, "The system cannot create another semaphore."},
    {ERROR_SEM_OWNER_DIED, "The previous owner of the semaphore ended without releasing it."},
    {ERROR_OPEN_FAILED, "The system cannot open the file or device specified."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long for the buffer given."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The file name, folder name or volume label syntax is not correct."},
    {ERROR_INVALID_LEVEL, "The information level is not correct."},
    {ERROR_MOD_NOT_FOUND, "The specified module cannot be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure cannot be found."},
    {ERROR_NEGATIVE_SEEK, "The file pointer cannot be moved before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The folder is not empty."},
    {ERROR_INVALID_ORDINAL, "The ordinal is not valid for this module."},
    {ERROR_ALREADY_EXISTS, "The named object already exists."},
    {ERROR_SEM_NOT_FOUND, "The named semaphore does not exist."},
    {ERROR_INVALID_MODULETYPE, "The module is not of a type that can be loaded here."},
    {ERROR_INVALID_EXE_SIGNATURE, "The program cannot run on this system."},
    {ERROR_BAD_EXE_FORMAT, "The file is not a valid program or module."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment setting %1."},
    {ERROR_FILENAME_EXCED_RANGE, "The file name or path is too long."},
    {ERROR_DUPLICATE_NAME, "A semaphore of this name already exists."},
    {ERROR_NOT_OWNER, "The caller does not own the semaphore."},
    {ERROR_TOO_MANY_OPENS, "The semaphore has been opened too many times."},
    {ERROR_INIT_ROUTINE_FAILED, "The start routine of the module failed."},
    {ERROR_SEM_BUSY, "The semaphore is in use."},
    {ERROR_DOSSUB_SHRINK, "The suballocated memory cannot be made smaller."},
    {ERROR_DOSSUB_NOMEM, "There is not enough space left in the suballocated memory."},
    {ERROR_DOSSUB_OVERLAP, "The memory block overlaps a block that is already free."},
    {ERROR_DOSSUB_BADSIZE, "The size given for the suballocated block is not valid."},
    {ERROR_DOSSUB_BADFLAG, "The suballocation flags are not valid."},
    {ERROR_DOSSUB_BADSELECTOR, "The suballocated memory address is not valid."},
    {ERROR_MR_MSG_TOO_LONG, "The message is too long for the buffer given."},
    {ERROR_MR_MID_NOT_FOUND, "The message number %1 cannot be found in the message file %2."},
    {ERROR_MR_UN_ACC_MSGF, "The message file %1 cannot be read."},
    {ERROR_INVALID_ADDRESS, "The address is not valid."},
    {ERROR_TIMEOUT, "The time-out period has expired."},
    {ERROR_RESOURCE_NOT_FOUND, "The resource cannot be found in the module."},
};

// Returns the table's text for the number, or nullptr, which DosGetMessage reports as
// ERROR_MR_MID_NOT_FOUND.
const char* Lookup(ULONG number) {
  for (const auto& m : kOso001)
    if (m.number == number) return m.text;
  return nullptr;
}

// "OSO001.MSG", with or without a folder, in any case.
bool IsSystemFile(const char* file) {
  // A null file name is not the system file, so the caller gets ERROR_MR_UN_ACC_MSGF, not
  // ERROR_INVALID_PARAMETER.
  if (!file) return false;
  std::string f = file;
  // Keeps only what follows the last backslash, slash or colon: "C:\OS2\SYSTEM\OSO001.MSG" becomes
  // "OSO001.MSG". A name ending in a separator leaves an empty string, which cannot match.
  size_t b = f.find_last_of("\\/:");
  if (b != std::string::npos) f = f.substr(b + 1);
  return os2layer::dos::SameText(f, "OSO001.MSG");
}

}  // namespace

// Checks run in this order: arguments, then the file, then the number. A wrong file therefore
// hides an unknown number. The message is built whole in a string and only then copied out.
APIRET APIENTRY DosGetMessage(PCHAR* pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf,
                              ULONG msgnumber, PCSZ pszFile, PULONG pcbMsg) {
  // At most nine inserts, since only %1 to %9 exist. pTable may be null only when cTable is zero;
  // otherwise the insert loop would dereference it.
  if (!pBuf || !pcbMsg || cTable > 9 || (cTable && !pTable)) return ERROR_INVALID_PARAMETER;
  if (!IsSystemFile(pszFile)) return ERROR_MR_UN_ACC_MSGF;
  const char* text = Lookup(msgnumber);
  if (!text) return ERROR_MR_MID_NOT_FOUND;
  std::string out;
  for (const char* p = text; *p; ++p) {
    // Only a '%' followed by a digit from 1 to 9 is an insert. "%0", "%%" and a '%' at the end are
    // copied as they stand. Reading p[1] stays inside the text because a final '%' is followed by
    // its terminator.
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      // The digit selects an entry counted from zero: %1 gives pTable[0] and %2 gives pTable[1].
      ULONG i = static_cast<ULONG>(p[1] - '1');
      // An insert the caller did not give is left out.
      if (i < cTable && pTable[i]) out += pTable[i];
      // Steps past the digit, so that it is not copied after the insert.
      ++p;
    } else {
      out += *p;
    }
  }
  // CR LF counts toward the length, so it can be cut off by a small buffer like any other
  // character.
  out += "\r\n";
  // Copies at most cbBuf bytes and adds no terminating zero. For example, "Access is denied." has
  // 17 characters, which makes 19 with CR LF; with cbBuf 10, the first 10 bytes are copied and
  // *pcbMsg is 10.
  ULONG n = static_cast<ULONG>(out.size() < cbBuf ? out.size() : cbBuf);
  std::memcpy(pBuf, out.data(), n);
  *pcbMsg = n;
  // Even on ERROR_MR_MSG_TOO_LONG, the truncated text is in pBuf and its length is in *pcbMsg.
  return n < out.size() ? ERROR_MR_MSG_TOO_LONG : NO_ERROR;
}

// LABELFIX.DLL itself: the exported RenameModule over a file opened through
// the control program (callers pass platform paths), and the export table.
#include <cstdio>

#include "LABELFIX.h"
#include "doscalls.h"
#include "os2module.h"

namespace {

class TDosModuleFile : public TModuleFile {
 public:
  ~TDosModuleFile() override { Close(); }

  bool Open(PCSZ path) override {
    ULONG action = 0;
    // Nobody else may write while names are being read and replaced.
    APIRET rc = DosOpen(path, &file_, &action, 0, FILE_NORMAL,
                        OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE | OPEN_FLAGS_NOINHERIT, nullptr);
    open_ = rc == NO_ERROR;
    return open_;
  }
  bool Seek(ULONG pos) override {
    // The file pointer is a signed 32-bit offset from the start.
    if (pos > 0x7FFFFFFFu) return false;
    ULONG actual = 0;
    return DosSetFilePtr(file_, LONG(pos), FILE_BEGIN, &actual) == NO_ERROR && actual == pos;
  }
  bool Read(void* buf, ULONG cb) override {
    ULONG actual = 0;
    return DosRead(file_, buf, cb, &actual) == NO_ERROR && actual == cb;
  }
  bool Write(const void* buf, ULONG cb) override {
    ULONG actual = 0;
    return DosWrite(file_, buf, cb, &actual) == NO_ERROR && actual == cb;
  }
  void Close() override {
    if (open_) DosClose(file_);
    open_ = false;
  }

 private:
  HFILE file_ = NULLHANDLE;
  bool open_ = false;
};

}  // namespace

OS2_EXTERN_C OS2_API ULONG APIENTRY RenameModule(PCSZ pszFileName, ULONG ulMode, PCSZ pszOldName,
                                                 PCSZ pszNewName) {
  TDosModuleFile file;
  return RenameModuleIn(file, pszFileName, ulMode, pszOldName, pszNewName, stdout);
}

OS2_MODULE_EXPORTS = {
    {1, "RenameModule", reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&RenameModule)), nullptr},
    {0, nullptr, nullptr, nullptr},
};

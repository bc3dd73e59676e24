/* LABELFIX: lists and changes, in place, the module name and the imported
 * module names of an LX executable (a program or a library). Names are only
 * replaced by names of the same length: the file's tables keep their size. */
#ifndef LABELFIX_H
#define LABELFIX_H

#include <stdio.h>

#include "os2def.h"

/* Rename modes: only the low 8 bits of the mode argument count. Any other
 * mode opens and checks the file, prints nothing and returns RenameDone. */
enum TRenameMode {
  ChangeModuleName = 0,  /* the module's own name, when it is the old name */
  ChangeImportNames = 1, /* every imported module name that is the old name */
  ListNames = 2          /* print the module name and the imports */
};

/* Rename results. */
enum TRenameResult {
  RenameDone = 0,
  RenameBadName = 1,        /* a name is empty, or both are equal ignoring case */
  RenameLengthMismatch = 2, /* the new name's length differs from the old one's */
  RenameOpenFailed = 3,
  RenameReadFailed = 4, /* read or seek failed, not LX, bad module name length */
  RenameNotOS2Module = 5,
  RenameNameMismatch = 6, /* mode 0: the module is not called the old name */
  RenameWriteFailed = 7
};

OS2_BEGIN_DECLS

/* Export ordinal 1. Prints progress and errors, one line each, on the
 * caller's standard output (flushed before it returns). */
OS2_API ULONG APIENTRY RenameModule(PCSZ pszFileName, ULONG ulMode, PCSZ pszOldName,
                                    PCSZ pszNewName);

OS2_END_DECLS

#ifdef __cplusplus

/* The file RenameModule works on. The library opens it through the control
 * program; tests and the fuzz target put a buffer in its place. */
class TModuleFile {
 public:
  virtual ~TModuleFile() = default;
  virtual bool Open(PCSZ path) = 0; /* for reading and writing, never created */
  virtual bool Seek(ULONG pos) = 0; /* from the start of the file */
  /* Each is a failure unless all cb bytes were transferred. */
  virtual bool Read(void* buf, ULONG cb) = 0;
  virtual bool Write(const void* buf, ULONG cb) = 0;
  virtual void Close() = 0;
};

/* RenameModule over any file, printing to out. */
ULONG RenameModuleIn(TModuleFile& file, PCSZ pszFileName, ULONG ulMode, PCSZ pszOldName,
                     PCSZ pszNewName, FILE* out);

#endif

#endif

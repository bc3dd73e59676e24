// What the launch road needs besides the command line: the shared text heap,
// the global file list reader, help-file lookup with environment variables,
// posting text blocks, and the choice of a running viewer window.
#ifndef STARTUPUNIT_H
#define STARTUPUNIT_H

#include "CmdLineParameterUnit.h"
#include "GlobalFilelistUnit.h"
#include "SharedMemoryUnit.h"
#include "os2def.h"
#include "rtl.h"

// The shared text heap, opened once per run and never freed by the launcher.
extern TSuballocatedSharedMemory* SharedMemory;
// Reader of the global file list; created and destroyed by the main program.
extern TGlobalFilelist* GlobalFilelist;

// Appends each item, unquoted, to ExpandedItems, or in its place the
// "+"-separated help files of the environment variable so named.
void TranslateIPFEnvironmentVars(const rtl::TStringList& Items, rtl::TStringList& ExpandedItems);

// Splits a "+"-joined help file list (cut to 255 characters) and expands
// its environment variables into Filenames, in order.
void ExpandHelpFileList(const rtl::ShortString& aFileList, rtl::TStringList& Filenames);

// The full path of the help file meant by FileName ('' when none is found):
// a name without any "." is tried with ".inf" before ".hlp"; a bare name in
// the current folder first, then along HELP and BOOKSHELF.
rtl::ShortString FindHelpFile(const rtl::ShortString& FileName);

TSuballocatedSharedMemory* AccessSharedMemory();

// Posts s (cut to 255 characters) in a new text block of the shared text
// heap; the receiver owns the block. A block whose post failed is freed
// again, since no one else ever would.
void PostPelloraTextMessage(HWND Window, ULONG MessageType, const rtl::ShortString& s);

// The window of the one running viewer that shows every named help file that
// can be found; 0 when there is none (no file named, none found, one found
// file open nowhere or in a viewer window that no longer exists, or the files
// spread over several viewers).
HWND FindExistingWindow(TCmdLineParameters& aCmdLineParameters);

#endif

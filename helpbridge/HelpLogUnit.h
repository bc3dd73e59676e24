// The bridge's log file helpmgr.log in the folder named by HELPMGR_LOG_DIR:
// one line per entry point, message and decision, appended by one
// open-write-close so that several processes can share the file.
#ifndef HELPLOGUNIT_H
#define HELPLOGUNIT_H

#include "os2def.h"

// Appends one formatted line (and a line end) when logging is on. The folder
// is read once, at the first call of the process.
void WriteLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The line of fifty "-" that opens every entry point's lines.
void LogSeparator();
// The bytes as two hex digits and a blank each, 16 to a line.
void LogHexDump(const void* address, ULONG count);
// A text for a "%s" field: a null text counts as empty.
inline const char* LogText(const char* s) { return s ? s : ""; }
// Addresses in "%8lx" fields.
inline unsigned long LogAddr(const void* p) { return (unsigned long)(uintptr_t)p; }

#endif

/* Inside the layer only: what the shell offers the layer's other modules
 * (the desktop keeps its objects the way the profile is kept, and starts
 * programs through the same program start). */
#ifndef SHAPILAYER_H
#define SHAPILAYER_H

#include <functional>
#include <map>
#include <string>

#include "os2def.h"
#include "pmshapi.h"

namespace pmshapilayer {

/* A file of the running system that several processes update. It is only
 * ever replaced by a rename, so a reader needs no lock: it sees the old
 * file or the new one, whole. */

/* Reads the whole file at a host path. False with missing=true when there
 * is no file, false with missing=false when it cannot be read. */
OS2_API bool ReadWholeFile(const std::string& host, std::string& bytes, bool& missing);

/* Updates the file under its lock (a lock file in run/ named after the
 * path, so every process of the running system takes the same one):
 * `update` gets the current bytes (empty and missing=true when there is no
 * file) and answers whether to write what it left in them. The new bytes go
 * to a temporary file in the same folder, which is flushed and renamed over
 * the file; on any failure the old file stays as it was. False when the
 * lock, the temporary file or the rename failed, when the file is read-only,
 * or when `update` answered false. */
OS2_API bool UpdateFile(const std::string& host,
                        const std::function<bool(std::string& bytes, bool missing)>& update);

/* The bytes of a profile file holding these applications and their keys
 * (each application with at least one key), for laying out a running
 * system. */
OS2_API std::string ProfileBytes(const std::map<std::string, std::map<std::string, std::string>>& apps);

/* The one program start behind WinStartApp and DosStartSession: `call`
 * names the trace line; on failure 0 with the reason in `error` (the
 * caller decides how to report it). */
OS2_API HAPP StartProgram(const char* call, HWND hwndNotify, PPROGDETAILS pDetails, PCSZ pszParams,
                          ULONG fbOptions, ERRORID& error);

}  // namespace pmshapilayer

#endif

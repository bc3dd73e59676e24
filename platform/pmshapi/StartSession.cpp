// DosStartSession: an independent program, started through the shell's one
// program start and not waited for.
#include "pmshapi.h"
#include "shapilayer.h"

// Checks the start data, copies its title, program name and environment into program details, and
// hands them to the shared program start with no notify window; on success the session number and
// the process number are both the started process's id.
APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
  // Related, FgBg and InheritOpt are only range-checked here and change nothing in how the program
  // starts.
  if (!psd || !psd->Length || psd->Related > SSF_RELATED_CHILD || psd->FgBg > SSF_FGBG_BACK ||
      psd->InheritOpt > SSF_INHERTOPT_PARENT)
    return ERROR_INVALID_PARAMETER;
  PROGDETAILS d{};
  d.Length = sizeof d;
  d.progt.progc = PROG_DEFAULT;
  d.pszTitle = psd->PgmTitle;
  d.pszExecutable = psd->PgmName;
  d.pszEnvironment = reinterpret_cast<PSZ>(psd->Environment);
  ERRORID error = 0;
  const char* args = psd->PgmInputs ? reinterpret_cast<const char*>(psd->PgmInputs) : "";
  // Options 0: PgmInputs are the arguments, never the details' parameters.
  HAPP happ = pmshapilayer::StartProgram("DosStartSession", 0, &d, args, 0, error);
  if (!happ) {
    // Only a format that cannot run here becomes a bad-format error; any other failure reads as
    // file not found.
    if (error == PMERR_INVALID_PROGRAM) return ERROR_BAD_EXE_FORMAT;
    return ERROR_FILE_NOT_FOUND;
  }
  if (pidSession) *pidSession = happ;
  if (ppid) *ppid = happ;
  return NO_ERROR;
}

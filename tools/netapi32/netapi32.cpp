// Net32UseGetInfo at level 0 for a drive letter: the remote name of a drive
// that the running system attaches as a remote drive (its file-system data,
// as the drive table gives it).
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

#include "doscalls.h"
#include "netapi32.h"
#include "os2module.h"

namespace {

// The remote name of a network drive ("" when it is none). Asking the
// platform keeps the table's own reading (quotes, case) in one place.
std::string RemoteOfDrive(char letter) {
  const char name[3] = {letter, ':', '\0'};
  alignas(FSQBUFFER2) BYTE buffer[1024];
  ULONG length = sizeof buffer;
  if (DosQueryFSAttach(name, 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buffer), &length) !=
      NO_ERROR)
    return "";
  FSQBUFFER2 head{};
  std::memcpy(&head, buffer, offsetof(FSQBUFFER2, szName));
  if (head.iType != FSAT_REMOTEDRV || head.cbFSAData == 0) return "";
  // Name, NUL, file-system driver name, NUL, then the data with its NUL.
  const size_t data = offsetof(FSQBUFFER2, szName) + head.cbName + 1 + head.cbFSDName + 1;
  if (data >= length) return "";
  const char* text = reinterpret_cast<const char*>(buffer + data);
  return std::string(text, strnlen(text, length - data));
}

}  // namespace

extern "C" {

OS2_API ULONG Net32UseGetInfo(PCSZ pszServer, PCSZ pszUseName, ULONG ulLevel, PBYTE pbBuffer,
                              ULONG ulBuflen, PULONG pulTotalAvail) {
  if (ulLevel != 0) return 124;  // invalid level
  if (pszUseName == nullptr || pbBuffer == nullptr) return 87;  // invalid parameter
  std::string use = pszUseName;
  if (use.size() != 2 || use[1] != ':' || !std::isalpha(static_cast<unsigned char>(use[0])))
    return NERR_UseNotFound;
  std::string remote = RemoteOfDrive(static_cast<char>(std::toupper(static_cast<unsigned char>(use[0]))));
  if (remote.empty()) return NERR_UseNotFound;

  const ULONG needed = static_cast<ULONG>(sizeof(USE_INFO_0) + remote.size() + 1);
  if (pulTotalAvail != nullptr) *pulTotalAvail = needed;
  if (ulBuflen < needed) return NERR_BufTooSmall;
  USE_INFO_0 info;
  std::memset(&info, 0, sizeof info);
  info.ui0_local[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(use[0])));
  info.ui0_local[1] = ':';
  info.ui0_remote = sizeof(USE_INFO_0);  // the name follows the record
  std::memcpy(pbBuffer, &info, sizeof info);
  std::memcpy(pbBuffer + sizeof info, remote.c_str(), remote.size() + 1);
  return NERR_Success;
}

OS2_MODULE_EXPORTS = {
    {NET32_USEGETINFO_ORDINAL, "NET32USEGETINFO",
     reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&Net32UseGetInfo)), nullptr},
    {0, nullptr, nullptr, nullptr},
};

}  // extern "C"

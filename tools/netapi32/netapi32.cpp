// Net32UseGetInfo at level 0 for a drive letter: the remote name of a drive
// that the running system's drive table (OS2_ROOT/drives.ini, lines
// "<letter> network remote=\\SERVER\SHARE ...") lists as a network drive.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "netapi32.h"
#include "os2module.h"

namespace {

// The remote name of a network drive of the table ("" when it is none).
std::string RemoteOfDrive(char letter) {
  const char* root = std::getenv("OS2_ROOT");
  if (root == nullptr) return "";
  std::ifstream table(std::string(root) + "/drives.ini");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream words(line);
    std::string drive, kind, field, remote;
    if (!(words >> drive >> kind)) continue;
    if (drive.empty() || std::toupper(static_cast<unsigned char>(drive[0])) != letter) continue;
    if (drive.size() > 2 || (drive.size() == 2 && drive[1] != ':')) continue;
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (kind != "network") return "";
    while (words >> field)
      if (field.compare(0, 7, "remote=") == 0) remote = field.substr(7);
    return remote;
  }
  return "";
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

/* The LAN requester library NETAPI32, loaded by name with DosLoadModule: the
 * use information of a redirected drive (Net32UseGetInfo, ordinal 129). */
#ifndef NETAPI32_H
#define NETAPI32_H

#include "os2def.h"

OS2_BEGIN_DECLS

#define NET32_USEGETINFO_ORDINAL 129

#define NERR_Success 0
#define NERR_BufTooSmall 2123
#define NERR_UseNotFound 2250

#pragma pack(push, 1)
/* Level 0 use information. On this host ui0_remote cannot hold an address:
 * it holds the offset of the NUL-terminated remote name from the start of
 * the answer buffer (0: no name). The library stores the name in the
 * buffer behind the record. */
typedef struct _use_info_0 {
  CHAR ui0_local[9];
  BYTE ui0_pad_1;
  ULONG ui0_remote;
} USE_INFO_0, *PUSE_INFO_0;
#pragma pack(pop)

/* Result: 0 or a NERR_ code (the low 16 bits count). */
typedef ULONG (*PFNNET32USEGETINFO)(PCSZ pszServer, PCSZ pszUseName, ULONG ulLevel,
                                    PBYTE pbBuffer, ULONG ulBuflen, PULONG pulTotalAvail);

OS2_END_DECLS

#endif

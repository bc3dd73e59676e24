/* The control program (DOSCALLS): memory, named shared memory and
 * suballocation, mutexes, files, paths and drives, environment, processes,
 * modules and resources, messages, device queries. */
#ifndef DOSCALLS_H
#define DOSCALLS_H

#include "os2def.h"

OS2_BEGIN_DECLS

/* ---- Memory ------------------------------------------------------------ */
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_GUARD 0x0008
#define PAG_COMMIT 0x0010
#define PAG_SHARED 0x2000
#define PAG_FREE 0x4000
#define PAG_BASE 0x10000
#define OBJ_TILE 0x0040
#define OBJ_GETTABLE 0x0100
#define OBJ_GIVEABLE 0x0200
#define fPERM (PAG_READ | PAG_WRITE | PAG_EXECUTE)

#define DOSSUB_INIT 0x01
#define DOSSUB_GROW 0x02
#define DOSSUB_SPARSE_OBJ 0x04
#define DOSSUB_SERIALIZE 0x08

/* Private memory; OBJ_TILE places it in the tiled area so that it has a
 * 16:16 address (DosFlatToSel). */
OS2_API APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
/* Named blocks "\SHAREMEM\name", mapped at one address in every process. */
OS2_API APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);
OS2_API APIRET APIENTRY DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag);
OS2_API APIRET APIENTRY DosFreeMem(PVOID pb);
/* Size from pb to the end of its memory object (whole pages) and its flags
 * (PAG_COMMIT, access, PAG_SHARED, PAG_BASE when pb is the object's start). */
OS2_API APIRET APIENTRY DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag);

OS2_API APIRET APIENTRY DosSubSetMem(PVOID pbBase, ULONG flag, ULONG cb);
OS2_API APIRET APIENTRY DosSubAllocMem(PVOID pbBase, PPVOID ppb, ULONG cb);
OS2_API APIRET APIENTRY DosSubFreeMem(PVOID pbBase, PVOID pb, ULONG cb);
OS2_API APIRET APIENTRY DosSubUnsetMem(PVOID pbBase);

/* 16:16 addresses over the tiled area: flat = base + (sel >> 3) * 65536 + off.
 * A null address stays null. */
OS2_API PVOID APIENTRY DosSelToFlat(ULONG ul1616);
OS2_API ULONG APIENTRY DosFlatToSel(PVOID pFlat);

/* ---- Semaphores ---------------------------------------------------------- */
#define SEM_INDEFINITE_WAIT ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN 0
#define DC_SEM_SHARED 0x01

/* Named mutexes "\SEM32\name": 187 when missing, 285 when a create loses a
 * race; ownership per thread and recursive; an owner that died passes the
 * mutex on (the next request returns ERROR_SEM_OWNER_DIED and owns it). */
OS2_API APIRET APIENTRY DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL32 fState);
OS2_API APIRET APIENTRY DosOpenMutexSem(PCSZ pszName, PHMTX phmtx);
OS2_API APIRET APIENTRY DosCloseMutexSem(HMTX hmtx);
OS2_API APIRET APIENTRY DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
OS2_API APIRET APIENTRY DosReleaseMutexSem(HMTX hmtx);

OS2_API APIRET APIENTRY DosSleep(ULONG msec);

/* ---- Files and folders ------------------------------------------------- */
#define CCHMAXPATH 260
#define CCHMAXPATHCOMP 256

#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020
#define MUST_HAVE_READONLY (FILE_READONLY << 8)
#define MUST_HAVE_HIDDEN (FILE_HIDDEN << 8)
#define MUST_HAVE_SYSTEM (FILE_SYSTEM << 8)
#define MUST_HAVE_DIRECTORY (FILE_DIRECTORY << 8)
#define MUST_HAVE_ARCHIVED (FILE_ARCHIVED << 8)

/* DosOpen open flags */
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
/* DosOpen open modes */
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_DASD 0x8000
/* actions reported */
#define FILE_EXISTED 1
#define FILE_CREATED 2
#define FILE_TRUNCATED 3

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define HDIR_SYSTEM ((HDIR)1)
#define HDIR_CREATE ((HDIR)-1)

#define FIL_STANDARD 1
#define FIL_QUERYEASIZE 2
#define FIL_QUERYFULLNAME 5
/* The layer's own level for DosQueryPathInfo: the identity of the file or
 * folder a path names (FILEID). Two paths name one file or folder exactly
 * when their identities are equal, whatever their spelling ("C:\OS2\.",
 * "\OS2", another drive letter on the same folder, a link to it); DosCopy
 * refuses a copy onto the file itself by the same test. A path that names
 * nothing answers ERROR_FILE_NOT_FOUND. */
#define FIL_QUERYFILEID 0x7F01

#define DCPY_EXISTING 0x0001
#define DCPY_APPEND 0x0002
#define DCPY_FAILEAS 0x0004

typedef struct _FDATE {
  USHORT day : 5;
  USHORT month : 4;
  USHORT year : 7; /* since 1980 */
} FDATE, *PFDATE;

typedef struct _FTIME {
  USHORT twosecs : 5;
  USHORT minutes : 6;
  USHORT hours : 5;
} FTIME, *PFTIME;

typedef struct _FILEFINDBUF3 {
  ULONG oNextEntryOffset;
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;
  ULONG cbFileAlloc;
  ULONG attrFile;
  UCHAR cchName;
  CHAR achName[CCHMAXPATHCOMP];
} FILEFINDBUF3, *PFILEFINDBUF3;

typedef struct _FILESTATUS3 {
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;
  ULONG cbFileAlloc;
  ULONG attrFile;
} FILESTATUS3, *PFILESTATUS3;

/* Opaque: compared whole, never read field by field. */
typedef struct _FILEID {
  ULONG aulId[4];
} FILEID, *PFILEID;

typedef struct _EAOP2 EAOP2, *PEAOP2; /* extended attributes are not kept */

/* Sharing: a file opened with a deny mode, and every module a process of the
 * system has loaded, is in use: opening it for writing fails with
 * ERROR_SHARING_VIOLATION (32). Read-only is the host owner-write bit;
 * deleting or replacing a read-only file fails with ERROR_ACCESS_DENIED. */
OS2_API APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile,
                                ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode,
                                PEAOP2 peaop2);
OS2_API APIRET APIENTRY DosClose(HFILE hFile);
OS2_API APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
OS2_API APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite,
                                 PULONG pcbActual);
OS2_API APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
OS2_API APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo,
                                         ULONG cbInfoBuf);
OS2_API APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf,
                                         ULONG cbInfoBuf);
OS2_API APIRET APIENTRY DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf,
                                       ULONG cbInfoBuf, ULONG flOptions);
/* Never leaves a half-written target; copying a file onto itself is refused. */
OS2_API APIRET APIENTRY DosCopy(PCSZ pszOld, PCSZ pszNew, ULONG ulOptions);
OS2_API APIRET APIENTRY DosMove(PCSZ pszOld, PCSZ pszNew);
OS2_API APIRET APIENTRY DosDelete(PCSZ pszFile);
OS2_API APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2);
OS2_API APIRET APIENTRY DosDeleteDir(PCSZ pszDir);
OS2_API APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute,
                                     PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames,
                                     ULONG ulInfoLevel);
OS2_API APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf,
                                    PULONG pcFilenames);
OS2_API APIRET APIENTRY DosFindClose(HDIR hDir);
/* Releases a module in use so that its file can be replaced; copies
 * pszNew over pszOld (keeping pszBackup of the old one) when they are given. */
OS2_API APIRET APIENTRY DosReplaceModule(PCSZ pszOldModule, PCSZ pszNewModule,
                                         PCSZ pszBackupModule);

OS2_API APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
OS2_API APIRET APIENTRY DosSetDefaultDisk(ULONG disknum);
OS2_API APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);
OS2_API APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir);

/* ---- Environment and search --------------------------------------------- */
#define SEARCH_PATH 0x0000
#define SEARCH_CUR_DIRECTORY 0x0001
#define SEARCH_ENVIRONMENT 0x0002
#define SEARCH_IGNORENETERRS 0x0004

OS2_API APIRET APIENTRY DosScanEnv(PCSZ pszName, PCSZ* ppszValue);
OS2_API APIRET APIENTRY DosSearchPath(ULONG flag, PCSZ pszPathOrName, PCSZ pszFilename,
                                      PBYTE pBuf, ULONG cbBuf);

/* ---- Processes ---------------------------------------------------------- */
typedef struct _PIB {
  ULONG pib_ulpid;
  ULONG pib_ulppid;
  HMODULE pib_hmte;   /* the program's own module */
  PCHAR pib_pchcmd;   /* program name, NUL, argument string, NUL, NUL */
  PCHAR pib_pchenv;
  ULONG pib_flstatus;
  ULONG pib_ultype;
} PIB, *PPIB;

typedef struct _TIB2 {
  ULONG tib2_ultid;
  ULONG tib2_ulpri;
  ULONG tib2_version;
  USHORT tib2_usMCCount;
  USHORT tib2_fMCForceFlag;
} TIB2, *PTIB2;

typedef struct _TIB {
  PVOID tib_pexchain;
  PVOID tib_pstack;
  PVOID tib_pstacklimit;
  PTIB2 tib_ptib2;
  ULONG tib_version;
  ULONG tib_ordinal;
} TIB, *PTIB;

#define EXIT_THREAD 0
#define EXIT_PROCESS 1

OS2_API APIRET APIENTRY DosGetInfoBlocks(PTIB* pptib, PPIB* pppib);
OS2_API VOID APIENTRY DosExit(ULONG action, ULONG result);

/* ---- Modules and resources ------------------------------------------------- */
#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_MENU 3
#define RT_DIALOG 4
#define RT_STRING 5
#define RT_HELPTABLE 18
#define RT_HELPSUBTABLE 19

/* Finds NAME.DLL (or the path given) along LIBPATH, ignoring case. */
OS2_API APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname,
                                      PHMODULE phmod);
OS2_API APIRET APIENTRY DosFreeModule(HMODULE hmod);
/* By ordinal when pszName is null, else by name; forwarders are followed. */
OS2_API APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn);
OS2_API APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch);
OS2_API APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod);
/* Module handle 0 is the program itself. */
OS2_API APIRET APIENTRY DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb);
OS2_API APIRET APIENTRY DosQueryResourceSize(HMODULE hmod, ULONG idt, ULONG idn, PULONG pulsize);
OS2_API APIRET APIENTRY DosFreeResource(PVOID pb);

/* ---- System information and devices ------------------------------------- */
#define QSV_MAX_PATH_LENGTH 1
#define QSV_BOOT_DRIVE 5
#define QSV_VERSION_MAJOR 11
#define QSV_VERSION_MINOR 12

OS2_API APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

#define DEVINFO_PRINTER 0
#define DEVINFO_RS232 1
#define DEVINFO_FLOPPY 2
#define DEVINFO_COPROCESSOR 3
OS2_API APIRET APIENTRY DosDevConfig(PVOID pdevinfo, ULONG item);

#define FSIL_ALLOC 1
#define FSIL_VOLSER 2
#pragma pack(push, 1)
typedef struct _VOLUMELABEL {
  BYTE cch;
  CHAR szVolLabel[12];
} VOLUMELABEL;
typedef struct _FSINFO {
  ULONG ulVSN; /* volume serial: creation date and time */
  VOLUMELABEL vol;
} FSINFO, *PFSINFO; /* 17 bytes */

#define FSAIL_QUERYNAME 1
#define FSAIL_DEVNUMBER 2
#define FSAIL_DRVNUMBER 3
#define FSAT_CHARDEV 1
#define FSAT_PSEUDODEV 2
#define FSAT_LOCALDRV 3
#define FSAT_REMOTEDRV 4
typedef struct _FSQBUFFER2 {
  USHORT iType;
  USHORT cbName;
  USHORT cbFSDName;
  USHORT cbFSAData;
  UCHAR szName[1]; /* name, NUL, file-system driver name, NUL, data */
  UCHAR szFSDName[1];
  UCHAR rgFSAData[1];
} FSQBUFFER2, *PFSQBUFFER2;
#pragma pack(pop)

OS2_API APIRET APIENTRY DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf);
OS2_API APIRET APIENTRY DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel,
                                         PFSQBUFFER2 pfsqb, PULONG pcbBuffLength);

/* Device controls: category 8 function 0x63 (device parameters of a disk,
 * 36-byte answer, attribute word at offset 34) on handle (HFILE)-1, and
 * category 0x82 function 0x60 (CD-ROM drive letters) on a "CD-ROM1$" handle. */
#define IOCTL_DISK 0x0008
#define DSK_GETDEVICEPARAMS 0x0063
#define IOCTL_CDROMDISK2 0x0082
#define CDROMDISK2_DRIVELETTERS 0x0060
OS2_API APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                                    ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData,
                                    ULONG cbDataLenMax, PULONG pcbDataLen);

typedef struct _COUNTRYCODE {
  ULONG country;
  ULONG codepage;
} COUNTRYCODE, *PCOUNTRYCODE;
OS2_API APIRET APIENTRY DosQueryDBCSEnv(ULONG cb, PCOUNTRYCODE pcc, PCHAR pBuf);

#define FERR_DISABLEHARDERR 0x0000
#define FERR_ENABLEHARDERR 0x0001
#define FERR_ENABLEEXCEPTION 0x0000
#define FERR_DISABLEEXCEPTION 0x0002
OS2_API APIRET APIENTRY DosError(ULONG error);

/* Texts of the platform's message file(s), from the project's own table. */
OS2_API APIRET APIENTRY DosGetMessage(PCHAR* pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf,
                                      ULONG msgnumber, PCSZ pszFile, PULONG pcbMsg);

/* No speaker here: a trace line. */
OS2_API APIRET APIENTRY DosBeep(ULONG freq, ULONG dur);

OS2_END_DECLS

#endif

/* Base types, macros and return codes of the platform, as the layer offers them
 * on Linux x86-64. Handles are 32-bit unsigned; MPARAM/MRESULT are
 * pointer-sized. Every number below is defined here and nowhere else. */
#ifndef OS2DEF_H
#define OS2DEF_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
/* Under C++ the layer's declarations get C linkage, so their names are not mangled and match what
   the shared objects export by name; in C these three macros expand to nothing. */
#define OS2_EXTERN_C extern "C"
#define OS2_BEGIN_DECLS extern "C" {
#define OS2_END_DECLS }
#else
#define OS2_EXTERN_C
#define OS2_BEGIN_DECLS
#define OS2_END_DECLS
#endif

#define APIENTRY
#define EXPENTRY
/* Entry points of the layer's shared objects are exported by name. */
#define OS2_API __attribute__((visibility("default")))

/* Fixed-width types are used because the host's long is 64 bits on Linux x86-64, while the
   platform's ULONG and LONG must stay 32 bits to keep records such as RECTL and USE_INFO_0 at
   their byte sizes. */
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
/* BOOL is an unsigned 32-bit integer, so any nonzero value is true in a C test; a test against
   TRUE (1) and a test against nonzero can differ. */
typedef uint32_t BOOL;   /* the platform's 32-bit Boolean */
typedef uint32_t BOOL32;
typedef ULONG APIRET;
typedef ULONG ERRORID;

typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef USHORT* PUSHORT;
typedef BYTE* PBYTE;
typedef CHAR* PCHAR;
typedef CHAR* PCH;
typedef CHAR* PSZ;
typedef const CHAR* PCSZ;
typedef void VOID;
typedef void* PVOID;
typedef void** PPVOID;
typedef BOOL* PBOOL;

/* Every handle is a 32-bit ULONG, so a handle passed in an MPARAM fills only the low half of the
   pointer-sized value. */
typedef ULONG LHANDLE;
typedef LHANDLE HMODULE;
typedef LHANDLE HFILE;
typedef LHANDLE HDIR;
typedef LHANDLE HMTX;
typedef LHANDLE HEV;
typedef LHANDLE HWND;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HAPP;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HPOINTER;
typedef ULONG PID;
typedef ULONG TID;
typedef HMODULE* PHMODULE;
typedef HFILE* PHFILE;
typedef HDIR* PHDIR;
typedef HMTX* PHMTX;
typedef HWND* PHWND;
typedef PID* PPID;
typedef TID* PTID;

/* Procedure address as DosQueryProcAddr hands it out. */
typedef int (*PFN)(void);

/* MPARAM and MRESULT are 64 bits here, so one can carry a pointer whole; the 32-bit packing macros
   below use only the low 32 bits. */
typedef void* MPARAM;
typedef void* MRESULT;
typedef MPARAM* PMPARAM;

#define NULLHANDLE ((LHANDLE)0)
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* MAKEULONG(0x1234, 0x5678) gives 0x56781234: each half is cut to 16 bits first, so
   MAKEULONG(0x12345, 0) gives 0x2345. */
#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
/* MAKEUSHORT(0x12, 0x34) gives 0x3412, the low byte first. */
#define MAKEUSHORT(l, h) ((USHORT)(((UCHAR)(l)) | ((USHORT)((UCHAR)(h))) << 8))
/* For 0x56781234, LOUSHORT gives 0x1234 and HIUSHORT gives 0x5678. */
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xffff))

#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
/* The value goes through ULONG before uintptr_t, so it is zero-extended: MPFROMLONG(-1) holds
   0x00000000FFFFFFFF, not all ones, and LONGFROMMP gives back 0xFFFFFFFF. */
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
/* s1 lands in the low word (SHORT1FROMMP) and s2 in the high word (SHORT2FROMMP). */
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)MAKEULONG(s1, s2))
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
/* Keeps only the low 32 bits, so a pointer stored with MPFROMP must be read back with PVOIDFROMMP,
   not with this macro. */
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
/* Takes bits 16 to 31; anything above bit 31 of the 64-bit value is dropped. */
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define MRFROMP(p) ((MRESULT)(p))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(uintptr_t)MAKEULONG(s1, s2))

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

/* The graphics layer's clip rectangles treat xRight and yTop as exclusive, with y growing upward
   from the lower-left origin. */
typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

/* Return codes of the control program. */
#define NO_ERROR 0
/* ErrnoToRc maps host errors onto these codes; an errno it has no entry for becomes
   ERROR_GEN_FAILURE (31). */
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_FORMAT 11
#define ERROR_INVALID_ACCESS 12
#define ERROR_INVALID_DATA 13
#define ERROR_INVALID_DRIVE 15
#define ERROR_CURRENT_DIRECTORY 16
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_NO_MORE_FILES 18
#define ERROR_WRITE_PROTECT 19
#define ERROR_NOT_READY 21
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_GEN_FAILURE 31
/* An open for writing of a file another process has marked with MarkInUse fails with this code. */
#define ERROR_SHARING_VIOLATION 32
#define ERROR_LOCK_VIOLATION 33
#define ERROR_HANDLE_EOF 38
#define ERROR_NOT_SUPPORTED 50
#define ERROR_BAD_NETPATH 53
#define ERROR_FILE_EXISTS 80
#define ERROR_CANNOT_MAKE 82
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INTERRUPT 95
#define ERROR_TOO_MANY_SEMAPHORES 100
#define ERROR_SEM_OWNER_DIED 105
#define ERROR_OPEN_FAILED 110
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_DISK_FULL 112
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_INVALID_LEVEL 124
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_INVALID_ORDINAL 182
#define ERROR_ALREADY_EXISTS 183
#define ERROR_SEM_NOT_FOUND 187
#define ERROR_INVALID_MODULETYPE 190
#define ERROR_INVALID_EXE_SIGNATURE 191
#define ERROR_BAD_EXE_FORMAT 193
#define ERROR_ENVVAR_NOT_FOUND 203
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_DUPLICATE_NAME 285
#define ERROR_NOT_OWNER 288
#define ERROR_INIT_ROUTINE_FAILED 295
#define ERROR_TOO_MANY_OPENS 291
#define ERROR_SEM_BUSY 301
#define ERROR_DOSSUB_SHRINK 309
#define ERROR_DOSSUB_NOMEM 310
#define ERROR_DOSSUB_OVERLAP 311
#define ERROR_DOSSUB_BADSIZE 312
#define ERROR_DOSSUB_BADFLAG 313
#define ERROR_DOSSUB_BADSELECTOR 314
#define ERROR_MR_MSG_TOO_LONG 316
#define ERROR_MR_MID_NOT_FOUND 317
#define ERROR_MR_UN_ACC_MSGF 318
#define ERROR_INVALID_ADDRESS 487
#define ERROR_TIMEOUT 640
#define ERROR_RESOURCE_NOT_FOUND 1814

#endif

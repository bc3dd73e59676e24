/* What a module (or program) built for the layer exports so that
 * DosLoadModule, DosQueryProcAddr and DosGetResource can serve it: an export
 * table, a resource table and a per-process start/end routine, each looked up
 * by its symbol name. */
#ifndef OS2MODULE_H
#define OS2MODULE_H

#include "os2def.h"

OS2_BEGIN_DECLS

/* One exported entry: by ordinal, optionally by name; either a function or a
 * forwarder "MODULE.ordinal" that the loader follows. Ends with ordinal 0. */
typedef struct _OS2EXPORT {
  ULONG ordinal;
  PCSZ name;
  PFN pfn;
  PCSZ forwarder;
} OS2EXPORT;

/* One resource: type, id, bytes. Ends with type 0. */
typedef struct _OS2RESOURCE {
  ULONG type;
  ULONG id;
  ULONG cb;
  const void* data;
} OS2RESOURCE;

/* Per-process start (flag 0, when loaded) and end (flag 1, at process end);
 * a start that returns 0 fails the load. */
typedef ULONG (*PFNOS2INITTERM)(HMODULE hmod, ULONG flag);

#define OS2_EXPORTS_SYMBOL "Os2ModuleExports"
#define OS2_RESOURCES_SYMBOL "Os2ModuleResources"
#define OS2_INITTERM_SYMBOL "Os2ModuleInitTerm"
/* The module name recorded in the module (as the LX resident name table
 * does); defaults to the file name without extension. */
#define OS2_MODNAME_SYMBOL "Os2ModuleName"

/* Each table lives in a section of its own: a program and a module it loads
 * both define these names, and the address sanitizer would report globals of
 * the same name in two objects as a violation of the one-definition rule
 * (it leaves globals in named sections alone). */
#define OS2_MODULE_EXPORTS \
  OS2_API __attribute__((section(".os2exports"))) extern const OS2EXPORT Os2ModuleExports[]
#define OS2_MODULE_RESOURCES \
  OS2_API __attribute__((section(".os2resources"))) extern const OS2RESOURCE Os2ModuleResources[]
#define OS2_MODULE_INITTERM OS2_API ULONG Os2ModuleInitTerm(HMODULE hmod, ULONG flag)
/* The module name as a character array: OS2_MODULE_NAME("HELPMGR"); */
#define OS2_MODULE_NAME(text) \
  OS2_API __attribute__((section(".os2modname"))) extern const char Os2ModuleName[] = text

OS2_END_DECLS

#endif

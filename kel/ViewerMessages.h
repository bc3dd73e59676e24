// Messages between the help bridge, the launcher and the viewer, and the
// names and sizes of the shared blocks they use. The second parameter of a
// viewer message is always 0.
#ifndef VIEWERMESSAGES_H
#define VIEWERMESSAGES_H

#include "pmwin.h"

#define VM_VIEWER_READY (WM_USER + 300)      /* to the help window: mp1 viewer window */
#define VM_HELP_CONTENTS (WM_USER + 301)     /* to the viewer */
#define VM_HELP_INDEX (WM_USER + 302)
#define VM_DISPLAY_PANEL (WM_USER + 303)     /* mp1 panel number */
#define VM_FORGET_VIEWER (WM_USER + 305)     /* to the help window */
#define VM_DISPLAY_PANEL_NAME (WM_USER + 306) /* mp1 text block */
#define VM_SEARCH (WM_USER + 307)            /* mp1 text block */
#define VM_GLOBAL_SEARCH (WM_USER + 308)     /* mp1 text block */
#define VM_SHOW_USAGE (WM_USER + 309)
#define VM_SET_HELP_FILES (WM_USER + 310)    /* mp1 text block: "+"-joined list */
#define VM_SET_TITLE (WM_USER + 311)         /* mp1 text block */

/* Shared text heap: text blocks (32-bit length word = text length + 1, then
 * the text and its NUL); the receiver frees them. */
#define SHARED_TEXT_HEAP_NAME "PELLORA"
#define SHARED_TEXT_HEAP_SIZE 16000
#define SHARED_TEXT_HEAP_RESERVE 256

/* Global file list, written by the viewer, read under its mutex. */
#define GLOBAL_FILELIST_NAME "PELLORA_GLOBAL_FILELIST"
#define GLOBAL_FILELIST_SIZE 64000
#define GLOBAL_FILELIST_RESERVE 4
#define GLOBAL_FILELIST_MUTEX "PELLORA_FILELIST"

#endif

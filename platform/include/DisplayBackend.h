// Between the layer and its display back end libos2display.so (x11/): the
// few things a screen does for the layer's top-level windows. The layer
// loads the back end only when DISPLAY is set and a process shows a window
// (DisplayLoader.cpp), so headless programs never load the X libraries.
// Plain C types only: each object has its own copy of the C++ runtime.
//
// Geometry is the platform's: screen positions with the origin at the
// lower-left corner, y growing upwards; the back end maps them to the
// server's. Windows are named by the layer's handles and made on first use.
#ifndef DISPLAY_DISPLAYBACKEND_H
#define DISPLAY_DISPLAYBACKEND_H

extern "C" {

// Raised whenever either table changes shape; the layer refuses another one.
constexpr unsigned kOs2DisplayVersion = 3;

// What the server tells, handed to the layer on the back end's own thread
// (no lock of the back end is held during these calls).
struct Os2DisplayHost {
  // Pointer moved (button 0) or button 1-3 pressed or released over a
  // window, at a screen point; flags KC_SHIFT, KC_CTRL, KC_ALT. Buttons 4-7
  // pressed are a notch of a wheel: up, down, left, right.
  void (*mouse)(unsigned long window, long x, long y, int button, int down, unsigned flags);
  // A key pressed or released (KC_KEYUP in flags): a VK_* code or 0 and the
  // character (in the platform's code page) or 0.
  void (*key)(unsigned vk, unsigned ch, unsigned flags);
  // The window manager asks a window to close.
  void (*close)(unsigned long window);
  // The server moved or sized a window (the window manager or a person did).
  void (*placed)(unsigned long window, long x, long y, long cx, long cy);
  // The window manager gave a window the keyboard focus.
  void (*focused)(unsigned long window);
  // The pointer left the program's windows: it is at this screen point,
  // over none of them.
  void (*away)(long x, long y);
  // The connection to the server is gone (the server ended or was killed,
  // the connection broke): `display` names it, `why` says how. Ends the
  // process; called at most once, from whichever thread noticed.
  void (*lost)(const char* display, const char* why);
};

struct Os2DisplayBackend {
  unsigned version;
  unsigned size;  // sizeof(Os2DisplayBackend)
  // Connects to the server (nullptr: $DISPLAY) for a screen of cx x cy of the
  // layer and starts the thread that reads its events; 0 on failure, with
  // the reason in `error` ("connection refused"), which the layer's line
  // puts after the display's name.
  int (*open)(const char* name, long screenCx, long screenCy, const Os2DisplayHost* host, char* error,
              unsigned long errorSize);
  void (*show)(unsigned long window, int visible);
  void (*place)(unsigned long window, long x, long y, long cx, long cy);
  // Title in the platform's code page (Latin-1 compatible in the range used).
  void (*setTitle)(unsigned long window, const char* title);
  // Stays above its owner (0: none) and is taken for its dialog.
  void (*setOwner)(unsigned long window, unsigned long owner);
  // Copies a rectangle (window coordinates, exclusive right and top) of the
  // window's picture: xRGB pels, rows bottom-up, `stride` pels apart, cx x cy.
  void (*present)(unsigned long window, const unsigned* bits, long stride, long cx, long cy, long x0, long y0,
                  long x1, long y1);
  // Raises the window and gives it the keyboard focus.
  void (*activate)(unsigned long window);
  // The pointer's shape over every window: an SPTR_* number.
  void (*setPointer)(int shape);
  void (*destroy)(unsigned long window);
  // Sends what is buffered to the server.
  void (*flush)(void);
};

// The one symbol the back end exports.
const Os2DisplayBackend* Os2DisplayGetBackend(void);
}

namespace os2display {
// The back end, connected, on first call from a process with DISPLAY set;
// nullptr without DISPLAY. When it cannot be loaded or connected, one line
// on standard error names the display and the reason, one in the trace,
// and the process ends with status 1: windows wanted on a display that
// nobody can see would leave the program waiting for nobody.
const Os2DisplayBackend* Display(const Os2DisplayHost* host);
// Whether a display is wanted at all (DISPLAY set and not empty).
bool Wanted();
// The server went away: one line on standard error naming the display, one
// in the trace, and the process ends with status 1.
[[noreturn]] void Lost(const char* display, const char* why);
}  // namespace os2display

#endif

// The gallery's frame: every standard control, text in each face of the
// font table and the drawing rules, for a person to look at in a snapshot
// and for the benchmark of a full repaint.
#ifndef GALLERYWINDOW_H
#define GALLERYWINDOW_H

#include "os2def.h"

namespace gallery {

// Control ids, for input scripts and tests.
enum : USHORT {
  kPush = 101,
  kDefault = 102,
  kDisabled = 103,
  kCheck = 104,
  kRadio1 = 105,
  kRadio2 = 106,
  kButtons = 110,  // group box
  kLabel = 201,
  kEntry = 202,
  kWrapped = 203,
  kIcon = 204,
  kBitmap = 205,
  kMle = 301,
  kList = 401,
  kMultiList = 402,
  kCombo = 501,
  kScroll = 601,
};

// Client size of the gallery frame.
constexpr LONG kClientWidth = 760;
constexpr LONG kClientHeight = 520;

// Creates the frame "Gallery" with its client and controls, shown and
// active; `trace` makes the client write its own trace lines (commands,
// and the controls' state when it closes). Answers the frame.
HWND Create(HAB hab, HWND* client, bool trace);

}  // namespace gallery

#endif

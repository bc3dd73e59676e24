// A running system with the class library's application for the control
// units' tests; each test runs in a process of its own.
#ifndef KEL_CONTROLSFIXTURE_H
#define KEL_CONTROLSFIXTURE_H

#include <gtest/gtest.h>

#include <memory>

#include "os2test.h"
#include "pmgpi.h"
#include "pmwinlayer.h"
#include "rtl.h"
#include "spcc/WindowControls.h"

// A pixel of a shown form's surface at a point of one of its controls
// (control coordinates), as the window system painted it; -1 outside.
inline spcc::TColor PelOf(spcc::TForm* f, spcc::TControl* c, int32_t x, int32_t y) {
  POINTL p{x, y};
  WinMapWindowPoints(c->Handle(), f->Frame(), &p, 1);
  GPISURFACE s{};
  if (!pmwinlayer::QueryWindowSurface(f->Frame(), &s) || p.x < 0 || p.y < 0 || p.x >= s.cx || p.y >= s.cy) return -1;
  return static_cast<spcc::TColor>(s.bits[p.y * s.stride + p.x] & 0xFFFFFF);
}

class ControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new os2test::TempRoot;
    rtl::InitializeUnits();
    spcc::InitApplication();
  }
  static void TearDownTestSuite() {
    rtl::FinalizeUnits();
    spcc::DoneApplication();
    delete root_;
    root_ = nullptr;
  }
  static inline os2test::TempRoot* root_ = nullptr;
};

#endif

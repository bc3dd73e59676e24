// A running system with the class library's application for the control
// units' tests; each test runs in a process of its own.
#ifndef KEL_CONTROLSFIXTURE_H
#define KEL_CONTROLSFIXTURE_H

#include <gtest/gtest.h>

#include <memory>

#include "os2test.h"
#include "rtl.h"
#include "spcc/Controls.h"

class ControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new os2test::TempRoot;
    rtl::InitializeUnits();
    spcc::InitApplication();
  }
  static void TearDownTestSuite() {
    spcc::DoneApplication();
    rtl::FinalizeUnits();
    delete root_;
    root_ = nullptr;
  }
  static inline os2test::TempRoot* root_ = nullptr;
};

#endif

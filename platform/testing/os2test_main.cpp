// Test programs' main: runs a registered child routine when started as a
// child of a test, else the tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace os2test {
int runChildIfAsked(int argc, char** argv);
}

int main(int argc, char** argv) {
  int rc = os2test::runChildIfAsked(argc, argv);
  if (rc >= 0) return rc;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

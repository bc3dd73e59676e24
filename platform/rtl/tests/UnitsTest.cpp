// Module initialisation: a program's table decides the order, whatever order
// the units registered in, and clean-up runs in the reverse order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl.h"

namespace {

std::vector<std::string> events;

void InitA() { events.push_back("init A"); }
void InitB() { events.push_back("init B"); }
void InitC() { events.push_back("init C"); }

TEST(Units, AProgramsTableRunsInItsOrderAndCleanUpRunsInReverse) {
  // Registered as link order would have it: C, then B (with a clean-up),
  // then D, which the table does not name.
  rtl::RegisterUnit("C", InitC);
  rtl::RegisterUnit("B", InitB, [] { events.push_back("done B"); });
  rtl::RegisterUnit("D", [] { events.push_back("init D"); }, [] { events.push_back("done D"); });
  const rtl::UnitInitialization table[] = {{"A", InitA}, {"B", InitB}, {"Empty", nullptr}, {"C", InitC}};
  rtl::InitializeUnits(table);
  EXPECT_EQ(events, (std::vector<std::string>{"init A", "init B", "init C"}));
  EXPECT_EQ(rtl::InitializedUnits(), (std::vector<std::string>{"A", "B", "Empty", "C"}));
  EXPECT_EQ(rtl::UninitializedUnits(), std::vector<std::string>{"D"});

  // The registered units the table ran are not run again.
  events.clear();
  rtl::InitializeUnits();
  rtl::InitializeUnits(table);
  EXPECT_EQ(events, std::vector<std::string>{"init D"});
  EXPECT_TRUE(rtl::UninitializedUnits().empty());

  events.clear();
  rtl::FinalizeUnits();
  EXPECT_EQ(events, (std::vector<std::string>{"done D", "done B"}));
  EXPECT_EQ(rtl::InitializedUnits(), std::vector<std::string>{});
}

}  // namespace

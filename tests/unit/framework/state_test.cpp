#include "framework/state.h"

#include <gtest/gtest.h>

namespace {

struct Slot {
  std::string path;
};
struct Other {
  int n = 0;
};

TEST(StateRegistry, SecondRegistrationKeepsTheFirstAndTypesStaySeparate) {
  shell::StateRegistry registry;
  EXPECT_EQ(registry.get<Slot>(), nullptr);
  EXPECT_TRUE(registry.manage(Slot{"first"}));
  EXPECT_FALSE(registry.manage(Slot{"second"}));
  ASSERT_NE(registry.get<Slot>(), nullptr);
  EXPECT_EQ(registry.get<Slot>()->path, "first");
  EXPECT_EQ(registry.get<Other>(), nullptr);
  EXPECT_TRUE(registry.manage(Other{3}));
  EXPECT_EQ(registry.get<Other>()->n, 3);
  // Both look-ups see one shared value.
  registry.get<Slot>()->path = "changed";
  EXPECT_EQ(registry.get<Slot>()->path, "changed");
}

}  // namespace

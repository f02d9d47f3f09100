#include <gtest/gtest.h>

#include "harness/harness.h"

namespace scrivon::testing {
namespace {

TEST(Modes, Probe) {
  Session s;
  s.Start({"new.txt"});
  std::cerr << s.Screen();
  s.Keys("hello<Enter>");
  std::cerr << s.Screen();
  s.Keys("<Enter>");
  std::cerr << s.Screen();
}

}  // namespace
}  // namespace scrivon::testing

// Every way the text changes counts as a change: QUIT then asks before the
// changes are let go, and UNDO takes the change back.
#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"

namespace scrivon::testing {
namespace {

constexpr const char* kQuitAnyway = "File has been modified. QUIT anyway?";

struct Case {
  const char* what;
  std::string keys;   // from the START bar
  std::string paste;  // pasted after the keys
  std::string text;   // the text after them
};

TEST(TextChanges, EveryRouteMakesQuitAskAndUndoTakesItBack) {
  const std::string file = "one\ntwo\n";
  // each ends on the command line
  const Case cases[] = {
      {"typed", "<Down>x<F2>", "", "xne\ntwo\n"},
      {"split", "<Down><Right><F7><F2>", "", "o\nne\ntwo\n"},
      {"deleted by a line command", "<Down><F3>d<Enter><F2>", "", "two\n"},
      {"gathered", "<Down><F3>g2<Enter><F2>", "", "one two\n"},
      {"changed", "<F2>cf /o/0/ *<Enter>", "", "0ne\ntw0\n"},
      {"pasted", "<Down><Down>", "new\n", "one\nnew\ntwo\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.SetEnv("SCRIVON_EOL", "lf");
    s.WriteFile("a.txt", file);
    s.Start({"a.txt"});
    s.Keys(c.keys);
    if (!c.paste.empty()) {
      s.Paste(c.paste);
      s.Keys("<F2>");
    }
    s.Keys("quit<Enter>");
    EXPECT_EQ(s.RowTrimmed(25).rfind(kQuitAnyway, 0), 0u) << s.Screen();
    EXPECT_EQ(s.Text(), c.text);
    s.Keys("n");
    // taken back, the text is as it was read: QUIT leaves without a word
    s.Keys("<C-z>");
    EXPECT_EQ(s.Text(), file) << s.Screen();
    s.Keys("quit<Enter>");
    EXPECT_TRUE(s.Finished()) << s.Screen();
    EXPECT_EQ(s.ReadFile("a.txt"), file);
  }
}

}  // namespace
}  // namespace scrivon::testing

#include "text/undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "commands/undo_commands.h"
#include "core/editor.h"
#include "harness/harness.h"
#include "screen/function_keys.h"
#include "text/window.h"

namespace scrivon::testing {
namespace {

constexpr const char* kTen = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n";
// a line wider than 254 columns, shown on two rows
constexpr const char* kTwoRows =
    "a\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tz\nnext\n";

// an edit session on a.txt, read with LF line ends, the cursor on the START
// bar; data macro B merges b.txt
class Undo : public ::testing::Test {
 protected:
  void Start(const std::string& content, const std::string& b_txt = "x1\nx2\n") {
    session_ = std::make_unique<Session>();
    s().SetEnv("SCRIVON_EOL", "lf");
    s().WriteFile("a.txt", content);
    s().WriteFile("b.txt", b_txt);
    s().Start({"a.txt"});
    ASSERT_EQ(Mode(), EditMode::Text) << s().Screen();
    Profile& p = state().profile;
    uint8_t* macro = p.Macro(1);
    macro[0] = data_macro::kDefined | data_macro::kFileName;
    macro[1] = 5;
    std::copy_n("b.txt", 5, macro + 3);
    p.SetWord(profile_offset::kMacroCount, 1);
  }

  Session& s() { return *session_; }
  Editor& state() { return s().editor(); }
  std::string Text() { return s().Text(); }
  std::pair<int, int> Place() {
    return {state().text.CursorRow.value(), state().text.CursorColumn.value()};
  }
  bool Modified() { return state().text.buffer.TextModified(); }
  EditMode Mode() { return state().session.edit_mode; }
  std::string Message() { return s().RowTrimmed(25); }
  // a right margin, and paragraphs filled
  void SetRightMargin(int margin) {
    state().profile.SetByte(profile_offset::kRightMargin, static_cast<uint8_t>(margin));
    state().profile.SetByte(profile_offset::kFormatMode, format_mode::kFill);
  }
  // the command line, from wherever the cursor is
  void Command(const std::string& command) {
    while (s().Row(25)[0] != '0') s().Keys("<F1>");
    if (Mode() != EditMode::Command) s().Keys("<F2>");
    ASSERT_EQ(Mode(), EditMode::Command) << s().Screen();
    s().Keys(command + "<Enter>");
  }

  std::unique_ptr<Session> session_;
};

struct StepCase {
  const char* name;
  const char* setup;          // keys before the step
  const char* step;           // the keys of one step
  std::pair<int, int> place;  // the cursor after UNDO and after REDO; {0, 0}: not checked
  const char* content = kTen;
  int right_margin = 0;
};

// each kind of change is one step: UNDO gives back the text before it, byte
// for byte, with the cursor on the change and the modified state as it was;
// REDO gives the text after it
TEST_F(Undo, EachKindOfChangeIsOneStep) {
  const StepCase cases[] = {
      {"overtyping", "<Down><Down>", "XY", {3, 1}},
      {"inserting", "<Down><Down><Right><Ins>", "ab", {3, 2}},
      {"Delete", "<Down><Down><Right>", "<Del>", {3, 2}},
      {"End", "<Down><Down><Right>", "<End>", {3, 2}},
      {"Backspace", "<Down><Down><Right><Right><Ins>", "<BS>", {3, 2}},
      {"INPUT line", "<Down><Down>", "<F5>new<Enter><Enter>", {4, 1}},
      {"DELETE", "<Down><Down>", "<F6>", {3, 1}},
      {"UNDELE", "<Down><Down><F6><Down>", "<F1><F6>", {4, 1}},
      {"SPLIT", "<Down><Down><Right>", "<F7>", {3, 1}},
      {"D", "<Down><Down><Left>", "d<Enter>", {3, 1}},
      {"D count", "<Down><Down><Left>", "d3<Enter>", {3, 1}},
      {"DD", "<Down><Down><Left>", "dd<Down>dd<Enter>", {3, 1}},
      {"C with A", "<Down><Down><Left>", "c<Down><Down>a<Enter>", {6, 1}},
      {"CC with B", "<Down><Down><Left>", "cc<Down>cc<Down><Down>b<Enter>", {6, 1}},
      {"CR with A", "<Down><Down><Left>", "cr<Down><Down>a<Enter>", {6, 1}},
      {"M with B", "<Down><Down><Left>", "m<Down><Down>b<Enter>", {3, 1}},
      {"MM with A", "<Down><Down><Left>", "mm<Down>mm<Down><Down>a<Enter>", {3, 1}},
      {"G", "<Down><Down><Left>", "g2<Enter>", {3, 1}},
      {"GG", "<Down><Down><Left>", "gg<Down><Down>gg<Enter>", {3, 1}},
      {"U", "<Down><Down><Left>", "u<Enter>", {3, 1}},
      {"UU", "<Down><Down><Left>", "uu<Down>uu<Enter>", {3, 1}},
      {"L", "<Down><Left>", "l<Enter>", {2, 1}, "ONE\nTWO\n"},
      {"LL", "<Down><Left>", "ll<Down>ll<Enter>", {2, 1}, "ONE\nTWO\nTHREE\n"},
      {"T", "<Down><Left>", "t<Enter>", {2, 2}, "a\tb\nc\td\n"},
      {"TT", "<Down><Left>", "tt<Down>tt<Enter>", {2, 1}, "a\tb\nc\td\n"},
      {"F", "<Down><Left>", "f<Enter>", {0, 0}, "a b c d e f g h\ni j\n", 6},
      {"FF", "<Down><Left>", "ff<Down>ff<Enter>", {0, 0}, "a b c d e f g h\ni j\n", 6},
      {"J", "<Down><Left>", "j<Enter>", {0, 0}, "aa b cc d\nee\n", 6},
      {"K", "<Down><Left>", "k<Enter>", {0, 0}, "ab\ncd\n", 10},
      {"Z", "<Down><Left>", "z<Enter>", {0, 0}, "a b c d e f g h\n", 6},
      {"ZZ", "<Down><Left>", "zz<Down>zz<Enter>", {0, 0}, "a b c d e f g h\nx\n", 6},
      {"REFORM", "<Down>", "<F1><F9>", {0, 0}, "a b c d e f g h\ni j\n", 6},
      {"CF *", "<F2>", "cf /o/0/ *<Enter>", {2, 1}},
      {"CD count", "<Down><Down><Down><F2>", "cd /e/EE/ 2<Enter>", {4, 4}},
      {"MERGE", "<Down><Down><F2>", "merge b.txt<Enter>", {4, 1}},
      {"file macro", "<Down><Down>", "<A-b>", {4, 1}},
      {"first row of a two-row line", "<Down>", "X", {2, 1}, kTwoRows},
      {"second row of a two-row line", "<Down><Down>", "Y", {0, 0}, kTwoRows},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.content);
    if (c.right_margin != 0) SetRightMargin(c.right_margin);
    s().Keys(c.setup);
    const std::string before = Text();
    const bool modified_before = Modified();
    s().Keys(c.step);
    // the edit in hand as UNDO finds it: committed
    CommitWindow(s().editor());
    const std::string after = Text();
    EXPECT_NE(after, before) << s().Screen();

    s().Keys("<C-z>");
    EXPECT_EQ(Text(), before) << s().Screen();
    EXPECT_EQ(Modified(), modified_before);
    if (c.place.first != 0) {
      EXPECT_EQ(Place(), c.place) << s().Screen();
    }
    Command("redo");
    EXPECT_EQ(Text(), after) << s().Screen();
    EXPECT_TRUE(Modified());
    if (c.place.first != 0) {
      EXPECT_EQ(Place(), c.place) << s().Screen();
    }
    Command("undo");
    EXPECT_EQ(Text(), before) << s().Screen();
    EXPECT_EQ(Message().find("ERROR"), std::string::npos) << Message();
  }
}

// lines edited before one commit are a step each, the lowest taken back
// first; UNDO and REDO with a count, "*", and nothing left to take
TEST_F(Undo, CountsAndTheEndsOfTheHistory) {
  Start(kTen);
  Command("undo");
  EXPECT_EQ(Message(), "ERROR: Nothing to UNDO.");
  Command("redo");
  EXPECT_EQ(Message(), "ERROR: Nothing to REDO.");
  s().Keys("<F2><Down><Down>TW<Down><Home>TH");
  s().Keys("<C-z>");
  EXPECT_EQ(Text(), "one\nTWo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n");
  EXPECT_EQ(Place(), std::make_pair(4, 1));
  EXPECT_EQ(Mode(), EditMode::Text);
  s().Keys("<C-z>");
  EXPECT_EQ(Text(), kTen);
  EXPECT_FALSE(Modified());
  Command("redo *");
  EXPECT_EQ(Text(), "one\nTWo\nTHree\nfour\nfive\nsix\nseven\neight\nnine\nten\n");
  Command("undo 5");
  EXPECT_EQ(Text(), kTen);
  Command("redo 1");
  EXPECT_EQ(Text(), "one\nTWo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n");
  // a new change drops what could have been redone
  s().Keys("<F6>");
  Command("redo");
  EXPECT_EQ(Message(), "ERROR: Nothing to REDO.");
  Command("undo *");
  EXPECT_EQ(Text(), kTen);
  Command("undo");
  EXPECT_EQ(Message(), "ERROR: Nothing to UNDO.");
  Command("undo -1");
  EXPECT_EQ(Message(), "ERROR: POSITIVE value is required.");
  Command("undo 1 2");
  EXPECT_EQ(Message(), "ERROR: TOO MANY parameters in this command.");
  // the abbreviations of the older commands keep their meaning
  Command("un");
  EXPECT_EQ(Message(), "ERROR: Nothing to UNDO.");
  Command("re");
  EXPECT_NE(Text(), kTen);
  Command("u");  // UP
  EXPECT_NE(Text(), kTen);
}

// Ctrl-Z in INPUT mode ends it and takes back the line in hand; in the
// prefix area it drops the entry being typed and cancels the pending ones;
// on the command line the command typed so far stays
TEST_F(Undo, CtrlZInEachMode) {
  Start(kTen);
  s().Keys("<Down><Down><F5>first<Enter>sec<C-z>");
  EXPECT_EQ(Text(), "one\ntwo\nfirst\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n");
  EXPECT_EQ(Mode(), EditMode::Text);
  EXPECT_EQ(Place(), std::make_pair(5, 1));
  s().Keys("<C-z>");
  EXPECT_EQ(Text(), kTen);
  EXPECT_EQ(Place(), std::make_pair(4, 1));

  s().Keys("<Up><F6><Left>cc<Down>cc<Down>d<C-z>");
  EXPECT_EQ(Text(), kTen);
  EXPECT_EQ(Mode(), EditMode::Line);
  EXPECT_FALSE(FunctionEnabled(s().editor(), FunctionId::CancelLines));
  EXPECT_EQ(s().Cells(3, 1, 8), ".......\xBA") << s().Screen();

  s().Keys("<F2>top<C-z>");
  EXPECT_EQ(Message(), "ERROR: Nothing to UNDO.");
  EXPECT_EQ(s().Cells(24, 10, 12), "top");
  EXPECT_EQ(Mode(), EditMode::Command);
}

// text that went to or came from a file cannot come back: the history is
// emptied, quietly
TEST_F(Undo, PutAndGetEmptyTheHistory) {
  std::string big;
  for (int i = 0; i < 1200; ++i) big += std::string(59, static_cast<char>('a' + i % 26)) + "\n";
  Start(big);
  s().Keys("<Down><F6><F2>put 100<Enter>");
  EXPECT_EQ(Text().substr(0, 3), std::string(3, 'a' + 101 % 26)) << s().Screen();
  Command("undo");
  EXPECT_EQ(Message(), "ERROR: Nothing to UNDO.");
  s().Keys("<F2><Down><F6>");
  const size_t before_get = Text().size();
  Command("get");
  EXPECT_GT(Text().size(), before_get) << s().Screen();
  Command("undo");
  EXPECT_EQ(Message(), "ERROR: Nothing to UNDO.");
}

// with Auto Format on, the edit and the run that follows it are two steps,
// and so are a change and the re-formatting it asks about
TEST_F(Undo, AutoFormatRunsAreStepsOfTheirOwn) {
  Start("a b\nc d\ne f\n");
  SetRightMargin(20);
  state().profile.SetEditOption(edit_option::kAutoFormat, true);
  s().Keys("<Down>z<Enter>");
  EXPECT_EQ(Text(), "z b c d e f\n") << s().Screen();
  s().Keys("<C-z>");
  EXPECT_EQ(Text(), "z b\nc d\ne f\n");
  s().Keys("<C-z>");
  EXPECT_EQ(Text(), "a b\nc d\ne f\n");
  Command("cf /d/dd/ *");
  s().Keys("y");
  EXPECT_EQ(Text(), "a b c dd e f\n") << s().Screen();
  Command("undo");
  EXPECT_EQ(Text(), "a b\nc dd\ne f\n");
  Command("undo");
  EXPECT_EQ(Text(), "a b\nc d\ne f\n");
}

// a store full of steps lets the oldest go
TEST_F(Undo, AFullStoreDropsTheOldestSteps) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += std::string(79, 'a') + "\n";
  Start(text);
  // each step replaces the whole text: old and new, 80,000 bytes
  const char* changes[] = {"cf /a/b/ *", "cf /b/c/ *", "cf /c/d/ *", "cf /d/e/ *"};
  for (const char* change : changes) Command(change);
  static_assert(3 * 80000 <= kUndoStoreBytes && 4 * 80000 > kUndoStoreBytes);
  Command("undo *");
  std::string after_first;
  for (int i = 0; i < 500; ++i) after_first += std::string(79, 'b') + "\n";
  EXPECT_EQ(Text(), after_first);
  Command("undo");
  EXPECT_EQ(Message(), "ERROR: Nothing to UNDO.");
  Command("redo *");
  EXPECT_EQ(Text()[0], 'e');
}

// an UNDO that needs room it does not have changes nothing; one that frees
// room is taken even below the minimum
TEST_F(Undo, FreeSpaceRules) {
  std::string text;
  for (int i = 0; i < 540; ++i) text += std::string(59, 'a') + "\n";
  Start(text);
  Command("cf /a/aa/ *");
  ASSERT_TRUE(state().text.buffer.BelowMinimum) << s().Screen();
  const std::string full = Text();
  s().Keys("<F6>");
  ASSERT_TRUE(state().text.buffer.BelowMinimum) << s().Screen();
  const std::string deleted = Text();
  ASSERT_NE(deleted, full);
  Command("undo");
  EXPECT_EQ(Message(), "ERROR: NOT enough free space for this operation. Request cancelled.");
  EXPECT_EQ(Text(), deleted);
  Command("undo 2");
  EXPECT_EQ(Text(), deleted);

  Start(text);
  Command("cf /a/aa/ *");
  ASSERT_TRUE(state().text.buffer.BelowMinimum);
  Command("undo");
  EXPECT_EQ(Text(), text);
  EXPECT_FALSE(state().text.buffer.BelowMinimum);
  Command("redo");
  EXPECT_EQ(Text(), full);
}

// random edits of every kind, UNDO and REDO among them, on random small
// texts: UNDO * always gives the text read, byte for byte, and REDO * the
// edited one. SCRIVON_UNDO_SECONDS runs it longer, SCRIVON_UNDO_SEED
// repeats a run.
TEST_F(Undo, RandomEditsComeBackExactly) {
  const char* seconds_env = std::getenv("SCRIVON_UNDO_SECONDS");
  const char* seed_env = std::getenv("SCRIVON_UNDO_SEED");
  const double seconds = seconds_env != nullptr ? std::atof(seconds_env) : 2.0;
  const unsigned seed = seed_env != nullptr ? static_cast<unsigned>(std::atol(seed_env)) : 19u;
  std::mt19937 random(seed);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> edits = {"<Down>",
                                          "<Up>",
                                          "<Right><Right>",
                                          "<Home>",
                                          "x",
                                          "yz",
                                          "<Ins>q<Ins>",
                                          "<Del>",
                                          "<BS>",
                                          "<End>",
                                          "<Enter>",
                                          "<C-End>",
                                          "<F5>ab<Enter>c d<Enter><Enter>",
                                          "<F6>",
                                          "<F7>",
                                          "<F1><F6>",
                                          "<F1><F9>",
                                          "<Left>d<Enter>",
                                          "<Left>d2<Enter>",
                                          "<Left>u<Enter>",
                                          "<Left>l3<Enter>",
                                          "<Left>g2<Enter>",
                                          "<Left>t<Enter>",
                                          "<Left>f<Enter>",
                                          "<Left>c<Down>a<Enter>",
                                          "<Left>mm<Down>mm<Down>b<Enter>",
                                          "<Left>cc<Down>cc<Up>b<Enter>",
                                          "<F2>cf /a/bb/ *<Enter>",
                                          "<F2>cd /b/ 2<Enter>",
                                          "<F2>cu / /\t/ *<Enter>",
                                          "<F2>merge b.txt<Enter>",
                                          "<A-b>",
                                          "<C-z>",
                                          "<F2>redo<Enter>",
                                          "<F2>undo 2<Enter>",
                                          "<Left>x<C-z>",
                                          "<F2>redo *<Enter>"};
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  int sequences = 0;
  while (sequences == 0 || std::chrono::steady_clock::now() < deadline) {
    std::string original;
    const int lines = 1 + pick(12);
    for (int i = 0; i < lines; ++i) {
      const int length = pick(18);
      for (int k = 0; k < length; ++k) original += "ab \tAB"[pick(6)];
      original += '\n';
    }
    Start(original, "a b\n\tb\n");
    SetRightMargin(12);
    std::string done;
    for (int step = 0; step < 25 && !Text().empty(); ++step) {
      while (s().Row(25)[0] != '0') s().Keys("<F1>");
      if (Mode() == EditMode::Command) s().Keys("<F2>");
      if (Mode() == EditMode::Line) s().Keys("<Right>");
      if (Mode() != EditMode::Text) break;
      const std::string& keys = edits[pick(static_cast<int>(edits.size()))];
      done += keys;
      s().Keys(keys);
    }
    CommitWindow(s().editor());
    const std::string edited = Text();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", sequence " + std::to_string(sequences) + ": " +
                 done);
    // the history runs from the text read to the text after its last step;
    // the edited text lies `ahead` steps before that end
    const int ahead = RedoableSteps(state().undo);
    Command("redo *");
    const std::string last = Text();
    const bool any_step = UndoableSteps(state().undo) > 0;
    Command("undo *");
    ASSERT_EQ(Text(), original) << s().Screen();
    // (a run that changed nothing may still have marked the text modified)
    if (any_step) {
      EXPECT_FALSE(Modified());
    }
    Command("redo *");
    ASSERT_EQ(Text(), last) << s().Screen();
    if (ahead > 0) {
      Command("undo " + std::to_string(ahead));
      ASSERT_EQ(Text(), edited) << s().Screen();
    }
    ++sequences;
  }
  std::cout << "[ undo    ] " << sequences << " random sequences (seed " << seed << ")\n";
}

}  // namespace
}  // namespace scrivon::testing

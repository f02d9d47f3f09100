#include "core/help_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "commands/line_commands.h"
#include "core/command_table.h"
#include "harness/harness.h"
#include "platform/console.h"
#include "screen/tones.h"

namespace scrivon::testing {
namespace {

// every cell with its attribute, the cursor and its shape
struct Snapshot {
  ScreenMemory cells;
  std::optional<std::pair<int, int>> cursor;
  uint8_t cursor_start;
  uint8_t cursor_end;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(Session& s) {
  return {s.console().Cells(), s.Cursor(), s.console().CursorStart(), s.console().CursorEnd()};
}

bool OnScreen(Session& s, const std::string& text) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (s.Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// the page shown: its caption in the title box and its number in the bar
void ExpectPage(Session& s, int page, const char* caption) {
  EXPECT_NE(s.Row(3).find(caption), std::string::npos) << s.Screen();
  const std::string number = "Page " + std::to_string(page) + " of " + std::to_string(kHelpPages);
  EXPECT_NE(s.Row(24).find(number), std::string::npos) << s.Screen();
}

EditMode Mode(Session& s) { return s.editor().session.edit_mode; }

TEST(Help, ReturnsToTheCommandLineWithTheScreenAsItWas) {
  struct Case {
    const char* name;
    bool new_file;
    const char* to_command_line;  // from the start of the session
    const char* verb;
  };
  const Case cases[] = {
      // the cursor in the middle of a line, SWAP to the command line
      {"from the text", false, "<Down><Down><Right><Right><F2>", "help"},
      // a line half typed in INPUT mode is kept when SWAP leaves it
      {"from INPUT mode", true, "half a line<F2>", "?"},
      // another key set, a command run before, and the shortest form
      {"from the command line", false, "<F2><F1>down 1<Enter>", "h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.SetEnv("SCRIVON_EOL", "auto");
    if (!c.new_file) s.WriteFile("a.txt", "one\r\ntwo\r\nthree\r\n");
    s.Start({c.new_file ? "new.txt" : "a.txt"});
    s.Keys(c.to_command_line);
    ASSERT_EQ(Mode(s), EditMode::Command) << s.Screen();
    const Snapshot before = Take(s);

    s.Keys(std::string(c.verb) + "<Enter>");
    ExpectPage(s, 1, "Help: Keys");
    // the keys go to the pages, not to the text or the command line
    s.Keys("<PgDn><PgUp>");
    ExpectPage(s, 1, "Help: Keys");
    s.Tones();
    s.Keys("x");
    EXPECT_TRUE(s.Tones().empty());

    EXPECT_EQ(Mode(s), EditMode::Command);
    EXPECT_TRUE(Take(s) == before) << s.Screen();

    // nothing typed before was lost: END saves it
    s.Keys("end<Enter>");
    if (!c.new_file) s.Keys("Y");
    EXPECT_EQ(s.ReadFile(c.new_file ? "new.txt" : "a.txt"),
              c.new_file ? "half a line\n" : "one\r\ntwo\r\nthree\r\n");
  }
}

TEST(Help, TheTextIsBackWhereTheUserLeftIt) {
  Session s;
  s.WriteFile("a.txt", "one\r\ntwo\r\nthree\r\n");
  s.Start({"a.txt"});
  s.Keys("<Down><Down><Right><Right>");
  const Snapshot in_text = Take(s);
  s.Keys("<F2>help<Enter><Esc><F2>");
  EXPECT_EQ(Mode(s), EditMode::Text);
  EXPECT_TRUE(Take(s) == in_text) << s.Screen();
}

TEST(Help, PagesTurnWithPgDnAndPgUpAndStopAtTheEnds) {
  struct Step {
    const char* key;
    int page;
    const char* caption;
    bool refused;  // before the first page and after the last
  };
  const Step steps[] = {
      {"<PgUp>", 1, "Help: Keys, Saving and Leaving", true},
      {"<PgDn>", 2, "Help: Commands", false},
      {"<PgDn>", 3, "Help: Line Commands", false},
      {"<PgDn>", 4, "Help: Modes and Editing Keys", false},
      {"<PgDn>", 4, "Help: Modes and Editing Keys", true},
      {"<PgUp>", 3, "Help: Line Commands", false},
  };
  Session s;
  s.WriteFile("a.txt", "one\r\n");
  s.Start({"a.txt"});
  s.Keys("<F2>help<Enter>");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.caption);
    s.Tones();
    s.Keys(step.key);
    EXPECT_EQ(s.Tones().empty(), !step.refused);
    ExpectPage(s, step.page, step.caption);
  }
  // the frame of the option screens: the title box and the separator bar
  EXPECT_EQ(s.Cells(1, 1, 1), "\xC9");
  EXPECT_NE(s.Row(2).find("Scrivon Full-Screen Text Editor"), std::string::npos);
  EXPECT_EQ(s.Cells(24, 1, 1), "\xCC");
  EXPECT_EQ(s.Cells(24, 80, 80), "\xB9");
  s.Keys("<Enter>");
  EXPECT_EQ(Mode(s), EditMode::Command);
  EXPECT_EQ(s.RowTrimmed(3).find("Help"), std::string::npos) << s.Screen();
}

// a window of 24 rows shows no row 24 of a full screen, so the title box
// tells the page and the paging keys instead of the bar
TEST(Help, AWindowOf24RowsTellsThePageInTheTitleBox) {
  Session s;
  s.console().SetInitialSize(24, 80);
  s.WriteFile("a.txt", "one\r\n");
  s.Start({"a.txt"});
  s.Keys("<F2>help<Enter>");
  EXPECT_NE(s.Row(3).find("Help: Keys, Saving and Leaving - Page 1 of 4, PgDn PgUp"),
            std::string::npos)
      << s.Screen();
  s.Keys("<PgDn>");
  EXPECT_NE(s.Row(3).find("Help: Commands - Page 2 of 4, PgDn PgUp"), std::string::npos)
      << s.Screen();
  s.Keys("<Enter>");
  EXPECT_EQ(Mode(s), EditMode::Command);
}

// the first page tells the keys from the key slots as they stand: the
// current set with what each key does, the other sets with their labels
TEST(Help, TheKeysPageFollowsTheKeySlots) {
  struct Case {
    const char* name;
    bool read_only;
    const char* keys;  // on the command line, before HELP
    int set;
    const char* f3_row;
    const char* save_line;
  };
  const Case cases[] = {
      {"set 0", false, "", 0, "F3    LINE    between the text and the prefix area",
       "To save and leave:       END on the command line, or F3 (END) in set 1."},
      {"set 1", false, "<F1>", 1, "F3    END     save the text and end the session",
       "To save and leave:       END on the command line, or F3 (END) in set 1."},
      // a read-only session has no LINE and no END key
      {"read only", true, "", 0, "F3", "The text is read only: END refuses to save it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.WriteFile("a.txt", "one\r\n");
    if (c.read_only) {
      // no output named, Read Only on (F4), EDIT (F9)
      s.Start({});
      s.Keys("a.txt<Enter><C-End><F4>Y<Enter><F3><F9>");
    } else {
      s.Start({"a.txt"});
      s.Keys("<F2>");
    }
    ASSERT_EQ(Mode(s), EditMode::Command) << s.Screen();
    s.Keys(std::string(c.keys) + "help<Enter>");
    EXPECT_TRUE(OnScreen(s, "Key set " + std::to_string(c.set) + ",")) << s.Screen();
    EXPECT_TRUE(OnScreen(s, c.save_line)) << s.Screen();
    bool found = false;
    for (int row = 5; row < 24; ++row)
      found = found || s.RowTrimmed(row) == std::string(" ") + c.f3_row;
    EXPECT_TRUE(found) << s.Screen();
    // the other three sets, in the order KEYS steps through them
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(OnScreen(s, "Set " + std::to_string((c.set + i) % 4) + " 1 KEYS ")) << s.Screen();
    }
  }
}

// every verb of the command table and of the line-command table is on its
// page, so that the pages cannot lose a command the program has
TEST(Help, EveryCommandAndLineCommandIsOnItsPage) {
  Session s;
  s.WriteFile("a.txt", "one\r\n");
  s.Start({"a.txt"});
  s.Keys("<F2>help<Enter><PgDn>");
  auto page_words = [&s] {
    std::string words = " ";
    for (int row = 5; row < 24; ++row) {
      for (char c : s.Row(row)) words += (c == ',' || c == '(' || c == ')') ? ' ' : c;
      words += ' ';
    }
    return words;
  };
  const std::string commands = page_words();
  for (const CommandRow& row : CommandTable()) {
    EXPECT_NE(commands.find(" " + std::string(row.name) + " "), std::string::npos) << row.name;
  }
  s.Keys("<PgDn>");
  const std::string line_commands = page_words();
  for (const LineCommandRow& row : LineCommandTable()) {
    EXPECT_NE(line_commands.find(" " + std::string(row.name) + " "), std::string::npos) << row.name;
  }
}

// HELP and ? come after every older row: each abbreviation of an older name
// still finds the row it found before they were added
TEST(Help, NoAbbreviationChangesItsCommand) {
  const char* const kOlderNames[] = {
      "BOTTOM",  "CD",      "CHANGED", "CU",      "CHANGEU", "CF",      "CHANGEF", "CL",
      "CHANGEL", "COLUMN",  "DOWN",    "DIR",     "END",     "ECLOSE",  "EOPEN",   "FILES",
      "GET",     "LEFT",    "LINENO",  "MERGE",   "MLOAD",   "NEXT",    "PRINT",   "PUT",
      "QUIT",    "RIGHT",   "SD",      "SEARCHD", "SU",      "SEARCHU", "SF",      "SEARCHF",
      "SL",      "SEARCHL", "TOP",     "UP",      "UNDO",    "REDO",
  };
  const auto table = CommandTable();
  ASSERT_GT(table.size(), std::size(kOlderNames));
  for (size_t i = 0; i < std::size(kOlderNames); ++i) EXPECT_EQ(table[i].name, kOlderNames[i]);
  for (const char* name : kOlderNames) {
    const std::string full = name;
    for (size_t n = 1; n <= full.size(); ++n) {
      const std::string word = full.substr(0, n);
      const char* expected = nullptr;
      for (const char* older : kOlderNames) {
        if (std::string(older).starts_with(word)) {
          expected = older;
          break;
        }
      }
      const CommandRow* row = LookupVerb(table, word, kCommandClass);
      ASSERT_NE(row, nullptr) << word;
      EXPECT_EQ(row->name, expected) << word;
    }
  }
  for (const char* word : {"H", "HE", "HEL", "HELP", "?"}) {
    const CommandRow* row = LookupVerb(table, word, kCommandClass);
    ASSERT_NE(row, nullptr) << word;
    EXPECT_EQ(row->handler, LookupVerb(table, "HELP", kCommandClass)->handler) << word;
  }
  EXPECT_EQ(LookupVerb(table, "HELPS", kCommandClass), nullptr);
}

}  // namespace
}  // namespace scrivon::testing

// The text's own table of characters beyond code page 437, as the user
// meets it: typed and pasted characters take their table byte or the next
// free one, or their UTF-8 bytes when none is left (refused where the text's
// glyphs would then spell characters), a control byte that is a table byte
// is refused, MERGE brings its file's characters in, searches and changes
// match them, the printer gets their plain forms, and Re-Cycle forgets what
// holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/editor.h"
#include "harness/harness.h"
#include "screen/tones.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

constexpr ToneRecord kShortLow{kLowToneDivisor, kShortToneUnits};
constexpr const char* kUnkept =
    "ERROR: Character NOT accepted: the text's glyphs would spell characters.";

// nineteen letters of one cell that code page 437 has no byte for: they
// take every free byte of a table
const std::string kNineteen = "АБВГДЕЖЗИЙКЛМНОПРСТ";

int Count(const std::vector<ToneRecord>& tones, ToneRecord t) {
  return static_cast<int>(std::count(tones.begin(), tones.end(), t));
}

// a row of the screen dump: the glyphs the terminal shows, in UTF-8
std::string DumpRow(const Session& s, int row) {
  const std::string dump = s.Screen();
  size_t at = 0;
  for (int r = 1; r < row; ++r) at = dump.find('\n', at) + 1;
  return dump.substr(at, dump.find('\n', at) - at);
}

// a.txt with `file` as its bytes in an edit session read as UTF-8, Extend
// ASCII on, the cursor on the START bar
struct Edit {
  Session s;
  explicit Edit(const std::string& file) {
    s.SetEnv("SCRIVON_CHARSET", "utf8");
    s.SetEnv("SCRIVON_EOL", "lf");
    s.WriteFile("a.txt", file);
    s.Start({"a.txt"});
    s.editor().profile.SetEditOption(edit_option::kExtendAscii, true);
    s.Tones();
  }
  Editor& state() { return s.editor(); }
  std::string Message() { return s.RowTrimmed(25); }
  // `text` typed or pasted at the start of line 1, in insert mode
  void Put(const std::string& text, bool pasted) {
    s.Keys("<Down><Ins>");
    if (pasted) {
      s.Paste(text);
    } else {
      s.Keys(text);
    }
  }
  // END, and the file it wrote
  std::string Saved() {
    if (state().session.edit_mode != EditMode::Command) s.Keys("<F2>");
    s.Keys("end<Enter>");
    // "SAVE anyway?" for a text not changed
    if (!s.Finished()) s.Keys("y");
    EXPECT_TRUE(s.Finished()) << s.Screen();
    return s.ReadFile("a.txt");
  }
};

TEST(TableCharacters, TypedAndPastedCharactersTakeATableByteOrTheirBytes) {
  struct Case {
    const char* what;
    std::string file;
    std::string saved;  // after ’ typed and pasted at the start of line 1
  };
  const Case cases[] = {
      {"a text whose table holds it", "it\u2019s\n", "\u2019\u2019it\u2019s\n"},
      {"a text whose table does not yet", "plain\n", "\u2019\u2019plain\n"},
      {"a text whose table is full", kNineteen + "\n", "\u2019\u2019" + kNineteen + "\n"},
  };
  for (const Case& c : cases) {
    for (const bool pasted : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (pasted ? ", pasted" : ", typed"));
      Edit e(c.file);
      e.Put("\u2019\u2019", pasted);
      EXPECT_EQ(Count(e.s.Tones(), kShortLow), 0) << e.s.Screen();
      // one cell each, shown as itself, while a byte was left for it
      const bool full = c.file == kNineteen + "\n";
      EXPECT_EQ(e.state().session.keeps_sequences, full);
      if (!full) {
        EXPECT_EQ(e.s.Shown(2).substr(0, 2), "\x01\x01");
        EXPECT_NE(DumpRow(e.s, 2).find("\u2551\u2019\u2019"), std::string::npos) << e.s.Screen();
      }
      EXPECT_EQ(e.Saved(), c.saved);
    }
  }
}

TEST(TableCharacters, ACharacterWithNoByteLeftIsRefusedWhereGlyphsWouldSpellCharacters) {
  struct Case {
    const char* what;
    std::string file;
    std::string character;
    bool refused;
  };
  const Case cases[] = {
      {"an emoji in an ASCII text", "plain\n", "\U0001F600", false},
      // the glyphs ─┐ are the bytes C4 BF, which spell Ŀ
      {"an emoji in a text with box drawing", "\u250c\u2500\u2510\n", "\U0001F600", true},
      {"a table full, with box drawing", kNineteen + " \u2500\u2510\n", "\u2019", true},
      {"a table full, without box drawing", kNineteen + "\n", "\u2019", false},
  };
  for (const Case& c : cases) {
    for (const bool pasted : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (pasted ? ", pasted" : ", typed"));
      Edit e(c.file);
      e.Put("a" + c.character, pasted);
      if (c.refused) {
        EXPECT_EQ(e.Message(), kUnkept) << e.s.Screen();
      }
      e.s.Keys("b");
      EXPECT_FALSE(e.state().session.keeps_sequences && c.refused);
      // typed: the character alone is refused; pasted: the whole paste
      const std::string in = c.refused ? (pasted ? "b" : "ab") : "a" + c.character + "b";
      EXPECT_EQ(e.Saved(), in + c.file);
    }
  }
}

TEST(TableCharacters, AControlByteThatIsATableByteIsRefused) {
  // 0x01 is ’ here; 0x03 is free, and no longer once the text holds it
  Edit e("it\u2019s\n");
  e.s.Keys("<Down><Ins><C-a><C-c>\u201c");
  EXPECT_EQ(Count(e.s.Tones(), kShortLow), 1);
  EXPECT_EQ(e.s.Shown(2), "\x03\x04it\x01s");
  // pasted, the control byte refuses the paste
  e.s.Paste("x\x01y");
  EXPECT_EQ(e.Message(),
            "ERROR: Pasted text holds characters NOT accepted here. Request cancelled.");
  // a data macro whose phrase holds it is refused too
  Profile& p = e.state().profile;
  const std::string phrase =
      "a\x01"
      "b";
  uint8_t* m = p.Macro(0);
  m[0] = data_macro::kDefined | data_macro::kPhrase;
  m[1] = static_cast<uint8_t>(phrase.size());
  std::copy(phrase.begin(), phrase.end(), m + 3);
  p.SetWord(profile_offset::kMacroCount, 1);
  e.s.Tones();
  e.s.Keys("<A-a>");
  EXPECT_EQ(Count(e.s.Tones(), kShortLow), 1) << e.s.Screen();
  EXPECT_EQ(e.Saved(), "\x03\u201cit\u2019s\n");
}

TEST(TableCharacters, SearchAndChangeArgumentsHoldTableCharacters) {
  Edit e("a dog's life\nit\u2019s a dog\u2019s life\n");
  e.s.Keys("<F2>sd /g\u2019s/");
  // the command line shows the character as itself
  EXPECT_NE(DumpRow(e.s, 24).find("sd /g\u2019s/"), std::string::npos) << e.s.Screen();
  e.s.Keys("<Enter>");
  EXPECT_EQ(e.state().text.CursorRow, 3) << e.s.Screen();
  e.s.Keys("top<Enter>cd /\u2019/'/ *<Enter>");
  EXPECT_EQ(e.Saved(), "a dog's life\nit's a dog's life\n");
}

TEST(TableCharacters, MergeBringsItsFilesCharactersIntoTheTable) {
  {
    Edit e("it\u2019s\n");
    e.s.WriteFile("b.txt", "\u201cquoted\u201d \u2014 it\u2019s\n");
    e.s.Keys("<Down><F2>merge b.txt<Enter>");
    EXPECT_EQ(e.s.Shown(3), "\x03quoted\x04 \x05 it\x01s") << e.s.Screen();
    EXPECT_EQ(e.Saved(), "it\u2019s\n\u201cquoted\u201d \u2014 it\u2019s\n");
  }
  {
    // a raw control byte that is a table byte refuses the merge whole
    Edit e("it\u2019s\n");
    e.s.WriteFile("b.txt", "\u201cquoted\u201d\nraw \x01 byte\n");
    e.s.Keys("<Down><F2>merge b.txt<Enter>");
    EXPECT_EQ(e.Message(), "ERROR: File holds characters NOT accepted in this text. Cannot MERGE.");
    EXPECT_EQ(e.state().session.table.ByteOf(U'\u201c'), std::nullopt);
    EXPECT_EQ(e.Saved(), "it\u2019s\n");
  }
  {
    // a character with no byte for it, beside box corners, refuses it too
    Edit e("\u250c\u2500\u2510\n");
    e.s.WriteFile("b.txt", "\u201cok\u201d \U0001F600\n");
    e.s.Keys("<Down><F2>merge b.txt<Enter>");
    EXPECT_EQ(e.Message(), kUnkept);
    EXPECT_EQ(e.Saved(), "\u250c\u2500\u2510\n");
  }
}

TEST(TableCharacters, ThePrinterGetsPlainForms) {
  Edit e("Caf\u00e9 \u2014 \u201c12\u201d \u20ac\u2026 \u0105\u0142 \u0416\n");
  e.s.Keys("<F2>print<Enter><Enter>");
  const std::string printed = e.s.ReadFile("lpt1.prn");
  EXPECT_NE(printed.find("Caf\x82 - \"12\" EUR... al ?"), std::string::npos)
      << ::testing::PrintToString(printed);
}

TEST(TableCharacters, UndoTakesATypedTableCharacterBack) {
  Edit e("plain\n");
  e.s.Keys("<Down><Ins>\u2019<Down><C-z>");
  EXPECT_EQ(e.s.Text(), "plain\n");
  // the byte keeps its meaning: the character typed again takes it
  e.s.Keys("\u2019");
  EXPECT_EQ(e.s.Shown(2), "\x01plain") << e.s.Screen();
  EXPECT_EQ(e.Saved(), "\u2019plain\n");
}

TEST(TableCharacters, ReCycleForgetsWhatHoldsTheLastTextsTableBytes) {
  Edit e("it\u2019s\nplain\n");
  e.s.WriteFile("b.txt", "other\n");
  // MENUS: Re-Cycle on
  e.s.Keys("<F1><F7><Up><Up><Up>Y<Enter><F10>");
  ASSERT_TRUE(e.state().profile.FileOption(file_option::kReCycle)) << e.s.Screen();
  e.s.Keys("<F2>sd /plain/<Enter>sd /t\u2019s/<Enter>");
  ASSERT_TRUE(e.state().commands.search.SearchDefined);
  e.s.Keys("quit<Enter>");
  ASSERT_EQ(e.s.Cells(5, 32, 48), " Primary Options ") << e.s.Screen();
  e.s.Keys("<End>b.txt<Enter><Enter><F9>");
  ASSERT_EQ(e.state().session.edit_mode, EditMode::Text) << e.s.Screen();
  EXPECT_FALSE(e.state().commands.search.SearchDefined);
  std::vector<std::string> history;
  for (const CommandHistoryEntry& entry : e.state().ui.history) {
    if (!entry.Empty())
      history.emplace_back(entry.bytes.begin(), entry.bytes.begin() + entry.length);
  }
  ASSERT_FALSE(history.empty());
  for (const std::string& h : history) EXPECT_EQ(h.find('\x01'), std::string::npos) << h;
  EXPECT_NE(std::find_if(history.begin(), history.end(),
                         [](const std::string& h) { return h.find("plain") != std::string::npos; }),
            history.end());
}

TEST(TableCharacters, ACharacterOnTheByteOfBackspaceIsTypedAsItself) {
  // ż ł ć ę have 0x01 and 0x03 to 0x05; Ł, ź and ą take 0x06, 0x07 and 0x08
  Edit e("Za\u017c\u00f3\u0142\u0107 g\u0119\n");
  e.s.Keys("<Down>\u0141\u00f3d\u017a \u0105");
  EXPECT_EQ(e.state().session.table.ByteOf(U'\u0105'), 0x08);
  // and Backspace stays Backspace
  e.s.Keys("<BS><BS>!");
  EXPECT_EQ(Count(e.s.Tones(), kShortLow), 0);
  EXPECT_EQ(e.Saved(), "\u0141\u00f3d\u017a!g\u0119\n");
}

}  // namespace
}  // namespace scrivon::testing

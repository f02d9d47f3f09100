/*
 * Drives the screen routines against a virtual console and compares the cells, cursor, video mode
 * and tones they leave. A test first calls SetUp with a video mode, because the drawing calls do
 * nothing until a display kind is known. Driver rows and columns count from 1 and console cells
 * from 0, and the helpers convert between them. The driver keeps a cursor of its own, which
 * drawing advances while the hardware cursor can stay behind, so the two are checked separately.
 */
#include "screen/screen_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/editor.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"
#include "screen/program_calls.h"
#include "screen/screen_items.h"
#include "screen/text_bars.h"
#include "screen/tones.h"
#include "text/line_record.h"

namespace scrivon {
namespace {

// The editor is built from the console, Dos and printer objects, so it is declared after them and
// destroyed before them. The unique_ptr members let these objects be built in the constructor
// body, once the start directory is set.
class ScreenDriverTest : public ::testing::Test {
 protected:
  ScreenDriverTest() {
    process_.start_directory = "/tmp";
    dos_ = std::make_unique<Dos>(process_);
    printers_ = std::make_unique<PrinterPorts>(process_);
    ed_ = std::make_unique<Editor>(console_, *dos_, *printers_, process_);
  }

  // sets the display up from the console's starting mode
  void SetUp(uint8_t mode, bool second_adapter = false) {
    // Takes arguments, so it is not the SetUp() that GoogleTest runs by itself; each test calls
    // it, and may do so repeatedly to change modes. The mode and the adapter go in first because
    // SetUpDisplay reads them.
    console_.SetInitialVideoMode(mode);
    console_.SetSecondAdapter(second_adapter);
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(SetUpDisplay(ed()));
  }

  Editor& ed() { return *ed_; }
  const ScreenState& screen() { return ed_->screen; }

  // fills every row with its own letter ('A' for row 1...) in attribute 0x70
  void MarkRows() {
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns; ++c)
        console_.At(r, c) = Cell{static_cast<uint8_t>('A' + r), 0x70};
  }
  // the letters of rows 1..25 ('.' for a blank row)
  std::string RowLetters() {
    std::string s;
    for (int r = 0; r < kScreenRows; ++r) {
      // Column 1 stands for the whole row, so text drawn further right does not show in the
      // result.
      const uint8_t ch = console_.At(r, 0).character;
      s += ch == ' ' ? '.' : static_cast<char>(ch);
    }
    return s;
  }
  std::string RowText(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(console_.At(row - 1, c - 1).character);
    return s;
  }
  uint8_t Attr(int row, int column) { return console_.At(row - 1, column - 1).attribute; }
  using Lines = std::pair<int, int>;
  Lines Shape() { return {console_.CursorStart(), console_.CursorEnd()}; }
  // The driver's own position, which can differ from console_.CursorPosition().
  std::pair<int, int> Driver() { return {DriverCursorRow(ed()), DriverCursorColumn(ed())}; }

  ProcessContext process_;
  VirtualConsole console_;
  std::unique_ptr<Dos> dos_;
  std::unique_ptr<PrinterPorts> printers_;
  std::unique_ptr<Editor> ed_;
};

TEST_F(ScreenDriverTest, NothingIsDrawnBeforeTheDisplayIsSetUp) {
  console_.At(0, 0) = Cell{'x', 0x70};
  ClearScreen(ed());
  PutCell(ed(), 'y', attr::kBright);
  PutTemplate(ed(), "abc\n");
  EXPECT_EQ(console_.At(0, 0), (Cell{'x', 0x70}));
  EXPECT_EQ(screen().CurrentDisplay, DisplayKind::None);
}

TEST_F(ScreenDriverTest, SetUpTakesTheCurrentKindAndClearsInItsNormalAttribute) {
  struct Case {
    uint8_t mode;
    DisplayKind kind;
    uint8_t normal;
  };
  for (const Case c : {Case{3, DisplayKind::Colour80, 0x17}, Case{7, DisplayKind::Monochrome, 0x07},
                       Case{2, DisplayKind::BlackAndWhite80, 0x07}}) {
    // The marker differs from a cleared cell in both character and attribute, so clearing has to
    // rewrite both.
    console_.At(5, 5) = Cell{'x', 0x4F};
    SetUp(c.mode);
    EXPECT_EQ(screen().CurrentDisplay, c.kind);
    EXPECT_EQ(screen().StartupDisplay, c.kind);
    EXPECT_EQ(console_.At(5, 5), (Cell{' ', c.normal})) << int(c.mode);
    EXPECT_EQ(console_.At(24, 79), (Cell{' ', c.normal}));
    EXPECT_EQ(ed().screen.ScreenWidth, 80);
    // overtype is current and the cursor hidden; showing it gives overtype
    EXPECT_TRUE(console_.CursorHidden());
    EXPECT_EQ(screen().shape, CursorShape::Overtype);
    EXPECT_EQ(Driver(), (std::pair{1, 1}));
  }
}

TEST_F(ScreenDriverTest, UnsupportedModeFallsBackToBlackAndWhiteAndKeepsIt) {
  // Bits 0x30 of the equipment word name the display type. They have to change with the mode, here
  // from 0x10 to 0x20.
  console_.SetEquipmentWord(0x0010);  // 40-column colour
  SetUp(1);                           // 40 x 25 colour text
  EXPECT_EQ(console_.VideoMode(), video_mode::kBlackAndWhite80);
  EXPECT_EQ(screen().CurrentDisplay, DisplayKind::BlackAndWhite80);
  // The fallback also replaces the start-up kind, so the 40-column mode is not what gets
  // remembered.
  EXPECT_EQ(screen().StartupDisplay, DisplayKind::BlackAndWhite80);
  EXPECT_EQ(console_.EquipmentWord() & 0x30, 0x20);
  EXPECT_EQ(Attr(1, 1), 0x07);
}

TEST_F(ScreenDriverTest, SecondDisplayTestLooksAtTheOtherAdapter) {
  // With mode 3 current the other adapter is the monochrome one, and with mode 7 the colour one;
  // the answer must be right from both sides.
  SetUp(3, false);
  EXPECT_FALSE(screen().SecondDisplay);
  SetUp(3, true);
  EXPECT_TRUE(screen().SecondDisplay);
  SetUp(7, true);
  EXPECT_TRUE(screen().SecondDisplay);
  SetUp(7, false);
  EXPECT_FALSE(screen().SecondDisplay);
}

TEST_F(ScreenDriverTest, SetDisplaySwitchesAdaptersOnlyWhereTheOtherExists) {
  SetUp(3, false);
  // A refused switch must leave both the current kind and the equipment bits as they were.
  EXPECT_FALSE(SetDisplay(ed(), DisplayKind::Monochrome));
  EXPECT_EQ(screen().CurrentDisplay, DisplayKind::Colour80);
  EXPECT_EQ(console_.EquipmentWord() & 0x30, 0x20);
  EXPECT_FALSE(SetDisplay(ed(), static_cast<DisplayKind>(4)));

  SetUp(3, true);
  ASSERT_TRUE(SetDisplay(ed(), DisplayKind::Monochrome));
  EXPECT_EQ(console_.VideoMode(), video_mode::kMonochrome);
  EXPECT_EQ(console_.EquipmentWord() & 0x30, 0x30);
  EXPECT_EQ(Attr(10, 10), 0x07);
  // the kind found at set-up stays what is put back at exit
  EXPECT_EQ(screen().StartupDisplay, DisplayKind::Colour80);
}

TEST_F(ScreenDriverTest, AttributeIndicesFollowTheDisplayKind) {
  // The position in the array is the attribute index. In monochrome, indices 2 and 4 give the same
  // byte, so an index cannot be worked out again from a cell.
  const uint8_t colour[] = {0x17, 0x1E, 0x74, 0x0E, 0x47, 0x4F, 0x9E, 0xF4};
  const uint8_t mono[] = {0x07, 0x0F, 0x70, 0x09, 0x70, 0x78, 0x8F, 0xF0};
  for (uint8_t mode : {uint8_t{3}, uint8_t{7}}) {
    SetUp(mode);
    SetCursor(ed(), 5, 1);
    for (uint8_t i = 0; i < 8; ++i) PutCell(ed(), '0' + i, i);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(Attr(5, 1 + i), mode == 3 ? colour[i] : mono[i])
          << "mode " << int(mode) << " index " << i;
    EXPECT_EQ(RowText(5, 1, 9), "01234567 ");
  }
}

TEST_F(ScreenDriverTest, PutCellStopsBeyondColumn80) {
  SetUp(3);
  // The two cells fill columns 79 and 80 and leave the driver at 81, one past the row. That column
  // marks the row as full, so the third cell is dropped and does not wrap to row 4.
  SetCursor(ed(), 3, 79);
  PutCell(ed(), 'a', attr::kBright);
  PutCell(ed(), 'b', attr::kBright);
  EXPECT_EQ(Driver(), (std::pair{3, 81}));
  PutCell(ed(), 'c', attr::kBright);
  EXPECT_EQ(RowText(3, 79, 80), "ab");
  EXPECT_EQ(RowText(4, 1, 1), " ");
  // the hardware cursor stays where SetCursor put it
  EXPECT_EQ(console_.CursorPosition(), 2 * 80 + 78);
}

TEST_F(ScreenDriverTest, PutTemplateSwitchesAttributesAndEndsAtTheLineFeed) {
  SetUp(3);
  // Byte 0x1B takes the next byte as an attribute index. The literal below is split after each
  // index because a hex escape swallows all hex digits that follow, and c, d and e are hex digits.
  // The text covers columns 11 to 15 and leaves the cursor at 16.
  SetCursor(ed(), 2, 11);
  // the line feed ends it: what follows belongs to the next template
  PutTemplate(ed(),
              "ab\x1b\x05"
              "cd\x1b\x01"
              "e\nnext");
  EXPECT_EQ(RowText(2, 10, 16), " abcde ");
  const uint8_t want[] = {0x17, 0x17, 0x4F, 0x4F, 0x1E};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Attr(2, 11 + i), want[i]) << i;
  EXPECT_EQ(Driver(), (std::pair{2, 16}));
  // a second template goes on from there, again from attribute 0
  PutTemplate(ed(), "f\n");
  EXPECT_EQ(RowText(2, 16, 17), "f ");
  EXPECT_EQ(Attr(2, 16), 0x17);
}

TEST_F(ScreenDriverTest, PutTemplateCutsAtColumn80AndDrawsNothingFromIt) {
  SetUp(3);
  MarkRows();
  // Columns 75 to 80 have room for six of the ten characters, 0 to 5. Unlike PutCell, PutTemplate
  // leaves the cursor at 80 and not 81, so a cursor at 80 has to count as a full row; otherwise
  // the next template would overwrite the 5.
  SetCursor(ed(), 7, 75);
  PutTemplate(ed(), "0123456789\n");
  EXPECT_EQ(RowText(7, 74, 80),
            "G01234"
            "5");
  EXPECT_EQ(RowText(8, 1, 5), "HHHHH");  // nothing ran into the next row
  EXPECT_EQ(Driver(), (std::pair{7, 80}));

  // from column 80 nothing at all, not even the one cell that would fit
  PutTemplate(ed(), "xyz\n");
  EXPECT_EQ(RowText(7, 80, 80), "5");
  SetCursor(ed(), 9, 80);
  PutTemplate(ed(), "x\n");
  EXPECT_EQ(RowText(9, 80, 80), "I");
  EXPECT_EQ(Attr(9, 80), 0x70);
  EXPECT_EQ(Driver(), (std::pair{9, 80}));
}

TEST_F(ScreenDriverTest, PutTemplateStopsAtAnEscapeWithoutItsIndex) {
  SetUp(3);
  SetCursor(ed(), 1, 1);
  // The explicit lengths bound the views. In the first, the line feed after the escape ends the
  // template and is not taken as an index. In the second, the view ends right after the escape,
  // and nothing beyond it may be read. The c lands in column 3, so the first call left the cursor
  // usable.
  PutTemplate(ed(), std::string_view("ab\x1b\nzz", 6));
  PutTemplate(ed(), std::string_view("c\x1b", 2));
  EXPECT_EQ(RowText(1, 1, 5), "abc  ");
}

TEST_F(ScreenDriverTest, ClearRowBlanksTheCursorRowOnly) {
  SetUp(3);
  MarkRows();
  // The cursor starts in mid-row to show that the whole row is blanked, not just the part to its
  // right, and that the cursor returns to column 1.
  SetCursor(ed(), 25, 40);
  ClearRow(ed());
  EXPECT_EQ(RowLetters(), "ABCDEFGHIJKLMNOPQRSTUVWX.");
  EXPECT_EQ(Attr(25, 80), 0x17);
  EXPECT_EQ(Driver(), (std::pair{25, 1}));
}

TEST_F(ScreenDriverTest, ScrollingMovesTextRowsAndNeverRow25) {
  struct Case {
    bool up;
    int n;
    const char* rows;
  };
  // Y is row 25 and has to stay last in each result. A count of 24 empties the text area
  // completely.
  const Case cases[] = {
      {true, 1, "BCDEFGHIJKLMNOPQRSTUVWX.Y"},  {true, 5, "FGHIJKLMNOPQRSTUVWX.....Y"},
      {true, 24, "........................Y"}, {false, 1, ".ABCDEFGHIJKLMNOPQRSTUVWY"},
      {false, 3, "...ABCDEFGHIJKLMNOPQRSTUY"}, {false, 24, "........................Y"},
  };
  SetUp(3);
  for (const auto& c : cases) {
    MarkRows();
    if (c.up) {
      ScrollRowsUp(ed(), c.n);
    } else {
      ScrollRowsDown(ed(), c.n);
    }
    EXPECT_EQ(RowLetters(), c.rows) << (c.up ? "up " : "down ") << c.n;
  }
  MarkRows();
  // Rows 23 and 24 are new and take the normal attribute; row 22 now holds the former row 24 with
  // the attribute it had.
  ScrollRowsUp(ed(), 2);
  EXPECT_EQ(Attr(24, 1), 0x17);
  EXPECT_EQ(Attr(22, 1), 0x70);
}

TEST_F(ScreenDriverTest, OpenRowBelowAndCloseRow) {
  struct Case {
    const char* name;
    bool open;
    int row;
    const char* rows;
    std::pair<int, int> cursor;
  };
  // Opening below 10 moves rows 11 to 23 down one and puts the cursor on the new row 11. Closing
  // 10 drops J, moves rows 11 to 23 up one and blanks row 24, so W stands in both rows 22 and 23
  // until the caller redraws. Closing leaves the cursor where it was.
  const Case cases[] = {
      // the former row 24 is lost
      {"open below 10", true, 10, "ABCDEFGHIJ.KLMNOPQRSTUVWY", {11, 1}},
      {"open below 23", true, 23, "ABCDEFGHIJKLMNOPQRSTUVW.Y", {24, 1}},
      // row 24 scrolls the text area up
      {"open below 24", true, 24, "BCDEFGHIJKLMNOPQRSTUVWX.Y", {24, 1}},
      // row 23 keeps its cells; the caller redraws rows 23 and 24
      {"close 10", false, 10, "ABCDEFGHIKLMNOPQRSTUVWW.Y", {10, 5}},
      {"close 23", false, 23, "ABCDEFGHIJKLMNOPQRSTUVW.Y", {23, 5}},
      {"close 24", false, 24, "ABCDEFGHIJKLMNOPQRSTUVW.Y", {24, 5}},
  };
  SetUp(3);
  for (const auto& c : cases) {
    MarkRows();
    SetCursor(ed(), c.row, 5);
    if (c.open) {
      OpenRowBelow(ed());
    } else {
      CloseRow(ed());
    }
    EXPECT_EQ(RowLetters(), c.rows) << c.name;
    EXPECT_EQ(Driver(), c.cursor) << c.name;
  }
}

TEST_F(ScreenDriverTest, CursorMovesStayOnTheRowAndShapesAreShown) {
  SetUp(3);
  // A move off either end of the row is ignored, so the cursor does not wrap to a neighbouring
  // row. The console counts cells from 0: row 4 covers 240 to 319.
  SetCursor(ed(), 4, 1);
  CursorLeft(ed());
  EXPECT_EQ(console_.CursorPosition(), 3 * 80);
  SetCursor(ed(), 4, 80);
  CursorRight(ed());
  EXPECT_EQ(Driver(), (std::pair{4, 80}));
  SaveCursor(ed());
  SetCursor(ed(), 25, 1);
  // Restoring has to move the hardware cursor too, not just the driver's record of it.
  RestoreCursor(ed());
  EXPECT_EQ(console_.CursorPosition(), 3 * 80 + 79);

  InsertShape(ed());
  EXPECT_EQ(Shape(), (Lines{0, 7}));
  HideCursor(ed());
  EXPECT_TRUE(console_.CursorHidden());
  ShowCursor(ed());  // the shape kept through hiding
  EXPECT_EQ(console_.CursorStart(), 0);
  OvertypeShape(ed());
  EXPECT_EQ(Shape(), (Lines{7, 7}));

  SetUp(7);
  InsertShape(ed());
  EXPECT_EQ(Shape(), (Lines{0, 12}));
  OvertypeShape(ed());
  EXPECT_EQ(Shape(), (Lines{11, 12}));
  HideCursor(ed());
  EXPECT_TRUE(console_.CursorHidden());
}

TEST_F(ScreenDriverTest, BarsFillTheTextColumns) {
  struct Case {
    std::string_view tmpl;
    int caption_from;
    std::string caption;
  };
  const Case cases[] = {
      {kStartOfTextBarTemplate, 38, " START OF TEXT "},
      {kEndOfTextBarTemplate, 39, " END OF TEXT "},
  };
  SetUp(3);
  for (const auto& c : cases) {
    ClearScreen(ed());
    // A bar fills the 72 columns from 9 to 80. The caption's length counts its outer spaces, so
    // the 15 characters of the first take columns 38 to 52, and the 13 of the second columns 39 to
    // 51.
    SetCursor(ed(), 12, kBarColumn);
    PutTemplate(ed(), c.tmpl);
    const int caption_to = c.caption_from + static_cast<int>(c.caption.size()) - 1;
    EXPECT_EQ(RowText(12, 8, 8), " ");
    EXPECT_EQ(console_.At(11, 8).character, 0xC6);
    EXPECT_EQ(console_.At(11, 79).character, 0xB5);
    EXPECT_EQ(RowText(12, c.caption_from, caption_to), c.caption);
    for (int col = 9; col <= 80; ++col) {
      const bool caption = col >= c.caption_from && col <= caption_to;
      EXPECT_EQ(Attr(12, col), caption ? 0x4F : 0x1E) << c.caption << " column " << col;
      if (!caption && col > 9 && col < 80) {
        EXPECT_EQ(console_.At(11, col - 1).character, 0xCD) << c.caption << " column " << col;
      }
    }
    EXPECT_EQ(Driver(), (std::pair{12, 80}));
  }
}

TEST_F(ScreenDriverTest, DrawScreenClearsAndDrawsVisibleItems) {
  SetUp(3);
  MarkRows();
  LineRecord field;
  field.screen_column = 30;
  field.attribute = attr::kEmphasis;
  field.length = 3;
  field.data[0] = 'R';
  field.data[1] = 'E';
  field.data[2] = 'C';
  // TemplateItem takes the column before the row, so this is row 15, column 21. RecordItem gets
  // only a row; the column comes from the record.
  const ScreenItem title = TemplateItem(21, 15, "\x1b\x01Title\n");
  ScreenItem hidden = TemplateItem(1, 2, "hidden\n");
  // Hiding is an amount added to the item's kind, so an item should be hidden once only. The null
  // pointer below ends the list.
  hidden.kind += screen_item::kHidden;
  const ScreenItem record = RecordItem(9, field);
  const ScreenItem* const list[] = {&title, &hidden, &record, nullptr};

  // the screen alone, with no program above it: the record is left out
  ed().program = nullptr;
  DrawScreen(ed(), list);
  EXPECT_EQ(RowText(15, 20, 26), " Title ");
  EXPECT_EQ(Attr(15, 21), 0x1E);
  EXPECT_EQ(RowText(2, 1, 6), "      ");
  // Column 1 is blank in every row: the old letters are gone, and the hidden item, which would
  // start there in row 2, was not drawn.
  EXPECT_EQ(RowLetters(), std::string(25, '.'));
  EXPECT_EQ(RowText(9, 30, 32), "   ");

  // a stand-in for the text area's row drawing, at the record's own column
  struct RecordDrawing final : ProgramCalls {
    explicit RecordDrawing(ScreenContext& e) : ed(e) {}
    DeviceAnswer OnCriticalError(const DeviceError&) override { return DeviceAnswer::GiveUp; }
    std::optional<int> RunFunction(FunctionId) override { return std::nullopt; }
    void RefreshKeys() override {}
    // Records are drawn through the program interface, which is why DrawScreen leaves them out
    // when program is null.
    void DrawRecord(const LineRecord& r, int row) override {
      SetCursor(ed, row, r.screen_column);
      for (int i = 0; i < r.length; ++i) PutCell(ed, r.data[i], r.attribute);
    }
    void LayOutAfterResize(const ScreenGeometry&) override {}
    void LinesShifted(const TextChange&) override {}
    void LineGoing(const LineRecord&) override {}
    std::string_view PendingText(const LineRecord&) override { return {}; }
    bool TextSpellsCharacters() override { return false; }
    ScreenContext& ed;
  } drawing(ed());
  ed().program = &drawing;
  DrawScreen(ed(), list);
  // The local object goes out of scope before the editor does, so the pointer is set back to the
  // editor's own calls here.
  ed().program = &ed().calls;
  EXPECT_EQ(RowText(9, 29, 33), " REC ");
  EXPECT_EQ(Attr(9, 30), 0x4F);
}

TEST_F(ScreenDriverTest, TonesAtTheDefaultAudioLevel) {
  ShortHighTone(ed());
  ShortLowTone(ed());
  LongHighTone(ed());
  LongLowTone(ed());
  // Each pair is a divisor and a length; the smaller divisor gives the higher tone. The list
  // equals that of level 2 in the next test.
  EXPECT_EQ(console_.TakeTones(),
            (std::vector<ToneRecord>{{512, 1}, {2048, 1}, {512, 4}, {2048, 4}}));
}

TEST_F(ScreenDriverTest, AudioLevelSilencesTheShortThenTheHighTones) {
  struct Case {
    uint8_t level;
    std::vector<ToneRecord> heard;
  };
  const Case cases[] = {
      {0, {{2048, 4}}},
      {1, {{512, 4}, {2048, 4}}},
      {2, {{512, 1}, {2048, 1}, {512, 4}, {2048, 4}}},
  };
  for (const Case& c : cases) {
    // The level is changed in the profile alone, so each tone call has to read it afresh.
    // TakeTones empties the record, which keeps one level's tones out of the next comparison.
    ed().profile.SetByte(profile_offset::kAudioLevel, c.level);
    ShortHighTone(ed());
    ShortLowTone(ed());
    LongHighTone(ed());
    LongLowTone(ed());
    EXPECT_EQ(console_.TakeTones(), c.heard) << "level " << int(c.level);
  }
}

}  // namespace
}  // namespace scrivon

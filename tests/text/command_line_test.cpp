/*
 * Tests the command field on row 24, its history of four commands, and the status fields beside it
 * and on row 25. A command goes through PrepareCommandField, typing, RecordCommand and
 * ResetHistoryPosition in that order. Recall keys move the shared history position, where 1 is the
 * newest entry, 4 the oldest and 0 the plain field, and their result says whether the field must
 * be prepared again to show the entry. Status setters are followed by a draw call before the cells
 * are read.
 */
#include "text/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "screen/key_label_line.h"
#include "screen/messages.h"
#include "screen/screen_fixture.h"
#include "text/line_record.h"
#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

class CommandLineTest : public ScreenTest {
 protected:
  LineRecord& Field() { return ed().text.command_field; }
  int Position() const { return ed_.ui.history_position; }

  // the field's characters up to its line feed
  std::string FieldText() {
    // Stops at the line feed or at the record's length, whichever comes first, so a field of
    // length 0 gives an empty string.
    const LineRecord& f = Field();
    std::string s;
    for (int i = 0; i < f.length && f.data[i] != kLineFeed; ++i) {
      s.push_back(static_cast<char>(f.data[i]));
    }
    return s;
  }

  // what the line editor leaves when the user typed `text` and pressed Enter
  void Type(std::string_view text) {
    // Nothing checks the size here: the text and its line feed must fit in the record. The length
    // counts the line feed, so "two" gives 4.
    LineRecord& f = Field();
    std::copy(text.begin(), text.end(), f.data.begin());
    f.data[text.size()] = kLineFeed;
    f.length = static_cast<uint8_t>(text.size() + 1);
    // Marks the line as edited. Tests of an unchanged line call RecordCommand without going
    // through Type.
    f.Set(RecordFlag::Modified);
  }

  // one pass of the Command handler: prepare, type, Enter
  void Enter(std::string_view text) {
    // The position is reset last because RecordCommand uses it to find the entry that a changed
    // recalled command overwrites.
    PrepareCommandField(ed());
    Type(text);
    RecordCommand(ed());
    ResetHistoryPosition(ed());
  }

  // a recall key, then the field prepared again when it asks for it
  void Recall(KeyResult (*key)(TextContext&)) {
    // On Done the field is left alone; preparing it then would lose the text the user had typed.
    if (key(ed()) == KeyResult::EditLineAgain) PrepareCommandField(ed());
  }
};

TEST_F(CommandLineTest, TheCommandLineCarriesPromptAndStatusFields) {
  Profile& p = ed().profile;
  p.SetByte(profile_offset::kEditOptions,
            edit_option::kWordWrapping | edit_option::kAutoIndent | edit_option::kUpperCase);
  p.SetByte(profile_offset::kVtScrollInc, 5);
  p.SetByte(profile_offset::kHzScrollInc, 120);
  p.SetByte(profile_offset::kLeftBound, 1);
  p.SetByte(profile_offset::kRightBound, 254);
  SetSessionStatusFields(ed());
  SetFreeSpace(ed().text.buffer, 40000);
  DrawCommandLine(ed());
  // Numbers are right-aligned in fixed widths. The scroll increments have two columns each, so 5
  // shows as " 5" and 120 as "20". The literal is split where a digit follows \x1a, which would
  // otherwise become part of the escape.
  EXPECT_EQ(Text(24), "COMMAND\x10" + std::string(22, ' ') +
                          "MD\x1aW  I VS\x1a 5 HS\x1a"
                          "20 BN\x1a  1:254 WI\x1a  1: 72 SP\x1a"
                          "40000");
  struct Span {
    int first, last;
    uint8_t attr;
  };
  // The spans cover columns 1 to 80 without a gap: prompt and labels in attribute index 0, values
  // in index 1.
  const Span spans[] = {{1, 33, 0},  {34, 37, 1}, {38, 41, 0}, {42, 43, 1},
                        {44, 47, 0}, {48, 49, 1}, {50, 53, 0}, {54, 60, 1},
                        {61, 64, 0}, {65, 71, 1}, {72, 75, 0}, {76, 80, 1}};
  for (const Span& s : spans) {
    for (int c = s.first; c <= s.last; ++c) EXPECT_EQ(AttrAt(24, c), Attr(s.attr)) << c;
  }
  EXPECT_EQ(ed().ui.first_visible_column, 1);
  EXPECT_EQ(ed().ui.last_visible_column, 72);
}

TEST_F(CommandLineTest, FreeSpaceAtOrBelowTheMinimumBlinks) {
  SetFreeSpace(ed().text.buffer, 2048);
  DrawCommandLine(ed());
  EXPECT_EQ(Text(24, 76, 80), " 2048");
  // The minimum itself counts as low: 2048 is already shown in index 7, while the label before it
  // keeps index 0.
  EXPECT_EQ(AttrAt(24, 76), Attr(7));
  EXPECT_EQ(AttrAt(24, 75), Attr(0));

  // the text buffer's own refresh reaches the field too
  ed().text.buffer.free_space = 9;
  SetFreeSpace(ed().text.buffer, ed().text.buffer.free_space);
  DrawCommandLine(ed());
  EXPECT_EQ(Text(24, 76, 80), "    9");
  EXPECT_EQ(AttrAt(24, 80), Attr(7));
  ed().text.buffer.free_space = 60000;
  SetFreeSpace(ed().text.buffer, ed().text.buffer.free_space);
  DrawCommandLine(ed());
  EXPECT_EQ(Text(24, 76, 80), "60000");
  // Rising above the minimum brings back the ordinary value attribute.
  EXPECT_EQ(AttrAt(24, 80), Attr(1));
}

TEST_F(CommandLineTest, TheVisibleColumnsFollowTheScrollOffset) {
  ed().text.ScrollOffset = 20;
  SetVisibleColumnsField(ed());
  DrawCommandLine(ed());
  // An offset of 20 makes column 21 the first visible, and 72 text columns end at 92.
  EXPECT_EQ(Text(24, 65, 71), " 21: 92");
  EXPECT_EQ(ed().ui.first_visible_column, 21);
  EXPECT_EQ(ed().ui.last_visible_column, 92);
  ed().text.ScrollOffset = 182;
  SetVisibleColumnsField(ed());
  // 182 + 72 = 254, so at this offset the last visible column is 254.
  EXPECT_EQ(ed().ui.last_visible_column, 254);
}

TEST_F(CommandLineTest, FiveCommandsKeepTheLastFourAndKeyUpShowsTheOldest) {
  for (const char* c : {"one", "two", "three", "four", "five"}) Enter(c);
  Recall(OlderCommand);
  // The fifth command pushed out "one", so the oldest entry left is "two" at position 4. Later
  // presses go through 3, 2 and 1 and then back to 0.
  EXPECT_EQ(Position(), 4);
  EXPECT_EQ(FieldText(), "two");
  EXPECT_EQ(Text(24, 1, 8), "COMM(4)\x10");
  EXPECT_EQ(Text(24, 10, 13), "two ");
  EXPECT_EQ(Field().flags, 0);  // edited as it is, not cleared

  const char* newer[] = {"three", "four", "five"};
  for (const char* expected : newer) {
    Recall(OlderCommand);
    EXPECT_EQ(FieldText(), expected);
  }
  Recall(OlderCommand);  // past the newest: the empty field again
  EXPECT_EQ(Position(), 0);
  EXPECT_EQ(Field().length, 0);
  EXPECT_EQ(Field().flags, Bits(RecordFlag::NewLine));
  EXPECT_EQ(Text(24, 1, 7), "COMMAND");
}

TEST_F(CommandLineTest, KeyUpSkipsEntriesNeverRecorded) {
  Enter("first");
  Enter("second");
  Recall(OlderCommand);
  // Entries 4 and 3 are empty, so the first press lands on 2.
  EXPECT_EQ(Position(), 2);
  EXPECT_EQ(FieldText(), "first");
  Recall(OlderCommand);
  EXPECT_EQ(FieldText(), "second");
}

TEST_F(CommandLineTest, KeyDownShowsTheNewestAndPastTheLastKeepsTheTypedText) {
  Enter("alpha");
  Enter("beta");
  PrepareCommandField(ed());
  Recall(NewerCommand);
  EXPECT_EQ(Position(), 1);
  EXPECT_EQ(FieldText(), "beta");
  Recall(NewerCommand);
  EXPECT_EQ(FieldText(), "alpha");

  Type("alpha changed");
  // Called directly rather than through Recall so that the result itself can be checked.
  EXPECT_EQ(NewerCommand(ed()), KeyResult::Done);  // entry 3 is empty
  EXPECT_EQ(Position(), 0);
  EXPECT_EQ(FieldText(), "alpha changed");
}

TEST_F(CommandLineTest, ARecalledCommandIsRecordedOnlyWhenChanged) {
  Enter("top");
  Enter("down 3");
  // unchanged: the history stays as it is
  Recall(OlderCommand);
  // The first press showed "top" at position 2; this one reaches "down 3" at position 1.
  Recall(OlderCommand);
  ASSERT_EQ(FieldText(), "down 3");
  RecordCommand(ed());
  ResetHistoryPosition(ed());
  Recall(OlderCommand);
  // Had "down 3" been recorded a second time, "top" would have moved on to position 3.
  EXPECT_EQ(Position(), 2);
  EXPECT_EQ(FieldText(), "top");

  // changed: the entry it came from is overwritten, nothing shifts
  Type("bottom");
  // The position is still 2 here, so "bottom" replaces "top" and "down 3" stays at 1.
  RecordCommand(ed());
  ResetHistoryPosition(ed());
  Recall(OlderCommand);
  EXPECT_EQ(Position(), 2);
  EXPECT_EQ(FieldText(), "bottom");
  Recall(OlderCommand);
  EXPECT_EQ(FieldText(), "down 3");
}

TEST_F(CommandLineTest, AnEmptyOrUnchangedNewCommandIsNotRecorded) {
  // Two cases leave the history empty: a line holding only its line feed, and a prepared field
  // nobody typed in.
  Enter("");
  PrepareCommandField(ed());
  RecordCommand(ed());  // nothing typed
  // With no entry to show, Key Up still asks for the field again, at position 0.
  EXPECT_EQ(OlderCommand(ed()), KeyResult::EditLineAgain);
  EXPECT_EQ(Position(), 0);
}

TEST_F(CommandLineTest, AFullFieldIsRecalledWithItsLastCharacter) {
  const std::string full(kCommandFieldCapacity, 'q');
  Enter(full);
  Recall(OlderCommand);
  EXPECT_EQ(FieldText(), full);
  // The extra one is the line feed, which needs room beyond the field's capacity.
  EXPECT_EQ(Field().length, kCommandFieldCapacity + 1);
  EXPECT_EQ(Text(24, 10, 79), full);
}

TEST_F(CommandLineTest, KeyboardStateLettersFollowTheShiftState) {
  // Each state has its own column from 77 to 80, in the order C, N, S, I, and a state that is off
  // leaves its column blank.
  SetKeyboardStateLetters(ed(),
                          shift_state::kCapsLock | shift_state::kScrollLock | shift_state::kInsert);
  RestoreRow25(ed());
  EXPECT_EQ(Text(25, 72, 80),
            "  KB\x1a"
            "C SI");
  EXPECT_EQ(AttrAt(25, 77), Attr(1));
  EXPECT_EQ(AttrAt(25, 74), Attr(0));
  SetKeyboardStateLetters(ed(), shift_state::kNumLock);
  DrawKeyboardState(ed());
  EXPECT_EQ(Text(25, 77, 80), " N  ");
}

}  // namespace
}  // namespace scrivon::testing

// The Profile Options screen: each option's accepted values, the value an
// entry that is refused leaves, and the rules between options.
#include "options/profile_options.h"

#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "harness/harness.h"
#include "state/profile.h"
#include "text/text_state.h"

namespace scrivon::testing {
namespace {

// The lines end in CR LF and the text closes with 0x1A, the DOS end-of-file character.
const std::string kLetter = "Dear Sir,\r\nthank you.\r\n\x1A";

// the cursor keys from Read Only (before editing the cursor starts there)
// to a field
constexpr const char* kToVtScroll = "<Left><Down>";
// Left from Read Only wraps to the column at 72 in the same row, and four Downs then lead from row
// 8 to row 12.
constexpr const char* kToRightBound = "<Left><Down><Down><Down><Down>";
// Up from the top field wraps to the foot of the column, so five steps end on row 17.
constexpr const char* kToLeftMargin = "<Up><Up><Up><Up><Up>";
constexpr const char* kToReserve = "<Down><Down><Down><Down><Down><Down>";
// Ctrl-Home goes to the last field, Forms Length on row 22, and Up then reaches row 21.
constexpr const char* kToGraphicTable = "<C-Home><Up>";

// the message showing on row 25, or nothing while the key labels show
std::string MessageOf(Session& s) {
  const bool showing = (s.editor().screen.BottomLineFlags & bottom_line::kMessageShowing) != 0;
  // The empty string lets a test compare with "" to prove that no message is showing.
  return showing ? s.RowTrimmed(25) : std::string();
}

// GoogleTest builds a new fixture for each test, so options changed by one test do not reach the
// next.
class ProfileOptionsTest : public ::testing::Test {
 protected:
  // the Profile Options screen before editing, from the Primary Options one
  void StartScreen(const char* to_field = "") {
    s_.Start({});
    s_.Keys("<F4>");
    // A failed ASSERT here returns from this helper but not from the calling test, which would go
    // on sending keys.
    ASSERT_EQ(s_.Cells(5, 32, 48), " Profile Options ") << s_.Screen();
    ASSERT_EQ(Cursor(), std::make_pair(8, 22)) << "the cursor starts on Read Only";
    if (*to_field != '\0') s_.Keys(to_field);
  }
  std::string Message() { return MessageOf(s_); }
  // A missing cursor reads as (0, 0), which no test expects, so the comparison fails instead of an
  // empty optional being dereferenced.
  std::pair<int, int> Cursor() { return s_.Cursor().value_or(std::make_pair(0, 0)); }
  const Profile& profile() { return s_.editor().profile; }

  Session s_;
};

TEST_F(ProfileOptionsTest, TheScreenShowsEveryOptionAtItsPlace) {
  StartScreen();
  EXPECT_EQ(s_.Cells(7, 4, 16), "INPUT/OUTPUT:");
  EXPECT_EQ(s_.Cells(16, 54, 67), "PRINTER MODES:");
  EXPECT_EQ(s_.Cells(8, 4, 24), "Read Only \xCD\xCD\xCD\xCD\xCD\xCD\x10 NO ");
  EXPECT_EQ(s_.Cells(14, 4, 24), "Reserve [Kb] \xCD\xCD\xCD\x10 4  ");
  EXPECT_EQ(s_.Cells(9, 72, 73), "12") << "VT Scroll Inc";
  EXPECT_EQ(s_.Cells(12, 47, 49), "NO ") << "Word Wrapping";
  EXPECT_EQ(s_.Cells(22, 29, 49), "Forms Length \xCD\xCD\xCD\x10 11 ");
  EXPECT_EQ(s_.Cells(13, 47, 47), "N") << "Format Mode";
  EXPECT_EQ(s_.Attr(8, 22), s_.Attr(8, 47)) << "fields in one attribute";
}

TEST_F(ProfileOptionsTest, VtScrollIncTakesHalfPageOrANumber) {
  StartScreen(kToVtScroll);
  ASSERT_EQ(Cursor(), std::make_pair(9, 72)) << s_.Screen();
  struct Case {
    const char* typed;
    uint8_t stored;
    const char* message;
  };
  // The order matters: 25 follows the accepted 7, so a stored 12 proves that a refused entry falls
  // back to the default and does not keep the previous value.
  const Case cases[] = {
      {"h", 12, ""},
      {"P", 24, ""},
      {"7", 7, ""},
      {"25", 12, "ERROR: INVALID option value reset to default."},
      {"0", 12, "ERROR: INVALID option value reset to default."},
  };
  for (const Case& c : cases) {
    // End empties the field, so the typed text is the whole entry. Enter stores it and moves to
    // row 10 even after an error, which is why the loop closes with Up.
    s_.Keys(std::string("<End>") + c.typed + "<Enter>");
    EXPECT_EQ(profile().VtScrollInc(), c.stored) << c.typed;
    EXPECT_EQ(Message(), c.message) << c.typed;
    EXPECT_EQ(Cursor().first, 10) << c.typed << ": the cursor moves on";
    s_.Keys("<Up>");
  }
  s_.Keys("<C-End>");
  EXPECT_EQ(profile().VtScrollInc(), 12) << "erased";
  EXPECT_EQ(Message(), "");
}

TEST_F(ProfileOptionsTest, ReadOnlyEditInPlaceAndBackupFileExcludeEachOther) {
  StartScreen();
  s_.Keys("Y<Enter>");
  EXPECT_TRUE(profile().FileOption(file_option::kReadOnly));
  EXPECT_EQ(s_.Cells(8, 22, 24), "YES");
  // The first Enter passes over the field below Read Only, so this Y lands in Backup File.
  // Accepting it must also clear Read Only, although the cursor is no longer there.
  s_.Keys("<Enter>Y<Enter>");
  EXPECT_TRUE(profile().FileOption(file_option::kBackupFile));
  EXPECT_FALSE(profile().FileOption(file_option::kReadOnly));
  EXPECT_EQ(s_.Cells(8, 22, 24), "NO ") << "Read Only redrawn";
  EXPECT_TRUE(profile().OptionsModified);

  s_.Keys("<Up><Up>X<Enter>");
  EXPECT_EQ(Message(), "ERROR: INVALID option value. Must be \"Y\" or \"N\".");
  EXPECT_FALSE(profile().FileOption(file_option::kReadOnly));
  EXPECT_EQ(s_.Cells(8, 22, 24), "NO ");
}

TEST_F(ProfileOptionsTest, DuringASessionReadInputIsFrozenButReCycleIsNot) {
  s_.WriteFile("letter.txt", kLetter);
  s_.Start({"letter.txt"});
  ASSERT_EQ(s_.editor().session.edit_mode, EditMode::Text) << s_.Screen();
  s_.Keys("<F1><F7>");
  ASSERT_EQ(s_.Cells(5, 32, 48), " Profile Options ") << s_.Screen();
  EXPECT_EQ(Cursor(), std::make_pair(17, 22)) << "the cursor starts on Left Margin";
  ASSERT_TRUE(profile().FileOption(file_option::kReadInput));
  ASSERT_FALSE(profile().FileOption(file_option::kReCycle));

  // Four steps cover six rows, from 17 to 11, because this column has no field on rows 15 and 16.
  s_.Keys("<Up><Up><Up><Up>");
  ASSERT_EQ(Cursor(), std::make_pair(11, 22)) << "Read Input";
  s_.Keys("N<Enter>");
  EXPECT_EQ(Message(), "ERROR: Option may NOT be changed during session.");
  EXPECT_TRUE(profile().FileOption(file_option::kReadInput));
  EXPECT_EQ(s_.Cells(11, 22, 24), "YES");
  // The refused N still moved the cursor down, so this Y goes to Re-Cycle without a Down key.
  s_.Keys("Y<Enter>");
  EXPECT_TRUE(profile().FileOption(file_option::kReCycle));

  // RETURN goes back to the text
  s_.Keys("<F10>");
  EXPECT_EQ(s_.editor().session.edit_mode, EditMode::Text);
  EXPECT_NE(s_.Row(2).find("Dear Sir,"), std::string::npos) << s_.Screen();
}

TEST_F(ProfileOptionsTest, OverlappingBoundsAreRefused) {
  StartScreen(kToRightBound);
  ASSERT_EQ(Cursor(), std::make_pair(12, 72));
  s_.Keys("<End>50<Enter>");
  EXPECT_EQ(profile().RightBound(), 50);
  // After the Enter on row 12, two Ups reach Left Bound on row 11. 100 lies beyond the right bound
  // of 50 and is refused, and its third digit ends the entry without Enter.
  s_.Keys("<Up><Up><End>100");
  EXPECT_EQ(Message(), "ERROR: OVERLAPPING left or right boundary.");
  EXPECT_EQ(profile().LeftBound(), 1) << "the old Left Bound stays";
  EXPECT_EQ(Cursor(), std::make_pair(11, 22)) << "three digits fill the field: on to the right";
  s_.Keys("<Left><End>40<Enter>");
  EXPECT_EQ(profile().LeftBound(), 40);
  // Equal bounds count as overlapping: with the left one at 40, a right one of 40 is refused and
  // 50 stays.
  s_.Keys("<End>40<Enter>");
  EXPECT_EQ(Message(), "ERROR: OVERLAPPING left or right boundary.");
  EXPECT_EQ(profile().RightBound(), 50);
  // 0 is below the left bound of 40 but is exempt from the overlap check.
  s_.Keys("<Up><C-End>");
  EXPECT_EQ(profile().RightBound(), 0) << "0 is always taken";
}

TEST_F(ProfileOptionsTest, ARightMarginTooCloseToTheLeftOneBecomesZero) {
  StartScreen(kToLeftMargin);
  ASSERT_EQ(Cursor(), std::make_pair(17, 22));
  s_.Keys("<End>10<Enter>");
  EXPECT_EQ(profile().LeftMargin(), 10);
  // With the left margin at 10, a right margin of 12 is too close, while 15 is accepted below.
  // Unlike a refused bound, a refused margin does not keep its old value but is set to 0.
  s_.Keys("<End>12<Enter>");
  EXPECT_EQ(Message(), "ERROR: Left & Right margins OVERLAP.");
  EXPECT_EQ(profile().RightMargin(), 0);
  EXPECT_EQ(s_.Cells(18, 22, 24), "0  ");
  EXPECT_TRUE(s_.editor().commands.ReformatWanted);
  s_.Keys("<Up><End>15<Enter>");
  EXPECT_EQ(profile().RightMargin(), 15);
  // 4 brings a different message from 12, but the result is the same: the 15 just stored gives way
  // to 0.
  s_.Keys("<Up><End>4<Enter>");
  EXPECT_EQ(Message(), "ERROR: INVALID right margin given.");
  EXPECT_EQ(profile().RightMargin(), 0);
}

TEST_F(ProfileOptionsTest, ReserveRefusesTwoAndErasedBecomesFour) {
  StartScreen(kToReserve);
  ASSERT_EQ(Cursor(), std::make_pair(14, 22));
  // A reference, not a copy, so the checks below see the read limit as it stands after the keys.
  const TextBuffer& buffer = s_.editor().text.buffer;
  s_.Keys("<End>2<Enter>");
  EXPECT_EQ(Message(), "ERROR: INVALID buffer reserve value.");
  EXPECT_EQ(profile().ReserveKb(), 4);
  s_.Keys("<Up><End>10<Enter>");
  EXPECT_EQ(profile().ReserveKb(), 10);
  // A reserve of 10 puts the limit 10240 bytes below the end of the buffer, with no restart or
  // reload between.
  EXPECT_EQ(buffer.ReadLimit, buffer.size - 10 * 1024) << "in force at once";
  // Emptying the field and pressing Enter is an error that keeps 10, whereas Ctrl-End below erases
  // the option and stores 4 without an Enter.
  s_.Keys("<Up><End><Enter>");
  EXPECT_EQ(Message(), "ERROR: INVALID buffer reserve value.") << "an empty field";
  EXPECT_EQ(profile().ReserveKb(), 10);
  s_.Keys("<Up><C-End>");
  EXPECT_EQ(profile().ReserveKb(), 4);
  EXPECT_EQ(buffer.ReadLimit, buffer.size - 4 * 1024);
}

TEST_F(ProfileOptionsTest, GraphicTableTakesALetterInUpperCaseAndRefusesOthers) {
  StartScreen(kToGraphicTable);
  ASSERT_EQ(Cursor(), std::make_pair(21, 47));
  // One character fills this field, so it is stored and the cursor moves on without Enter. A
  // refused character leaves the cursor in place, so the Ctrl-End below needs no key to return.
  s_.Keys("a");
  EXPECT_EQ(profile().Byte(profile_offset::kGraphicTable), 'A');
  EXPECT_EQ(Cursor(), std::make_pair(21, 72)) << "on to Unidirect";
  s_.Keys("<Left>#");
  EXPECT_EQ(Message(), "ERROR: Graphic Table ID must be A-Z,0-9.");
  EXPECT_EQ(profile().Byte(profile_offset::kGraphicTable), 'A');
  EXPECT_EQ(s_.Cells(21, 47, 47), "A") << "the stored value drawn again";
  EXPECT_EQ(Cursor(), std::make_pair(21, 47)) << "the cursor stays";
  s_.Keys("<C-End>");
  EXPECT_EQ(profile().Byte(profile_offset::kGraphicTable), ' ') << "none";
}

TEST_F(ProfileOptionsTest, OneCharacterFieldsKeepTheCursorOnAnError) {
  struct Case {
    const char* keys;  // from Read Only
    uint16_t offset;
    const char* typed;
    uint8_t stored;
    const char* message;
  };
  const Case cases[] = {
      {"<Down><Down><Down><Down><Down>", profile_offset::kWriteVerify, "3", 0,
       "ERROR: Write verify option must be 0, 1, or 2."},
      {"<Down><Down><Down><Down><Down>", profile_offset::kWriteVerify, "2", 2, ""},
      {"<C-Home><Up><Up><Up><Up><Up><Up><Up>", profile_offset::kFormatMode, "j",
       format_mode::kJustify, ""},
      {"<C-Home><Up><Up><Up><Up><Up><Up><Up>", profile_offset::kFormatMode, "x", format_mode::kNone,
       "ERROR: Format mode must be N, F, J, or C."},
      {"<C-Home><Up><Up><Up>", profile_offset::kCharType, "x", 0,
       "ERROR: Printer CHAR type must be 0-9."},
  };
  for (const Case& c : cases) {
    // A session of its own keeps the cases apart: the refused "x" expects kNone, which would not
    // hold if the kJustify of the case before were still stored.
    Session s;
    s.Start({});
    s.Keys(std::string("<F4>") + c.keys);
    // Taken before typing, because an accepted character may move the cursor. It is compared for
    // the error cases alone.
    const auto before = s.Cursor();
    s.Keys(c.typed);
    EXPECT_EQ(s.editor().profile.Byte(c.offset), c.stored) << c.keys << c.typed;
    EXPECT_EQ(MessageOf(s), c.message) << c.typed;
    if (*c.message != '\0') {
      EXPECT_EQ(s.Cursor(), before) << c.typed;
    }
  }
}

TEST_F(ProfileOptionsTest, FormsLengthTakesUpTo128) {
  StartScreen(kToGraphicTable);
  s_.Keys("<Down>");
  ASSERT_EQ(Cursor(), std::make_pair(22, 47));
  s_.Keys("<End>128");
  EXPECT_EQ(profile().Byte(profile_offset::kFormsLength), 128) << "as its message says";
  EXPECT_EQ(Message(), "");
  // No key leads back to the field, because filling it with three digits leaves the cursor there.
  // The refused 129 stores the default 11, not the 128 accepted just before.
  s_.Keys("<End>129");
  EXPECT_EQ(Message(), "ERROR: Forms length must be 0 to 128.");
  EXPECT_EQ(profile().Byte(profile_offset::kFormsLength), 11);
  s_.Keys("<End>0<Enter>");
  EXPECT_EQ(profile().Byte(profile_offset::kFormsLength), 0);
  EXPECT_EQ(Cursor(), std::make_pair(8, 22)) << "Enter from the last field goes to Read Only";
}

TEST_F(ProfileOptionsTest, ResetPutsTheOptionsOfTheStartBack) {
  StartScreen(kToVtScroll);
  s_.Keys("<End>5<Enter>");
  ASSERT_EQ(profile().VtScrollInc(), 5);
  s_.Keys("<F8>");
  EXPECT_EQ(profile().VtScrollInc(), 12);
  EXPECT_EQ(s_.Cells(9, 72, 74), "12 ");
  // Reset counts as a change itself: the flag stays set although the old value is back.
  EXPECT_TRUE(profile().OptionsModified);
}

}  // namespace
}  // namespace scrivon::testing

/*
 * Checks what row 25 shows for errors, information, banners and questions, and the helpers that
 * fill numbers and file names into message text. A showing message holds the row: later messages
 * are dropped from it, though errors and information still sound. Reading a key or calling
 * ClearMessage brings back the key labels and frees the row. Questions write their prompt, read
 * keys until one will do, then restore the labels and the cursor's place.
 */
#include "screen/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "screen/function_keys.h"
#include "screen/keyboard.h"
#include "screen_fixture.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

// row 25 as the key-label line shows it with no key assigned
const std::string kEmptyLabels =
    "01      2      3      4      5      6      7      8      9      0        KB\x1a    ";

class MessagesTest : public ScreenTest {
 protected:
  // Draws the labels first, so that a test can tell a properly restored row from a merely blank
  // one.
  MessagesTest() { RestoreRow25(ed()); }
};

TEST_F(MessagesTest, ErrorMessageShowsPrefixAndTextAndKeepsTheCursor) {
  SetCursor(ed(), 5, 12);
  ErrorMessage(ed(), "Command is NOT recognized.\n");
  EXPECT_EQ(Tones(), (std::vector<ToneRecord>{kLongLow}));
  // The prefix takes 7 cells and the text 26, which leaves 47 blanks; the final newline ends the
  // text and is not shown.
  EXPECT_EQ(Text(25), "ERROR: Command is NOT recognized." + std::string(47, ' '));
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(AttrAt(25, c), Attr(5)) << c;
  EXPECT_EQ(AttrAt(25, 7), Attr(0));
  EXPECT_EQ(AttrAt(25, 8), Attr(0));
  EXPECT_TRUE(MessageShowing());
  EXPECT_EQ(DriverCursorRow(ed()), 5);
  EXPECT_EQ(DriverCursorColumn(ed()), 12);
  // The console counts cells from 0 while rows and columns count from 1: row 5, column 12 is 4 *
  // 80 + 11 = 331.
  EXPECT_EQ(console_.CursorPosition(), 4 * 80 + 11);
}

TEST_F(MessagesTest, TheFirstMessageStaysUntilAKeyAndLaterOnesOnlySound) {
  ErrorMessage(ed(), "First.\n");
  ErrorMessage(ed(), "Second.\n");
  InfoMessage(ed(), "Third.\n");
  QuietMessage(ed(), "Fourth.\n");
  // Four calls give three tones, because a quiet message makes none.
  EXPECT_EQ(Tones(), (std::vector<ToneRecord>{kLongLow, kLongLow, kLongHigh}));
  EXPECT_EQ(Text(25, 1, 14), "ERROR: First. ");

  // the next key clears it, and only then may another message show
  Keys("a");
  // The key that clears the message is not used up by it; the caller still gets it.
  EXPECT_EQ(ReadKey(ed()).character, 'a');
  EXPECT_FALSE(MessageShowing());
  EXPECT_EQ(Text(25), kEmptyLabels);
  InfoMessage(ed(), "Fifth.\n");
  EXPECT_EQ(Text(25, 1, 7), "Fifth. ");
}

TEST_F(MessagesTest, InfoAndQuietMessagesHaveNoPrefix) {
  InfoMessage(ed(), " New File. Editor has entered INPUT mode.\n");
  EXPECT_EQ(Text(25, 1, 42), " New File. Editor has entered INPUT mode. ");
  EXPECT_EQ(Tones(), (std::vector<ToneRecord>{kLongHigh}));
  ClearMessage(ed());
  // The 0x1B and the byte after it choose the attribute, here 5, and take no cell on the row.
  QuietMessage(ed(), "\x1b\x05quiet\n");
  EXPECT_EQ(Text(25, 1, 6), "quiet ");
  EXPECT_EQ(AttrAt(25, 1), Attr(5));
  EXPECT_TRUE(Tones().empty());
}

TEST_F(MessagesTest, ErrorAndInfoDropTypeAheadEvenWhenNotShown) {
  struct Case {
    const char* name;
    void (*show)(ScreenContext&, Template);
    bool message_already_showing;
    bool redirected;
    bool keys_kept;
  };
  const Case cases[] = {
      {"error", ErrorMessage, false, false, false},
      {"info", InfoMessage, false, false, false},
      {"quiet", QuietMessage, false, false, true},
      {"error behind a showing message", ErrorMessage, true, false, false},
      {"error with redirected keys", ErrorMessage, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMessage(ed());
    if (c.message_already_showing) QuietMessage(ed(), "First.\n");
    ed().ui.RedirectedKeys = c.redirected ? 1 : 0;
    // Read after the set-up, so just the call under test is counted. Keys are kept for a quiet
    // message and while keys are redirected; an error drops them even if its text is not shown.
    const int before = console_.DiscardRequests();
    c.show(ed(), "Text.\n");
    EXPECT_EQ(console_.DiscardRequests() == before, c.keys_kept);
  }
  ed().ui.RedirectedKeys = 0;
}

TEST_F(MessagesTest, AMessageLongerThanTheRowIsCutAtColumn80) {
  const std::string long_text = std::string(50, 'a') + std::string(50, 'b') + "\n";
  // Kept to show that the cut-off part does not spill over or scroll the screen.
  const std::string row24 = Text(24);
  ErrorMessage(ed(), long_text);
  // Seven cells of prefix and 50 a's leave room for 23 of the 50 b's.
  EXPECT_EQ(Text(25), "ERROR: " + std::string(50, 'a') + std::string(23, 'b'));
  EXPECT_EQ(Text(24), row24);
}

TEST_F(MessagesTest, ABannerDoesNotHoldBackTheNextMessage) {
  ProgressBanner(ed(), "\x1b\x07READING\n");
  EXPECT_FALSE(MessageShowing());
  EXPECT_EQ(Text(25, 1, 7), "READING");
  EXPECT_EQ(AttrAt(25, 1), Attr(7));
  InfoMessage(ed(), "Complete file has been read into buffer.\n");
  EXPECT_EQ(Text(25, 1, 8), "Complete");
}

TEST_F(MessagesTest, ABannerDroppedForAShowingMessageLeavesThatMessageInCharge) {
  ErrorMessage(ed(), "Shown first.\n");
  ProgressBanner(ed(), "WRITING\n");
  // A banner normally leaves the row free, but one that is dropped must not release the message
  // already there.
  EXPECT_TRUE(MessageShowing());
  InfoMessage(ed(), "Dropped.\n");
  EXPECT_EQ(Text(25, 1, 19), "ERROR: Shown first.");
}

TEST_F(MessagesTest, AMessageBeforeAnyDisplaySetsTheDisplayUp) {
  // A second editor on the fixture's console, so Text() can read what it writes; its video pointer
  // stays null until something sets the display up.
  Editor fresh(console_, dos_, printers_, process_);
  ASSERT_EQ(fresh.screen.video, nullptr);
  ErrorMessage(fresh, "Early.\n");
  EXPECT_NE(fresh.screen.video, nullptr);
  EXPECT_EQ(Text(25, 1, 13), "ERROR: Early.");
}

struct ReplyCase {
  const char* keys;
  uint8_t reply;
  int prompts;  // long high tones: one, and one more for each key passed over
  int refusals;
};

TEST_F(MessagesTest, AskReplyTakesTheFirstCharacterKeyInUpperCase) {
  // With an enabled function in slot 2, F2 is delivered as a key and passed over with a new prompt
  // tone. F3 has an empty slot, so it never gets that far and sounds a refusal instead.
  AssignKey(ed(), 2, FunctionId::Swap);
  EnableKey(ed(), 2);
  const ReplyCase cases[] = {
      {"y", 'Y', 1, 0},
      {"n", 'N', 1, 0},
      {"<Up><F2><Home>y", 'Y', 4, 0},
      {"<Enter>", 0x0D, 1, 0},
      {"<Esc>", 0x1B, 1, 0},
      {"<F3>q", 'Q', 1, 1},  // an empty slot is refused inside the key read
      {"7", '7', 1, 0},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // Throws away the tones of the case before, so the counts below start at zero.
    Tones();
    Keys(c.keys);
    EXPECT_EQ(AskReply(ed(), "Margins changed. Re-format all text? {Y or N} \x10 \n"), c.reply);
    // Taken once into a variable because Tones() empties the record, and two counts are made from
    // it.
    const std::vector<ToneRecord> tones = Tones();
    EXPECT_EQ(std::count(tones.begin(), tones.end(), kLongHigh), c.prompts);
    EXPECT_EQ(std::count(tones.begin(), tones.end(), kShortLow), c.refusals);
    EXPECT_EQ(Text(25, 1, 22), "01      2 SWAP 3      ");
  }
}

TEST_F(MessagesTest, AskReplyRestoresTheRowAndTheCursor) {
  SetCursor(ed(), 3, 20);
  Keys("y");
  const uint8_t reply = AskReply(ed(), "Delete it? \x10 \n");
  EXPECT_EQ(reply, 'Y');
  EXPECT_EQ(Text(25), kEmptyLabels);
  EXPECT_EQ(DriverCursorRow(ed()), 3);
  EXPECT_EQ(DriverCursorColumn(ed()), 20);
  EXPECT_TRUE(console_.CursorHidden());
}

TEST_F(MessagesTest, AskReplyOverAShowingMessageStillGivesTheCursorBack) {
  SetCursor(ed(), 7, 30);
  ErrorMessage(ed(), "Something failed.\n");
  Keys("n");
  EXPECT_EQ(AskReply(ed(), "Continue? {Y or N} \x10 \n"), 'N');
  // The place set before the error message comes back, and the error itself is not shown again
  // after the answer.
  EXPECT_EQ(DriverCursorRow(ed()), 7);
  EXPECT_EQ(DriverCursorColumn(ed()), 30);
  EXPECT_EQ(Text(25), kEmptyLabels);
  EXPECT_FALSE(MessageShowing());
}

TEST_F(MessagesTest, AskYesNoAsksAgainUntilYOrN) {
  Keys("xq<Enter>y");
  EXPECT_TRUE(AskYesNo(ed(), "Sure? {Y or N} \x10 \n"));
  const std::vector<ToneRecord> tones = Tones();
  // The first prompt and one more for each of "x", "q" and Enter make four.
  EXPECT_EQ(std::count(tones.begin(), tones.end(), kLongHigh), 4);
}

// The array references accept only literals of exactly 8 and 3 characters plus the ending 0, so a
// name with the wrong padding does not compile. The copies leave that 0 out.
FileControlBlock Fcb(uint8_t drive, const char (&name)[9], const char (&extension)[4]) {
  FileControlBlock f;
  f.drive = drive;
  std::memcpy(f.name, name, 8);
  std::memcpy(f.extension, extension, 3);
  return f;
}

TEST(FormatFileNameTest, WritesDriveNameAndExtensionPaddedTo14) {
  struct Case {
    FileControlBlock file;
    std::string_view expected;  // 15 bytes, the 0 byte included
  };
  // Drive 0 gives no prefix, 1 gives "A:" and so on; a blank extension drops the dot as well. The
  // longest form is 2 + 8 + 1 + 3 = 14 characters.
  const Case cases[] = {
      {Fcb(0, "LETTER  ", "TXT"), "LETTER.TXT    \0"sv},
      {Fcb(2, "LETTER  ", "TXT"), "B:LETTER.TXT  \0"sv},
      {Fcb(1, "ABCDEFGH", "XYZ"), "A:ABCDEFGH.XYZ\0"sv},
      {Fcb(0, "README  ", "   "), "README        \0"sv},
      {Fcb(3, "A       ", "C  "), "C:A.C         \0"sv},
  };
  for (const Case& c : cases) {
    uint8_t out[15];
    // The filler makes any byte that FormatFileName fails to write show up in the comparison.
    std::memset(out, 'Z', sizeof out);
    FormatFileName(c.file, out);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(out), 15), c.expected);
  }
}

TEST(MessageBufferTest, FillsNumbersLettersAndFileNamesInPlace) {
  MessageBuffer m("XXXXX changes made. Drive  : X:XXXXXXXX.XXX end\n");
  // The number goes right-aligned into its five places, so 42 becomes three blanks and "42", and
  // the length of the text does not change.
  m.FillNumber(42);
  m.Fill("Drive  ", "Drive B");
  // The name fills all 14 places of its field; the two blanks of padding and the one before "end"
  // make the three expected.
  m.FillFileName(Fcb(2, "LETTER  ", "TXT"));
  EXPECT_EQ(m.text(), "   42 changes made. Drive B: B:LETTER.TXT   end\n");

  MessageBuffer n("Line nnnnn\n");
  // The largest 16-bit value uses all five places, leaving no blanks.
  n.FillNumber(65535);
  EXPECT_EQ(n.text(), "Line 65535\n");
}

}  // namespace
}  // namespace scrivon::testing

/*
 * Tests the path of a text through the editor in segments: file bytes are decoded into LF lines in
 * the text buffer, lines leave from the front of the buffer as CR LF, and a closing step adds one
 * 0x1A end mark. The fixture's helpers put a host file behind the Input or Output slot, the tests
 * call the read and write functions directly, and they compare buffer, slot fields and disk. Slot
 * and buffer state lasts from one call to the next, so loops over cases set the buffer up again
 * and reset the slots. The last part makes opens, reads, writes and closes fail and accounts for
 * the text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/file_slot.h"
#include "files/file_test_fixture.h"
#include "screen/screen_driver.h"
#include "state/profile.h"
#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

// Fixture with the two slots most tests need. Its helpers use ASSERT, which on failure returns
// from the helper only, so the test body still runs on after a failed Input or Output.
class SegmentsTest : public FileTest {
 protected:
  explicit SegmentsTest(bool keys_may_follow = false) : FileTest(keys_may_follow) {}
  // INPUT names c/name holding `bytes`, opened for reading
  void Input(const std::string& bytes, bool in_place = false) {
    // The host file has a lower-case name and the slot an upper-case one; both must lead to the
    // same file for these tests to work.
    WriteHostFile(CPath("in.txt"), bytes);
    Name(SlotId::Input, "IN.TXT");
    if (in_place) {
      ed().profile.SetFileOption(file_option::kEditInPlace, true);
      ASSERT_TRUE(OpenSlotInPlace(ed(), SlotId::Input));
    } else {
      ASSERT_TRUE(OpenSlot(ed(), SlotId::Input));
    }
  }
  void Output() {
    Name(SlotId::Output, "OUT.TXT");
    ASSERT_TRUE(CreateSlot(ed(), SlotId::Output));
    // The slot is left created but closed, the state it has between segments, so a test's first
    // write has to reopen it.
    ASSERT_TRUE(CloseBetweenSegments(ed(), SlotId::Output));
  }
  bool InputAtEnd() { return Slot(SlotId::Input).Has(FileSlot::AtEnd); }
};

// lines of 0 to 90 characters, `count` of them, each ended by `eol`
std::string Lines(int count, std::string_view eol, unsigned seed = 1) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int length = static_cast<int>((seed >> 16) % 91);
    std::string line = std::to_string(i) + ":";
    while (static_cast<int>(line.size()) < length)
      line.push_back(static_cast<char>('a' + line.size() % 26));
    out += line;
    out += eol;
  }
  return out;
}

// Expects text with bare LF ends: a CR is added before each LF without a look at what precedes it,
// so CR LF input would come out as CR CR LF.
std::string WithCrLf(std::string_view lf_text) {
  std::string out;
  for (char c : lf_text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Decoding rules, one case each. Only cases that lose real content mark the text as modified;
// changed line ends, a final end mark, 0xFF turned into a space and a missing last line end do
// not.
TEST_F(SegmentsTest, FileBytesBecomeBufferLines) {
  struct Case {
    const char* what;
    std::string file;
    std::string text;
    bool dropped = false;  // more than line ends and a final end mark lost
  };
  // Literals are split after \xff and \x1a because a hex escape swallows the hex digits that
  // follow, such as b, c or e. The NUL case needs the s suffix, or the string would stop at the
  // NUL.
  const Case cases[] = {
      {"LF only", "ab\ncd\n", "ab\ncd\n"},
      {"CR LF", "ab\r\ncd\r\n", "ab\ncd\n"},
      {"a lone CR vanishes", "a\rb\n", "ab\n", true},
      {"a CR before CR LF vanishes", "a\r\r\nb\n", "a\nb\n", true},
      {"a CR at the very end vanishes", "ab\r", "ab\n", true},
      {"NUL is dropped", "a\0b\n"s, "ab\n", true},
      {"0xFF reads as a space",
       "a\xff"
       "b\n",
       "a b\n"},
      {"tab kept", "a\tb\n", "a\tb\n"},
      {"0x1A ends the text",
       "ab\n\x1a"
       "cd\n",
       "ab\n", true},
      {"0x1A inside a line",
       "ab\ncd\x1a"
       "ef\n",
       "ab\ncd\n", true},
      {"a final 0x1A", "ab\r\n\x1a", "ab\n"},
      {"last line without line end", "ab\ncd", "ab\ncd\n"},
      {"empty file", "", ""},
      {"only the end mark", "\x1a", ""},
      {"empty lines", "\n\r\n\n", "\n\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUpTextBuffer(ed().text.buffer, kMaxBufferSize, 4);
    Input(c.file);
    // the warning about the bytes dropped waits for a key
    if (c.dropped) PushKeys("x");
    ReadInputLines(ed(), kAllLines);
    // No key may be left over: the warning took the pushed one, and a warning in a case without a
    // key would have found none.
    EXPECT_FALSE(console_.KeyAvailable());
    EXPECT_EQ(Slot(SlotId::Input).drop_told, c.dropped);
    EXPECT_EQ(Text(), c.text);
    EXPECT_TRUE(InputAtEnd());
    // Reading up to the end also closes the file, both in the slot's own flag and in the DOS
    // layer.
    EXPECT_FALSE(Slot(SlotId::Input).Has(FileSlot::IsOpen));
    EXPECT_FALSE(dos_.IsOpen(Slot(SlotId::Input).fcb));
    // A buffer line costs its characters plus one LF, so free space and text together must make up
    // the whole buffer.
    EXPECT_EQ(buffer().free_space, buffer().size - c.text.size());
    EXPECT_EQ(buffer().TextModified(), c.dropped);
    // An open slot refuses to be opened and a finished one still says AtEnd, so the slot starts
    // afresh for the next case.
    ResetSlot(ed(), SlotId::Input);
  }
}

TEST_F(SegmentsTest, ABlockBoundaryBetweenCrAndLf) {
  // the CR ends the first block of the file, the LF begins the second
  std::string lf_text;
  // Five lines of 100 letters plus CR LF fill bytes 0 to 509. The z is byte 510, its CR byte 511
  // and its LF byte 512, the first of the next 512-byte block.
  for (int i = 0; i < 5; ++i) lf_text += std::string(100, 'a' + i) + "\n";
  lf_text += "z\nlast\n";
  const std::string file = WithCrLf(lf_text);
  ASSERT_EQ(file.substr(511, 2), "\r\n");
  Input(file);
  ReadInputLines(ed(), kAllLines);
  EXPECT_EQ(Text(), lf_text);
}

TEST_F(SegmentsTest, LongLinesAreSplitWithAWarning) {
  struct Case {
    int length;
    std::vector<int> pieces;
  };
  // A line holds at most 254 characters. 255 leaves a piece of 1, and 508 is exactly two full
  // pieces with no empty third line after them.
  const Case cases[] = {{254, {254}}, {255, {254, 1}}, {600, {254, 254, 92}}, {508, {254, 254}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    SetUpTextBuffer(ed().text.buffer, kMaxBufferSize, 4);
    std::string line;
    for (int i = 0; i < c.length; ++i) line.push_back(static_cast<char>('a' + i % 26));
    Input(line + "\r\nnext\r\n");
    const bool split = c.pieces.size() > 1;
    if (split) PushKeys("x");
    ReadInputLines(ed(), kAllLines);
    std::string expected;
    int at = 0;
    for (int piece : c.pieces) {
      expected += line.substr(at, piece) + "\n";
      at += piece;
    }
    EXPECT_EQ(Text(), expected + "next\n");
    // A split changes what a save would write, so it counts as a modification even though no
    // character is lost.
    EXPECT_EQ(buffer().TextModified(), split);
    EXPECT_FALSE(console_.KeyAvailable()) << "the warning takes its key";
    ResetSlot(ed(), SlotId::Input);
  }
}

// Same helpers, but with the base fixture's keys_may_follow set, for a test that looks at the
// screen while the read is waiting for its key.
class KeyWaitTest : public SegmentsTest {
 protected:
  KeyWaitTest() : SegmentsTest(true) {}
};

// The count is of breaks, not of input lines: each 600-character line becomes 254 + 254 + 92,
// which is two breaks, so three lines report 6 and give 9 buffer lines.
TEST_F(KeyWaitTest, SplitWarningShowsTheCountAndWaitsForAKey) {
  std::string file;
  for (int i = 0; i < 3; ++i) file += std::string(600, 'a' + i) + "\n";
  Input(file);
  AtKeyWait([&] { ReadInputLines(ed(), kAllLines); },
            [&] {
              EXPECT_EQ(Row(25),
                        "WARNING:     6 lines were SPLIT due to excess length. "
                        "Press any key to continue.");
              EXPECT_EQ(Attr(25, 1), AttributeByte(ed(), 5));
              EXPECT_EQ(Attr(25, 10), AttributeByte(ed(), 0));
            });
  const std::string text = Text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
  // Once the key is taken the warning must have left the bottom row.
  EXPECT_NE(Row(25).substr(0, 8), "WARNING:");
}

TEST_F(SegmentsTest, BannerShowsWhileReading) {
  Input("abc\n");
  ReadInputLines(ed(), kAllLines);
  // the banner gives way to the key labels at the end of the read, and it
  // never counts as a message that holds the row
  EXPECT_EQ(ed().screen.BottomLineFlags & 0x80, 0);
  EXPECT_EQ(Row(25).find("READING"), std::string::npos);
}

TEST_F(SegmentsTest, ReadLimitStopsAfterTheCrossingLineAndTheNextReadContinues) {
  const std::string text = Lines(400, "\n", 7);
  Input(WithCrLf(text));
  // A small limit forces many segments from one file. It is a threshold and not a maximum: the
  // line that passes byte 1000 is still read whole.
  buffer().ReadLimit = 1000;
  std::string collected;
  int segments = 0;
  while (!InputAtEnd()) {
    ReadInputLines(ed(), kAllLines);
    ++segments;
    const std::string part = Text();
    if (!InputAtEnd()) {
      // the segment ends with the line that crossed ReadLimit
      ASSERT_GT(part.size(), 1000u);
      // The search starts before the segment's own final LF and so finds the end of the line
      // before the last. That end must lie within the limit, or the read went one line too far.
      const size_t before_last = part.rfind('\n', part.size() - 2);
      ASSERT_LE(before_last + 1, 1000u);
    }
    collected += part;
    // Removes everything from the buffer, so the next segment starts empty and the parts can
    // simply be joined.
    CloseGap(ed().text.buffer, buffer().text_end, buffer().text_end, ChangeKind::File);
  }
  EXPECT_EQ(collected, text);
  EXPECT_GT(segments, 10);
}

// The result is the number of lines asked for but not delivered: 0 while there are lines, 1 once
// the file has none left.
TEST_F(SegmentsTest, CountOfLines) {
  Input("one\ntwo\nthree");
  EXPECT_EQ(ReadInputLines(ed(), 1), 0);
  EXPECT_EQ(Text(), "one\n");
  EXPECT_FALSE(InputAtEnd());
  EXPECT_EQ(ReadInputLines(ed(), 1), 0);
  EXPECT_EQ(Text(), "one\ntwo\n");
  // the last line has no line end: it is the remainder of the file
  EXPECT_EQ(ReadInputLines(ed(), 1), 0);
  EXPECT_EQ(Text(), "one\ntwo\nthree\n");
  EXPECT_TRUE(InputAtEnd());
  EXPECT_EQ(ReadInputLines(ed(), 1), 1);
  EXPECT_EQ(Text(), "one\ntwo\nthree\n");
}

TEST_F(SegmentsTest, MoreLinesAskedForThanTheFileHas) {
  Input("a\nb\n");
  // Five asked for, two in the file, so three are missing.
  EXPECT_EQ(ReadInputLines(ed(), 5), 3);
  EXPECT_TRUE(InputAtEnd());
}

TEST_F(SegmentsTest, WrittenFormatIsCrLfLinesAndOneEndMark) {
  Output();
  SetText("ab\n\ncd\n");
  // Position 3 is just behind "ab" and its LF in the buffer, yet 4 bytes reach the disk because
  // the CR is added on the way out. Passing nullopt writes the whole buffer.
  ASSERT_TRUE(WriteOutputLines(ed(), TextPos{3}));
  EXPECT_EQ(Text(), "\ncd\n");
  EXPECT_FALSE(Slot(SlotId::Output).Has(FileSlot::IsOpen)) << "closed between segments";
  // Closing between segments brings even a partly filled block to the disk, but adds no end mark;
  // that comes only with the final close.
  EXPECT_EQ(ReadHostFile(CPath("out.txt")), "ab\r\n");
  ASSERT_TRUE(WriteOutputLines(ed(), std::nullopt));
  EXPECT_EQ(Text(), "");
  // The write closed the file again, so it has to be reopened before the end mark can be written.
  ASSERT_TRUE(EnsureOpen(ed(), SlotId::Output));
  ASSERT_TRUE(CloseWithEndMark(ed(), SlotId::Output));
  EXPECT_EQ(ReadHostFile(CPath("out.txt")), "ab\r\n\r\ncd\r\n\x1a");
}

TEST_F(SegmentsTest, AFileThreeTimesTheBufferWalkedThroughAndWrittenWhole) {
  struct Case {
    const char* what;
    std::string_view eol;
  };
  for (const Case& c : {Case{"CR LF", "\r\n"}, Case{"LF", "\n"}}) {
    SCOPED_TRACE(c.what);
    SetUpTextBuffer(ed().text.buffer, 8192, 4);
    const std::string text = Lines(600, "\n", 3);
    ASSERT_GT(text.size(), 3u * 8192);
    const std::string file = c.eol == "\n" ? text : WithCrLf(text);
    Input(file);
    Output();
    int segments = 0;
    while (!InputAtEnd()) {
      ReadInputLines(ed(), kAllLines);
      // Reading stops once half the buffer, 4096 bytes, is passed; the crossing line can add at
      // most 254 characters and its LF.
      ASSERT_LE(buffer().text_end, 4096 + 255);
      ++segments;
      // the second half of each segment waits for the next one
      const TextPos half = SkipLinesForward(ed().text.buffer, TextPos{0}, 20).position;
      ASSERT_TRUE(WriteOutputLines(ed(), half));
    }
    // The last segment still has lines in the buffer after its 20 were written; this empties it.
    ASSERT_TRUE(WriteRestOfFile(ed()));
    EXPECT_EQ(buffer().text_end, 0);
    ASSERT_TRUE(EnsureOpen(ed(), SlotId::Output));
    ASSERT_TRUE(CloseWithEndMark(ed(), SlotId::Output));
    EXPECT_EQ(ReadHostFile(CPath("out.txt")), WithCrLf(text) + "\x1a");
    EXPECT_GE(segments, 6);
    ResetSlot(ed(), SlotId::Input);
    ResetSlot(ed(), SlotId::Output);
  }
}

TEST_F(SegmentsTest, EndReadsWhatIsLeftAndWritesItAll) {
  SetUpTextBuffer(ed().text.buffer, 8192, 4);
  const std::string text = Lines(700, "\n", 11);
  Input(WithCrLf(text));
  Output();
  ReadInputLines(ed(), kAllLines);
  ASSERT_FALSE(InputAtEnd());
  ASSERT_TRUE(WriteRestOfFile(ed()));
  // END reads in larger segments than editing does: the limit goes up to 7684 bytes, which keeps
  // 508 free.
  EXPECT_EQ(buffer().ReadLimit, 8192 - 508);
  EXPECT_TRUE(InputAtEnd());
  ASSERT_TRUE(EnsureOpen(ed(), SlotId::Output));
  ASSERT_TRUE(CloseWithEndMark(ed(), SlotId::Output));
  EXPECT_EQ(ReadHostFile(CPath("out.txt")), WithCrLf(text) + "\x1a");
}

// ---------------------------------------------------------------------------
// rewriting in place

class InPlaceTest : public SegmentsTest {
 protected:
  // reads a first segment of about `first` bytes, lets `edit` change it,
  // then runs END's loop and closes; the result of the loop
  template <class Edit>
  bool Rewrite(const std::string& file, uint16_t first, Edit edit) {
    SetUpTextBuffer(ed().text.buffer, 8192, 4);
    // One test runs many rewrites in the same editor, so the flag of the previous run must not
    // carry over.
    ed().files.WriterCaughtUp = false;
    Input(file, true);
    buffer().ReadLimit = first;
    ReadInputLines(ed(), kAllLines);
    edit();
    // Gives up without closing, so the caller can still examine the slot's positions and blocks.
    if (!WriteRestOfFile(ed())) return false;
    EXPECT_TRUE(CloseWithEndMark(ed(), SlotId::Input));
    return true;
  }
  // The gap must be opened first, as the write only fills bytes that are already there. The length
  // is cast to 16 bits, so the text must stay below 64 KB.
  void Insert(TextPos at, const std::string& text) {
    ASSERT_TRUE(
        OpenGap(ed().text.buffer, at, static_cast<uint16_t>(text.size()), ChangeKind::Edit));
    buffer().Write(at, Bytes(text), ChangeKind::Edit);
  }
};

TEST_F(InPlaceTest, GrownAndShrunkFilesHoldExactlyTheNewText) {
  const std::string text = Lines(800, "\n", 5);  // about 36 KB
  struct Case {
    const char* what;
    std::string file;  // on disk before
    int grow;          // bytes of new lines put in front (negative: cut)
  };
  const Case cases[] = {
      {"unchanged", WithCrLf(text), 0},
      {"grown a little", WithCrLf(text), 300},
      {"grown by more than a block", WithCrLf(text), 3000},
      {"shrunk", WithCrLf(text), -2000},
      {"LF file gains a CR on every line", text, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected = WithCrLf(text);
    const bool ok = Rewrite(c.file, 4096, [&] {
      if (c.grow > 0) {
        // Lines average about 45 characters, so dividing by 45 turns bytes into a rough line
        // count: 300 gives 6 lines, 3000 gives 66.
        const std::string added = Lines(c.grow / 45, "\n", 99);
        Insert(TextPos{0}, added);
        expected = WithCrLf(added) + expected;
      } else if (c.grow < 0) {
        // For a cut only the sign of grow matters: the first 40 lines go, whatever the number
        // says.
        const TextPos cut = SkipLinesForward(ed().text.buffer, TextPos{0}, 40).position;
        // Has to come before the gap is closed, while the buffer still holds the lines being cut.
        // Their length is taken with CR LF, as that is how the expected text counts them.
        expected.erase(0, WithCrLf(Text().substr(0, cut)).size());
        CloseGap(ed().text.buffer, cut, cut, ChangeKind::File);
      }
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadHostFile(CPath("in.txt")), expected + "\x1a");
    EXPECT_FALSE(dos_.IsOpen(Slot(SlotId::Input).fcb));
    ResetSlot(ed(), SlotId::Input);
  }
}

// however much the text grows, the input not yet read is never written over
// and nothing is lost: either the file ends up exactly the new text, or END
// gives up with the file's unread part untouched and every line not written
// still in the buffer (an LF file grows by a CR on every line as well)
TEST_F(InPlaceTest, GrowthUpToTheBufferSizeNeverOverwritesUnreadInput) {
  const std::string text = Lines(800, "\n", 21);
  int succeeded = 0;
  int gave_up = 0;
  for (const std::string& original : {WithCrLf(text), text}) {
    for (int grow = 0; grow <= 7800; grow += 300) {
      SCOPED_TRACE(grow);
      const std::string added = Lines(grow / 45, "\n", 77);
      const std::string expected = WithCrLf(added + text);
      // The first segment is kept to about 300 bytes so that nearly the whole buffer is free for
      // the inserted lines.
      const bool ok = Rewrite(original, 300, [&] { Insert(TextPos{0}, added); });
      const std::string on_disk = ReadHostFile(CPath("in.txt"));
      if (ok) {
        ++succeeded;
        EXPECT_EQ(on_disk, expected + "\x1a");
      } else {
        ++gave_up;
        // only the LF file, whose every line grew too, can outgrow the buffer
        EXPECT_TRUE(original.size() == text.size() && grow > 7000);
        EXPECT_EQ(Row(25), "ERROR: NOT enough free space for this operation. Request cancelled.");
        const FileSlot& in = Slot(SlotId::Input);
        // The rule that protects the input: writing may catch up with the read position but not
        // pass it. From there on the file must still be the original, byte for byte.
        ASSERT_LE(in.WritePosition, in.ReadPosition);
        EXPECT_EQ(on_disk.substr(in.ReadPosition), original.substr(in.ReadPosition));
        // Bytes already fetched from the file but not yet turned into lines. They are behind the
        // read position, so the copy in ReadBlock counts as the unread text.
        std::string unread(in.ReadBlock.begin() + in.read_pointer,
                           in.ReadBlock.begin() + in.read_pointer + in.read_left);
        unread += original.substr(in.ReadPosition);
        std::erase(unread, '\r');
        // The new text in order: written to disk, waiting in the write block, lines in the buffer,
        // then unread input. CRs were taken out of the unread part because WithCrLf puts them
        // back.
        const std::string held =
            on_disk.substr(0, in.WritePosition) +
            std::string(in.WriteBlock.begin(), in.WriteBlock.begin() + in.write_pointer) +
            WithCrLf(Text() + unread);
        EXPECT_EQ(held, expected);
        // Clears the error's hold on the bottom row before the next round.
        ed().screen.BottomLineFlags = 0;
      }
      ResetSlot(ed(), SlotId::Input);
    }
  }
  // There are 54 runs, 27 sizes for each of two files. Only the LF file at 7200, 7500 and 7800 may
  // give up, which leaves at least 51.
  EXPECT_GT(succeeded, 50);
  EXPECT_GT(gave_up, 0);
}

// ---------------------------------------------------------------------------
// failures keep the text

TEST_F(SegmentsTest, OpeningAMissingFileSaysSo) {
  Name(SlotId::Input, "NONE.TXT");
  EXPECT_FALSE(OpenSlot(ed(), SlotId::Input));
  EXPECT_EQ(Row(25), "ERROR: Requested file NOT found.");
  EXPECT_FALSE(Slot(SlotId::Input).Has(FileSlot::IsOpen));
}

TEST_F(SegmentsTest, OpenNeedsANameAndAClosedSlot) {
  EXPECT_FALSE(OpenSlot(ed(), SlotId::Input));
  Input("x\n");
  EXPECT_FALSE(OpenSlot(ed(), SlotId::Input));
  EXPECT_EQ(Row(25).find("ERROR"), std::string::npos) << "both fail quietly";
}

TEST_F(SegmentsTest, CreateWithAFullDirectoryNamesTheDrive) {
  dos_.SetFaultPlan(FaultPlan().Fail(FaultOp::Create, FaultPlan::kAnyDrive, 1, ENOSPC));
  Name(SlotId::Output, "B:OUT.TXT");
  EXPECT_FALSE(CreateSlot(ed(), SlotId::Output));
  EXPECT_EQ(Row(25), "ERROR: Diskette Directory on Drive B is FULL!!");
}

TEST_F(SegmentsTest, AFullDiskKeepsTheLinesNotWritten) {
  Output();
  const std::string text = Lines(200, "\n", 4);
  SetText(text);
  dos_.SetFaultPlan(FaultPlan().SpaceLeft(3, 1500));
  PushKeys("3");  // the disk-full dialog: terminate
  EXPECT_FALSE(WriteOutputLines(ed(), std::nullopt));
  // what is on disk, what waits in the block and what is left in the buffer
  // are the text, each line once
  const FileSlot& out = Slot(SlotId::Output);
  // Only bytes before WritePosition count as written; a write cut short may have left more behind
  // it, and those lines are still held elsewhere.
  const std::string on_disk = ReadHostFile(CPath("out.txt")).substr(0, out.WritePosition);
  const std::string held =
      on_disk + std::string(out.WriteBlock.begin(), out.WriteBlock.begin() + out.write_pointer);
  EXPECT_EQ(held + WithCrLf(Text()), WithCrLf(text));
  // The write stops between lines, so no line is half in the file and half in the buffer.
  EXPECT_EQ(held.back(), '\n');
  EXPECT_NE(Text(), "");
}

TEST_F(SegmentsTest, AFailedCloseLeavesNoEndMarkInsideTheText) {
  Output();
  SetText("one\ntwo\n");
  ASSERT_TRUE(WriteOutputLines(ed(), std::nullopt));
  ASSERT_TRUE(EnsureOpen(ed(), SlotId::Output));
  dos_.SetFaultPlan(FaultPlan().SpaceLeft(3, 0));
  PushKeys("3");  // the disk-full dialog: terminate (it closes the file)
  EXPECT_FALSE(CloseWithEndMark(ed(), SlotId::Output));
  // An empty plan ends the shortage. The dialog closed the file, so it is reopened, and the second
  // close must leave a single end mark, at the very end.
  dos_.SetFaultPlan(FaultPlan());
  ASSERT_TRUE(EnsureOpen(ed(), SlotId::Output));
  ASSERT_TRUE(CloseWithEndMark(ed(), SlotId::Output));
  EXPECT_EQ(ReadHostFile(CPath("out.txt")), "one\r\ntwo\r\n\x1a");
}

TEST_F(SegmentsTest, AFullDiskOnTheExtractFileNamesTheDrive) {
  Name(SlotId::Extract, "EXT.TXT");
  ASSERT_TRUE(CreateSlot(ed(), SlotId::Extract));
  SetText(Lines(100, "\n"));
  dos_.SetFaultPlan(FaultPlan().SpaceLeft(3, 100));
  // No key is pushed here: for the extract file a full disk gives a message on the bottom row and
  // a false result.
  EXPECT_FALSE(AppendTextToSlot(ed(), SlotId::Extract, TextPos{0}, buffer().text_end));
  EXPECT_EQ(Row(25), "ERROR: Diskette on Drive C: is FULL!!");
}

TEST_F(SegmentsTest, AReadGivenUpFailsQuietlyAndTheNextReadContinues) {
  const std::string text = Lines(100, "\n", 8);
  Input(WithCrLf(text));
  dos_.SetFaultPlan(FaultPlan().Fail(FaultOp::Read, FaultPlan::kAnyDrive, 3, EIO));
  ReadInputLines(ed(), kAllLines);
  EXPECT_FALSE(InputAtEnd());
  EXPECT_EQ(Row(25).find("ERROR"), std::string::npos);
  // The error must not linger, or it could be taken for a failure of a later operation.
  EXPECT_EQ(ed().files.LastDeviceError, 0);
  const std::string first = Text();
  EXPECT_EQ(first.back(), '\n');
  EXPECT_EQ(text.substr(0, first.size()), first) << "no line is broken where the read failed";
  ReadInputLines(ed(), kAllLines);
  EXPECT_EQ(Text(), text);
}

TEST_F(SegmentsTest, AFailedReopenKeepsTheTextAndThePositions) {
  Output();
  SetText("one\ntwo\n");
  ASSERT_TRUE(WriteOutputLines(ed(), TextPos{4}));
  // Possible because the slot is closed between segments; the loss is noticed at the next reopen.
  std::filesystem::remove(CPath("out.txt"));
  PushKeys("p");  // the reopen dialog: proceed
  EXPECT_FALSE(WriteOutputLines(ed(), std::nullopt));
  EXPECT_EQ(Text(), "two\n");
  // "one" with CR LF is 5 bytes on disk, against 4 in the buffer. The position must stay there, so
  // that a later write would continue behind that line.
  EXPECT_EQ(Slot(SlotId::Output).WritePosition, 5u);
}

TEST_F(SegmentsTest, EndStopsWhenTheInputCannotBeReadAgain) {
  SetUpTextBuffer(ed().text.buffer, 8192, 4);
  Input(WithCrLf(Lines(600, "\n")));
  Output();
  ReadInputLines(ed(), kAllLines);
  std::filesystem::remove(CPath("in.txt"));
  PushKeys("p");  // the reopen dialog: proceed
  EXPECT_FALSE(WriteRestOfFile(ed()));
  // A failed reopen must not pass for the end of the file, or END would save a text without its
  // unread part.
  EXPECT_FALSE(InputAtEnd());
}

}  // namespace
}  // namespace scrivon::testing

// The part of the input that END never read into the text, copied to the
// output as it is when the file's reading gives back every byte.

#include "files/unread_copy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/editor.h"
#include "files/fault_text.h"
#include "files/file_slot.h"
#include "harness/harness.h"
#include "platform/fault_plan.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

// LF lines of 40 characters: with 16 KB of memory, 600 of them fill more
// than the first segment
std::string LfLines(int count, int first = 1) {
  std::string out = Lines(count, first);
  std::erase(out, '\r');
  return out;
}

// a session on `file` as a.txt, 16 KB of memory, each line keeping its own
// end, with the first segment read and more of the file still to read.
// Read as UTF-8, the survey of the whole file has found the bytes that would
// not come back; read as code page 437, the copy looks at them itself.
void Open(Session& s, const std::string& file, const char* charset = "utf8") {
  s.SetEnv("SCRIVON_MEMORY_KB", "16");
  s.SetEnv("SCRIVON_EOL", "auto");
  s.SetEnv("SCRIVON_CHARSET", charset);
  s.WriteFile("a.txt", file);
  s.Start({"a.txt"});
  ASSERT_FALSE(s.editor().files.Input().Has(FileSlot::AtEnd)) << "one segment only";
}

// the file as END writes it after an X typed over its first character
std::string Edited(std::string file) {
  file[0] = 'X';
  return file;
}

// a tail that the buffer's way would not give back: mixed line ends, a
// line of 600 columns, UTF-8, no end on the last line
std::string MixedTail() {
  return "CR LF line\r\nLF line\n" + std::string(600, 'w') + "\r\n" +
         "caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\n" +
         LfLines(400, 700) + "CR LF at the end\r\nno end";
}

TEST(UnreadCopy, EndCopiesWhatWasNeverReadByteForByte) {
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"mixed ends, a long line, UTF-8, no last end", LfLines(600) + MixedTail()},
      {"a final 0x1A", LfLines(600) + "one\r\ntwo\n\x1a"},
      {"CR LF lines throughout the rest", LfLines(600) + Lines(2000, 601)},
      // the first segment ends inside a long line
      {"a long line at the read position",
       LfLines(250) + std::string(30000, 'z') + "\r\n" + LfLines(300, 400)},
      {"a long UTF-8 line at the read position", LfLines(250) +
                                                     [] {
                                                       std::string line;
                                                       for (int i = 0; i < 6000; ++i)
                                                         line += "\xC3\xA9t\xE2\x80\x94";
                                                       return line;
                                                     }() +
                                                     "\n" + LfLines(300, 400)},
  };
  for (const auto& c : cases) {
    for (const char* charset : {"utf8", "cp437"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + charset);
      Session s;
      Open(s, c.file, charset);
      s.Keys("<Down>X<F2>");
      // a fault of its first host call shows that the copy writes the rest
      s.editor().dos.SetFaultPlan(
          FaultPlan().Fail(FaultOp::BlockCopy, FaultPlan::kAnyDrive, 1, EIO));
      s.Keys("end<Enter>");
      ASSERT_NE(s.Row(24).find("I/O ERROR Writing File: C:A.TMP"), std::string::npos) << s.Screen();
      s.Keys("r");
      ASSERT_TRUE(s.Finished()) << s.Screen();
      EXPECT_TRUE(s.ReadFile("a.txt") == Edited(c.file));
    }
  }
}

TEST(UnreadCopy, ARestThatIsAllInTheLastBlockReadGoesThroughTheBuffer) {
  // the first segment ends at every distance from the file's end, some of
  // them inside the last block read, after which the input is not read
  // again
  bool last_block_held = false;
  for (int lines = 300; lines < 330; ++lines) {
    SCOPED_TRACE(lines);
    const std::string file = LfLines(lines);
    Session s;
    s.SetEnv("SCRIVON_MEMORY_KB", "16");
    s.SetEnv("SCRIVON_EOL", "auto");
    s.SetEnv("SCRIVON_CHARSET", "utf8");
    s.WriteFile("a.txt", file);
    s.Start({"a.txt"});
      const FileSlot& in = s.editor().files.Input();
    if (in.Has(FileSlot::AtEnd)) continue;
    last_block_held = last_block_held || in.Has(FileSlot::LastBlock);
    s.Keys("<Down>X<F2>end<Enter>");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    EXPECT_TRUE(s.ReadFile("a.txt") == Edited(file));
  }
  EXPECT_TRUE(last_block_held);
}

TEST(UnreadCopy, PutAndNextLeaveTheRestToTheCopy) {
  // three segments and more: NEXT reads the second, END copies the rest
  const std::string file = LfLines(1200) + MixedTail();
  for (const char* command : {"put 5", "next"}) {
    SCOPED_TRACE(command);
    Session s;
    Open(s, file);
    s.Keys("<Down>X<F2>"s + command + "<Enter>");
    s.Keys("end<Enter>");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    EXPECT_TRUE(s.ReadFile("a.txt") == Edited(file));
  }
}

TEST(UnreadCopy, FileSystemsWithoutAKernelCopyGetReadsAndWrites) {
  const std::string file = LfLines(600) + MixedTail();
  for (const int error : {EXDEV, EOPNOTSUPP, EINVAL, ENOSYS}) {
    SCOPED_TRACE(error);
    Session s;
    Open(s, file);
    s.Keys("<Down>X<F2>");
    s.editor().dos.SetFaultPlan(
        FaultPlan().Fail(FaultOp::BlockCopy, FaultPlan::kAnyDrive, 1, error));
    s.Keys("end<Enter>");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    EXPECT_TRUE(s.ReadFile("a.txt") == Edited(file));
  }
}

TEST(UnreadCopy, ADeviceErrorInTheCopyShowsTheBoxAndARetrySaves) {
  const std::string file = LfLines(600) + MixedTail();
  const struct {
    FaultOp op;
    int error;  // of the kernel copy first, so that the reads and writes run
    const char* box;
  } cases[] = {
      {FaultOp::BlockCopy, 0, "I/O ERROR Writing File: C:A.TMP"},
      {FaultOp::Read, EXDEV, "I/O ERROR Reading File: C:A.TXT"},
      {FaultOp::Write, EXDEV, "I/O ERROR Writing File: C:A.TMP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    Session s;
    Open(s, file);
    s.Keys("<Down>X<F2>");
    FaultPlan plan;
    plan.AtHostCalls();
    if (c.error != 0) plan.Fail(FaultOp::BlockCopy, FaultPlan::kAnyDrive, 1, c.error);
    // the faults of reads and writes meet the copy's, past those of the
    // first segment's writing
    const uint32_t nth = c.op == FaultOp::BlockCopy ? 1 : c.op == FaultOp::Read ? 1 : 2;
    plan.Fail(c.op, FaultPlan::kAnyDrive, nth, EIO);
    s.editor().dos.SetFaultPlan(plan);
    s.Keys("end<Enter>");
    ASSERT_EQ(s.Row(24).substr(0, std::string_view(c.box).size()), c.box) << s.Screen();
    s.Keys("r");
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_TRUE(s.ReadFile("a.txt") == Edited(file));
  }
}

TEST(UnreadCopy, AFullDiskMeetsTheBufferWayAndItsDialogKeepsEverything) {
  // LF lines only, which the buffer's way gives back too
  const std::string file = LfLines(3000);
  TempDir b;
  Session s;
  s.SetEnv("SCRIVON_DRIVES", "B=" + b.path() + ";C=" + s.dir());
  Open(s, file);
  s.Keys("<Down>X<F2>");
  // room for the first segment but not for the rest
  s.editor().dos.SetFaultPlan(FaultPlan().SpaceLeft(3, 60000).AtHostCalls());
  s.Keys("end<Enter>");
  ASSERT_EQ(s.RowTrimmed(20), "    Diskette in drive C is FULL! Output file has been closed.")
      << s.Screen();
  s.Keys("1b");
  EXPECT_EQ(s.Finish(), 0);
  const std::string first = s.ReadFile("a.tmp");
  EXPECT_LE(first.size(), 60000u);
  EXPECT_TRUE(first + ReadHostFile(b.path() + "/a.tmp") == Edited(file));
  EXPECT_TRUE(s.ReadFile("a.txt") == file);
}

TEST(UnreadCopy, TheHeldInputIsCopiedAndAChangeOfItIsAskedAbout) {
  const std::string file = LfLines(600) + MixedTail();
  {
    // replaced under the session: the rest comes from the file held
    Session s;
    Open(s, file);
    s.Keys("<Down>X<F2>");
    s.WriteFile("new.txt", "another text\n");
    std::filesystem::rename(s.dir() + "/new.txt", s.dir() + "/a.txt");
    s.Keys("end<Enter>");
    ASSERT_NE(s.RowTrimmed(25).find("REPLACED by another program"), std::string::npos)
        << s.Screen();
    s.Keys("y");
    if (!s.Finished()) s.Keys("y");  // the question again before the name is replaced
    ASSERT_TRUE(s.Finished()) << s.Screen();
    EXPECT_TRUE(s.ReadFile("a.txt") == Edited(file));
  }
  {
    // grown in place: what was added comes after the copy
    Session s;
    Open(s, file);
    s.Keys("<Down>X<F2>");
    const std::string added = "added\n";
    s.WriteFile("a.txt", file + added);
    s.Keys("end<Enter>");
    ASSERT_NE(s.RowTrimmed(25).find("CHANGED by another program"), std::string::npos) << s.Screen();
    s.Keys("y");
    if (!s.Finished()) s.Keys("y");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    EXPECT_TRUE(s.ReadFile("a.txt") == Edited(file + added));
  }
}

TEST(UnreadCopy, AFileThatDoesNotReadBackGoesThroughTheBuffer) {
  const struct {
    const char* what;
    std::string rest;  // after 600 LF lines
    std::string saved;
  } cases[] = {
      {"a NUL", "a\0b\n"s, "ab\n"},
      {"a CR that ends no line", "a\rb\n", "ab\n"},
      {"an end mark inside",
       "a\n\x1a"
       "b\n",
       "a\n"},
  };
  for (const auto& c : cases) {
    for (const char* charset : {"utf8", "cp437"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + charset);
      Session s;
      Open(s, LfLines(600) + c.rest, charset);
      s.Keys("<Down>X<F2>end<Enter>");
      // the reading tells of bytes it dropped
      for (int i = 0; i < 3 && !s.Finished(); ++i) s.Keys("<Enter>");
      ASSERT_TRUE(s.Finished()) << s.Screen();
      EXPECT_EQ(s.ReadFile("a.txt"), Edited(LfLines(600) + c.saved));
    }
  }
}

TEST(UnreadCopy, TheBytesThatWouldNotComeBackAreFound) {
  const struct {
    std::string_view first;
    std::string_view second;
    uint64_t until;   // past the last byte that would not come back
    uint64_t before;  // past the one before it
  } cases[] = {
      {"plain\ttext \xE9\x7F\n", "", 0, 0},
      {"line\r", "\nnext", 0, 0},  // a CR LF across two pieces
      {"line\r", "next", 5, 0},
      {"line\r", "", 5, 0},  // a CR that ends the input
      {"\r", "\r\n", 1, 0},
      {"a\r\rb", "", 3, 2},
      {"a\0b"sv, "", 2, 0},
      {"a\xFF", "", 2, 0},
      {"a\x1a", "", 2, 0},
      {"0123456789abcdef0123456789a\0cd\r\n"sv, "0123456789abcdef\x1a", 49, 28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.first) + "|" + std::string(c.second)));
    UnchangedBytes bytes;
    bytes.Take(reinterpret_cast<const uint8_t*>(c.first.data()), c.first.size());
    bytes.Take(reinterpret_cast<const uint8_t*>(c.second.data()), c.second.size());
    EXPECT_EQ(bytes.ChangedUntil(), c.until);
    EXPECT_EQ(bytes.ChangedBefore(), c.before);
  }
}

}  // namespace
}  // namespace scrivon::testing

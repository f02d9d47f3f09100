#include "files/recovery.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/editor.h"
#include "files/fault_text.h"
#include "files/file_slot.h"
#include "files/file_test_fixture.h"
#include "files/hangup_save.h"
#include "harness/harness.h"
#include "platform/dos.h"
#include "platform/fault_plan.h"
#include "screen/screen_driver.h"
#include "state/profile.h"
#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

// a second drive B: beside the session's C:
struct TwoDrives {
  // Built before the constructor body runs, so its path is ready for SCRIVON_DRIVES. The tests
  // create the struct before Start.
  TempDir b;
  explicit TwoDrives(Session& s) { s.SetEnv("SCRIVON_DRIVES", "B=" + b.path() + ";C=" + s.dir()); }
  std::string Read(const std::string& name) const { return ReadHostFile(b.Path(name)); }
};

// END on an unchanged text, which asks before saving; the fault plan is
// put in place while that question waits
void EndWith(Session& s, const FaultPlan& plan) {
  s.Keys("<F2>end<Enter>");
  ASSERT_NE(s.RowTrimmed(25).find("SAVE anyway?"), std::string::npos) << s.Screen();
  // Set this late, the plan leaves the opening of the files and the question alone and applies to
  // the writes that the Y sets off.
  s.editor().dos.SetFaultPlan(plan);
  s.Keys("y");
}

// Drive 3 is C. Its 2,000 bytes of room hold three whole blocks but not a fourth, so the panel
// comes up in the middle of the text.
TEST(DiskFull, EndContinuesOnAnotherDriveWithTheBlockThatFailed) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "crlf");
  TwoDrives drives(s);
  const std::string text = Lines(120);  // 5,040 bytes
  s.WriteFile("notes.txt", text);
  s.Start({"notes.txt"});
  EndWith(s, FaultPlan().SpaceLeft(3, 2000));

  // the panel over rows 19 to 24
  EXPECT_EQ(s.RowTrimmed(19), kPanelBar) << s.Screen();
  EXPECT_EQ(s.RowTrimmed(20), "    Diskette in drive C is FULL! Output file has been closed.");
  EXPECT_EQ(s.RowTrimmed(21), "    Please select from the following actions:");
  EXPECT_EQ(s.RowTrimmed(22), "         1 - Switch to another drive");
  EXPECT_EQ(s.RowTrimmed(23), "         2 - Change diskettes in drive C");
  EXPECT_EQ(s.RowTrimmed(24), "         3 - Terminate session via QUIT");
  EXPECT_EQ(s.RowTrimmed(25), "Reply with desired action");
  const Editor& ed = s.editor();
  EXPECT_EQ(s.Attr(20, 5), AttributeByte(ed, attr::kBright));
  EXPECT_EQ(s.Attr(20, 34), AttributeByte(ed, attr::kNormal));
  EXPECT_EQ(s.Attr(22, 10), AttributeByte(ed, attr::kBright));
  EXPECT_EQ(s.Attr(22, 12), AttributeByte(ed, attr::kNormal));

  s.Keys("4");  // no such choice
  EXPECT_EQ(s.RowTrimmed(25), "Reply with desired action");
  s.Keys("1");
  EXPECT_EQ(s.RowTrimmed(25), "Use which drive?");
  for (const char* refused : {"c", "e", "z"}) {
    s.Keys(refused);  // the full drive itself, and letters that are no disk here
    EXPECT_EQ(s.RowTrimmed(25), "Use which drive?") << refused;
  }
  s.Keys("b");
  EXPECT_EQ(s.Finish(), 0);

  // the interim file kept its name on both drives; the input is untouched
  const std::string first = s.ReadFile("notes.tmp");
  const std::string rest = drives.Read("notes.tmp");
  EXPECT_EQ(first.size(), 3u * kBlockSize) << "the whole blocks written before the full one";
  // The failed block has to be written again from its start on B, or the joined text would have a
  // gap. An end mark on the first piece would show up in the middle.
  EXPECT_EQ(first + rest, text + "\x1a");
  EXPECT_EQ(s.ReadFile("notes.txt"), text);
  EXPECT_FALSE(HostFileExists(drives.b.Path("notes.txt")));
}

// Changing the diskette would take away an input that is still being read. With 16 KB of memory
// the 33,600 bytes cannot all be in the buffer when the output fills up, so the input's drive
// decides what is offered.
TEST(DiskFull, ChangingDiskettesIsOfferedOnlyWhenNoInputIsLeftOnTheDrive) {
  struct Case {
    std::vector<std::string> arguments;
    bool offered;
  };
  const Case cases[] = {
      {{"notes.txt"}, false},              // output beside the unread input
      {{"notes.txt", "B:out.txt"}, true},  // output on a drive of its own
  };
  for (const Case& c : cases) {
    Session s;
    s.SetEnv("SCRIVON_EOL", "crlf");
    TwoDrives drives(s);
    s.SetEnv("SCRIVON_MEMORY_KB", "16");
    const std::string text = Lines(800);  // 33,600 bytes: twice the buffer
    s.WriteFile("notes.txt", text);
    s.Start(c.arguments);
    // The fault must hit the drive that gets the output: B, number 2, when a second name is given,
    // else C, where the interim file lies.
    const uint8_t drive = c.offered ? 2 : 3;
    EndWith(s, FaultPlan().SpaceLeft(drive, 1000));
    ASSERT_EQ(s.RowTrimmed(19), kPanelBar) << s.Screen();
    const char letter = c.offered ? 'B' : 'C';
    EXPECT_EQ(s.RowTrimmed(23), c.offered ? "         2 - Change diskettes in drive B"s : ""s);
    EXPECT_EQ(s.RowTrimmed(20).substr(0, 24), "    Diskette in drive "s + letter + " ");
    s.Keys("2");
    if (!c.offered) {
      EXPECT_EQ(s.RowTrimmed(25), "Reply with desired action") << "2 was not accepted";
      continue;
    }
    EXPECT_EQ(s.RowTrimmed(25), "Press any key when new diskette has been inserted.");
    // room is made on the drive meanwhile: the same file goes on where it
    // stopped instead of being emptied
    s.editor().dos.SetFaultPlan(FaultPlan());
    s.Keys("<Enter>");
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_EQ(drives.Read("out.txt"), text + "\x1a");
  }
}

TEST(DiskFull, TerminateOfAnUnchangedTextEndsInQuitAndKeepsTheUnwrittenTextUntilThen) {
  Session s;
  const std::string text = Lines(120);
  s.WriteFile("notes.txt", text);
  s.Start({"notes.txt"});
  EndWith(s, FaultPlan().SpaceLeft(3, 1200));
  ASSERT_EQ(s.RowTrimmed(24), "         3 - Terminate session via QUIT") << s.Screen();
  // nothing is lost while the panel shows: what is not in the file is in
  // the buffer
  const std::string on_disk = s.ReadFile("notes.tmp");
  EXPECT_EQ(on_disk.size(), 2u * kBlockSize);
  const std::string buffered = BufferText(s);
  ASSERT_GE(buffered.size(), text.size() - on_disk.size());
  EXPECT_EQ(buffered.substr(buffered.size() - (text.size() - on_disk.size())),
            text.substr(on_disk.size()));
  s.Keys("3");
  EXPECT_EQ(s.Finish(), 0);
  // QUIT: the input holds the text, no output left
  EXPECT_EQ(s.ReadFile("notes.txt"), text);
  EXPECT_FALSE(s.FileExists("notes.tmp"));
  EXPECT_FALSE(s.FileExists("notes.sav"));
}

// a changed text that END cannot write is kept in a SAV file; the run says
// so and fails
TEST(DiskFull, TerminateKeepsTheChangedTextThatEndCouldNotWriteAndTheRunFails) {
  const std::string text = Lines(120);
  std::string edited = text;
  edited[0] = 'X';
  for (const bool room_made : {true, false}) {
    SCOPED_TRACE(room_made ? "room made meanwhile" : "the disk stays full");
    Session s;
    s.SetEnv("SCRIVON_EOL", "auto");
    s.WriteFile("notes.txt", text);
    s.Start({"notes.txt"});
    s.Keys("<Down>X<F2>");
    s.editor().dos.SetFaultPlan(FaultPlan().SpaceLeft(3, 1200));
    s.Keys("end<Enter>");
    ASSERT_EQ(s.RowTrimmed(24), "         3 - Terminate session via QUIT") << s.Screen();
    // another program's file removed, say
    if (room_made) s.editor().dos.SetFaultPlan(FaultPlan());
    s.Keys("3");
    EXPECT_EQ(s.Finish(), 1);
    EXPECT_EQ(s.ReadFile("notes.txt"), text);
    const std::string told = s.StandardOutput().substr(s.StandardOutput().find("\nEND") + 1);
    if (room_made) {
      EXPECT_EQ(told, "END FAILED. Text saved as notes.sav.\r\n");
      EXPECT_TRUE(s.ReadFile("notes.sav") == edited);
      EXPECT_FALSE(s.FileExists("notes.tmp")) << "the SAV file holds all it held";
    } else {
      // no room even for the SAV file: the interim file keeps the
      // beginning, which only it holds
      EXPECT_EQ(told,
                "END FAILED. The text could NOT be saved.\r\n"
                "Part of the text kept in notes.tmp.\r\n");
      EXPECT_FALSE(s.FileExists("notes.sav"));
      EXPECT_TRUE(s.ReadFile("notes.tmp") == edited.substr(0, 2 * kBlockSize));
    }
  }
}

TEST(DiskFull, ADirectoryFullOnTheChosenDriveAsksForTheActionAgain) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "crlf");
  TwoDrives drives(s);
  const std::string text = Lines(120);
  s.WriteFile("notes.txt", text);
  s.Start({"notes.txt"});
  // C fills up, and the first create on B fails, once. The same reply 1b is therefore turned down
  // the first time and accepted the second.
  EndWith(s, FaultPlan().SpaceLeft(3, 1000).Fail(FaultOp::Create, 2, 1, ENOSPC));
  s.Keys("1b");
  EXPECT_EQ(s.RowTrimmed(25), "ERROR: Diskette Directory on Drive B is FULL!!") << s.Screen();
  s.Keys("x");
  EXPECT_EQ(s.RowTrimmed(25), "Reply with desired action");
  s.Keys("1b");
  EXPECT_TRUE(s.Finished()) << s.Screen();
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.ReadFile("notes.tmp") + drives.Read("notes.tmp"), text + "\x1a");
}

TEST(Reopen, AFailedReopenAnsweredPThenRAfterTheFileIsBack) {
  Session s;
  s.SetEnv("SCRIVON_MEMORY_KB", "16");
  const std::string text = Lines(800);
  s.WriteFile("notes.txt", text);
  s.Start({"notes.txt"});
  // room below the read limit: the first 50 lines go to the output
  s.Keys("<F2>put 50<Enter>");
  const std::string first = BufferText(s);
  // Lines are 42 bytes, so after 50 of them the buffer must begin at offset 2,100. It is a prefix
  // because part of the input is still unread.
  ASSERT_TRUE(text.substr(50 * 42).starts_with(first));
  std::filesystem::rename(s.dir() + "/notes.txt", s.dir() + "/away.txt");
  // No F2 is needed, as PUT left the session on the command line. GET wants more of an input whose
  // name is gone.
  s.Keys("get 10<Enter>");
  EXPECT_EQ(s.RowTrimmed(22), kPanelBar) << s.Screen();
  EXPECT_EQ(s.RowTrimmed(23), "    Reopen of INPUT   file C:NOTES.TXT    FAILED.");
  EXPECT_EQ(s.RowTrimmed(24), "    Verify that correct diskette is in drive C.");
  EXPECT_EQ(s.RowTrimmed(25), "Reply \"R\" to retry operation, \"P\" to accept error and proceed.");
  EXPECT_EQ(s.Attr(23, 5), AttributeByte(s.editor(), attr::kBright));
  EXPECT_EQ(s.Attr(24, 5), AttributeByte(s.editor(), attr::kNormal));
  EXPECT_EQ(s.Attr(24, 46), AttributeByte(s.editor(), attr::kBright));
  s.Keys("x");  // ignored
  EXPECT_EQ(s.RowTrimmed(23), "    Reopen of INPUT   file C:NOTES.TXT    FAILED.");
  s.Keys("p");
  EXPECT_TRUE(BufferText(s) == first) << "the transfer failed and nothing was lost";
  EXPECT_NE(s.RowTrimmed(22), kPanelBar) << "the text area is back";

  s.Keys("get 10<Enter>");
  ASSERT_EQ(s.RowTrimmed(22), kPanelBar) << s.Screen();
  std::filesystem::rename(s.dir() + "/away.txt", s.dir() + "/notes.txt");
  s.Keys("r");
  // The expected text is the old buffer plus 420 bytes, ten lines. Had the failed attempt moved
  // the read position, lines would be missing or doubled.
  EXPECT_TRUE(BufferText(s) == text.substr(50 * 42, first.size() + 10 * 42))
      << "the read went on where it stopped\n"
      << s.Screen();
}

TEST(Reopen, PAtAReopenDuringEndKeepsTheChangedTextAndTheRunFails) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.SetEnv("SCRIVON_MEMORY_KB", "16");
  const std::string text = Lines(800);
  s.WriteFile("notes.txt", text);
  s.Start({"notes.txt"});
  const std::string first = BufferText(s);
  s.Keys("<Down>X<F2>");
  // the input goes away under the session: what END has not read of it is
  // there only
  std::filesystem::rename(s.dir() + "/notes.txt", s.dir() + "/away.txt");
  s.Keys("end<Enter>");
  ASSERT_EQ(s.RowTrimmed(23), "    Reopen of INPUT   file C:NOTES.TXT    FAILED.") << s.Screen();
  s.Keys("p");
  EXPECT_EQ(s.Finish(), 1);
  EXPECT_EQ(s.StandardOutput().substr(s.StandardOutput().find("\nEND") + 1),
            "END FAILED. Part of the text saved as notes.sav.\r\n");
  EXPECT_EQ(s.ReadFile("away.txt"), text);
  // what END had read, changed
  const std::string kept = s.ReadFile("notes.sav");
  EXPECT_GE(kept.size(), first.size());
  std::string edited = text;
  edited[0] = 'X';
  EXPECT_TRUE(edited.starts_with(kept)) << kept.size();
  EXPECT_FALSE(s.FileExists("notes.tmp")) << "the SAV file holds all it held";
}

// the faults of a plan of host calls meet the transfers users run: blocks
// read ahead, gathered and written over space reserved first
TEST(HostCalls, AFullDiskDuringEndMeetsTheBlockThatFailedAndTheRestGoesToAnotherDrive) {
  struct Case {
    int lines;
    uint64_t space;
  };
  // room for a few blocks only: the reservation is refused at once and
  // blocks go out one by one; room for more than one reservation: the
  // first runs are gathered, the rest one by one
  for (const Case& c : {Case{120, 2000}, Case{40000, 1500 * 1024}}) {
    SCOPED_TRACE(c.lines);
    Session s;
    s.SetEnv("SCRIVON_EOL", "crlf");
    TwoDrives drives(s);
    const std::string text = Lines(c.lines);
    s.WriteFile("notes.txt", text);
    s.Start({"notes.txt"});
    EndWith(s, FaultPlan().SpaceLeft(3, c.space).AtHostCalls());
    ASSERT_EQ(s.RowTrimmed(19), kPanelBar) << s.Screen();
    EXPECT_EQ(s.RowTrimmed(20), "    Diskette in drive C is FULL! Output file has been closed.");
    s.Keys("1b");
    EXPECT_EQ(s.Finish(), 0);
    const std::string first = s.ReadFile("notes.tmp");
    // the block that would not fit met the full disk, whole blocks before it
    EXPECT_LE(first.size(), c.space);
    EXPECT_GT(first.size() + kBlockSize, c.space);
    EXPECT_EQ(first + drives.Read("notes.tmp"), text + "\x1a");
    EXPECT_EQ(s.ReadFile("notes.txt"), text);
  }
}

TEST(HostCalls, ADeviceErrorDuringEndShowsTheBoxAndARetrySaves) {
  struct Case {
    FaultOp op;
    int lines;
    const char* box;
  };
  // a gathered run written; the read ahead of a later segment of a file
  // larger than one read-ahead
  const Case cases[] = {
      {FaultOp::Write, 120, "I/O ERROR Writing File: C:NOTES.TMP   "},
      {FaultOp::Read, 4000, "I/O ERROR Reading File: C:NOTES.TXT   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    Session s;
    s.SetEnv("SCRIVON_EOL", "crlf");
    const std::string text = Lines(c.lines);
    s.WriteFile("notes.txt", text);
    s.Start({"notes.txt"});
    s.Keys("<Down>X<F2>");
    s.editor().dos.SetFaultPlan(FaultPlan().Fail(c.op, FaultPlan::kAnyDrive, 1, EIO).AtHostCalls());
    s.Keys("end<Enter>");
    ASSERT_EQ(s.Row(24).substr(0, 38), c.box) << s.Screen();
    EXPECT_NE(s.Row(24).find(c.op == FaultOp::Write ? "Write Fault" : "Read Fault"),
              std::string::npos)
        << s.Row(24);
    s.Keys("r");
    EXPECT_EQ(s.Finish(), 0);
    std::string edited = text;
    edited[0] = 'X';
    EXPECT_EQ(s.ReadFile("notes.txt"), edited + "\x1a");
    EXPECT_FALSE(s.FileExists("notes.tmp"));
  }
}

// the disk-full dialog run on its own, against the fixture's drives
class RecoveryTest : public FileTest {};

TEST_F(RecoveryTest, InPlaceRewritingContinuesThroughOutputOnTheOtherDrive) {
  const std::string text = Lines(100);
  WriteHostFile(CPath("in.txt"), text);
  Name(SlotId::Input, "IN.TXT");
  ed().profile.SetFileOption(file_option::kEditInPlace, true);
  ed().profile.SetFileOption(file_option::kBackupFile, true);
  ASSERT_TRUE(OpenSlotInPlace(ed(), SlotId::Input));
  ASSERT_EQ(ReadInputLines(ed(), kAllLines), kAllLines - 100);
  ASSERT_TRUE(Slot(SlotId::Input).Has(FileSlot::AtEnd));
  // the text grew: what is written no longer fits where the input was
  TextBuffer& buf = buffer();
  ASSERT_TRUE(OpenGap(ed().text.buffer, kTextStart, 600, ChangeKind::Edit));
  buf.Write(kTextStart, Bytes(std::string(599, 'x') + "\n"), ChangeKind::Edit);
  dos_.SetFaultPlan(FaultPlan().SpaceLeft(3, 4096));
  PushKeys("1b");
  EXPECT_TRUE(WriteRestOfFile(ed()));
  EXPECT_FALSE(ed().profile.FileOption(file_option::kEditInPlace));
  EXPECT_FALSE(ed().profile.FileOption(file_option::kBackupFile));
  EXPECT_EQ(WriteTarget(ed()), SlotId::Output);
  ASSERT_TRUE(EnsureOpen(ed(), SlotId::Output));
  ASSERT_TRUE(CloseWithEndMark(ed(), SlotId::Output));
  const std::string grown = std::string(599, 'x') + "\r\n" + text;
  const std::string first = ReadHostFile(CPath("in.txt"));
  EXPECT_EQ(first.size(), 4096u);
  EXPECT_EQ(first + ReadHostFile(BPath("in.txt")), grown + "\x1a");
}

}  // namespace
}  // namespace scrivon::testing

/*
 * Checks what is on disk after the terminal goes away or a signal ends an edit. Most tests run a
 * whole session: they type keys, raise the signal through the virtual console, and let Finish
 * return the exit status before they look at the files. The in-place tests set up slots, buffer
 * and edit mode themselves and call SaveOnHangUp directly. A saved copy must hold the whole text
 * once, whether a part was already written, still in the buffer or not yet read.
 */
#include "files/hangup_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "core/editor.h"
#include "core/program.h"
#include "files/file_slot.h"
#include "files/file_test_fixture.h"
#include "harness/harness.h"
#include "platform/fault_plan.h"
#include "state/profile.h"
#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

// "line 0001 ..." lines of 40 characters and `eol`
std::string Lines(int count, std::string_view eol = "\r\n") {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    std::string line = "line " + std::to_string(10000 + i).substr(1) + " ";
    while (line.size() < 40) line.push_back(static_cast<char>('a' + line.size() % 26));
    out += line;
    out += eol;
  }
  return out;
}

// the first character of the text overtyped with X, as <Down>X does
std::string WithX(std::string text) {
  text[0] = 'X';
  return text;
}

// The mode is set before the start, and the SAV file must repeat it exactly. A fixed mode for new
// files could match one of the three at most.
TEST(HangUp, TheSavFileIsNoEasierToReadThanTheFile) {
  for (const mode_t mode : {0600, 0640, 0644}) {
    Session s;
    s.WriteFile("notes.txt", "one\ntwo\n");
    ASSERT_EQ(chmod((s.dir() + "/notes.txt").c_str(), mode), 0);
    s.Start({"notes.txt"});
    s.Keys("<Down>X");
    s.console().HangUp(SIGTERM);
    EXPECT_EQ(s.Finish(), kExitSignalled + SIGTERM);
    struct stat info {};
    ASSERT_EQ(stat((s.dir() + "/notes.sav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode) << std::oct << mode;
  }
}

TEST(HangUp, TheEditedTextGoesToANewSavFile) {
  struct Case {
    std::vector<std::string> existing;  // files already there
    const char* saved;
  };
  // Names are compared without regard to case: NOTES.SAV takes the place of notes.sav, so with
  // notes.sa1 also there the text goes to notes.sa2.
  const Case cases[] = {
      {{}, "notes.sav"},
      {{"notes.sav"}, "notes.sa1"},
      {{"NOTES.SAV", "notes.sa1"}, "notes.sa2"},
  };
  for (const Case& c : cases) {
    Session s;
    s.SetEnv("SCRIVON_EOL", "crlf");
    s.WriteFile("notes.txt", "one\r\ntwo\r\n");
    for (const std::string& name : c.existing) s.WriteFile(name, "mine");
    s.Start({"notes.txt"});
    s.Keys("<Down>X");  // still in the line being edited
    s.console().HangUp(SIGHUP);
    EXPECT_EQ(s.Finish(), kExitSignalled + SIGHUP);
    EXPECT_EQ(s.ReadFile(c.saved), "Xne\r\ntwo\r\n\x1a") << c.saved;
    EXPECT_EQ(s.ReadFile("notes.txt"), "one\r\ntwo\r\n");
    for (const std::string& name : c.existing) EXPECT_EQ(s.ReadFile(name), "mine") << name;
    EXPECT_NE(s.StandardOutput().find("Text saved as "s + c.saved), std::string::npos)
        << s.StandardOutput();
  }
}

// Moving the cursor changes no text, so there must be neither a SAV file nor a message about one.
TEST(HangUp, NothingIsSavedWhenTheFilesHoldTheText) {
  Session s;
  s.WriteFile("notes.txt", "one\r\ntwo\r\n");
  s.Start({"notes.txt"});
  s.Keys("<Down><Down>");
  s.console().HangUp(SIGTERM);
  EXPECT_EQ(s.Finish(), kExitSignalled + SIGTERM);
  EXPECT_FALSE(s.FileExists("notes.sav"));
  EXPECT_EQ(s.StandardOutput().find("saved"), std::string::npos);
}

TEST(HangUp, TheSavFileHoldsWhatPutWroteTheBufferAndTheUnreadInput) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "crlf");
  s.SetEnv("SCRIVON_MEMORY_KB", "16");
  const std::string text = Lines(800);  // twice the buffer
  s.WriteFile("notes.txt", text);
  s.Start({"notes.txt"});
  s.Keys("<Down>X<F2>put 100<Enter>");
  // Shows that PUT has moved lines out of the buffer. The changed first line is now in notes.tmp,
  // so the SAV file has to begin with that part.
  ASSERT_GT(s.ReadFile("notes.tmp").size(), 0u) << s.Screen();
  s.console().HangUp(SIGHUP);
  EXPECT_EQ(s.Finish(), kExitSignalled + SIGHUP);
  EXPECT_TRUE(s.ReadFile("notes.sav") == WithX(text) + "\x1a");
  EXPECT_EQ(s.ReadFile("notes.txt"), text);
}

TEST(HangUp, AHangUpInsideTheDiskFullDialogSavesEveryLineOnce) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "crlf");
  const std::string text = Lines(120);
  s.WriteFile("notes.txt", text);
  s.Start({"notes.txt"});
  s.Keys("<Down>X<F2>");
  // The text is 120 * 42 = 5,040 bytes, more than the room left, so END cannot finish and the
  // dialog opens.
  s.editor().dos.SetFaultPlan(FaultPlan().SpaceLeft(3, 1200));
  s.Keys("end<Enter>");
  ASSERT_EQ(s.RowTrimmed(24), "         3 - Terminate session via QUIT") << s.Screen();
  // room is made meanwhile, and then the terminal goes away
  s.editor().dos.SetFaultPlan(FaultPlan());
  s.console().HangUp(SIGHUP);
  EXPECT_EQ(s.Finish(), kExitSignalled + SIGHUP);
  // Comparing the whole text catches both a line lost and a line saved twice, once from the output
  // and once from the buffer.
  EXPECT_TRUE(s.ReadFile("notes.sav") == WithX(text) + "\x1a");
  EXPECT_EQ(s.ReadFile("notes.txt"), text);
}

class HangUpInPlace : public FileTest {};

TEST_F(HangUpInPlace, TheRewriteInPlaceIsSavedWhole) {
  // line feeds alone: the rewrite with CR LF grows, so blocks wait for the
  // reading to move on
  const std::string text = Lines(600, "\n");  // 24,600 bytes, three buffers
  SetUpTextBuffer(ed().text.buffer, 8192, 4);
  WriteHostFile(CPath("in.txt"), text);
  Name(SlotId::Input, "IN.TXT");
  ed().profile.SetFileOption(file_option::kEditInPlace, true);
  ASSERT_TRUE(OpenSlotInPlace(ed(), SlotId::Input));
  ReadInputLines(ed(), kAllLines);
  // Two rounds of reading and writing leave the 24,600 byte file partly rewritten, with its last
  // part still unread.
  ASSERT_TRUE(WriteOutputLines(ed(), std::nullopt));
  ReadInputLines(ed(), kAllLines);
  ASSERT_TRUE(WriteOutputLines(ed(), std::nullopt));
  // The start of in.txt has been overwritten by now, so the old file can no longer stand in for a
  // full copy.
  ASSERT_NE(Slot(SlotId::Input).WritePosition, 0u);
  // SaveOnHangUp saves nothing in Options mode, so the test has to enter an edit mode itself.
  ed().session.edit_mode = EditMode::Command;

  const HangUpSave saved = SaveOnHangUp(ed());
  EXPECT_EQ(saved.result, HangUpResult::Saved);
  std::string crlf;
  for (char ch : text) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  EXPECT_TRUE(ReadHostFile(CPath("in.sav")) == crlf + "\x1a");
}

TEST_F(HangUpInPlace, OutsideAnEditSessionNothingIsSaved) {
  Name(SlotId::Input, "IN.TXT");
  SetText("changed\n");
  // The text counts as modified and the slot has a name, which leaves the edit mode as the reason
  // that nothing is saved.
  buffer().SetTextModified(true);
  ed().session.edit_mode = EditMode::Options;
  EXPECT_EQ(SaveOnHangUp(ed()).result, HangUpResult::NothingToSave);
  EXPECT_TRUE(ed().files.Unattended);
  EXPECT_FALSE(HostFileExists(CPath("in.sav")));
}

TEST(HangUp, SaveExtensionsCountOnFromSav) {
  struct Case {
    int attempt;
    const char* extension;
  };
  // The number takes over letters from the right: one digit replaces the V, two digits replace AV.
  for (const Case& c :
       {Case{0, "SAV"}, Case{1, "SA1"}, Case{9, "SA9"}, Case{10, "S10"}, Case{99, "S99"}}) {
    // Three characters without a closing zero, hence the explicit length in the comparison.
    char extension[3];
    SaveExtension(c.attempt, extension);
    EXPECT_EQ(std::string_view(extension, 3), c.extension) << c.attempt;
  }
}

}  // namespace
}  // namespace scrivon::testing

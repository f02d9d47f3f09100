#include "core/critical_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include "core/editor.h"
#include "harness/harness.h"
#include "platform/dos.h"
#include "platform/fault_plan.h"
#include "platform/printer_port.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"
#include "text/window.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

constexpr ToneRecord kLongLow{kLowToneDivisor, kLongToneUnits};
constexpr ToneRecord kShortLow{kLowToneDivisor, kShortToneUnits};
constexpr const char* kReplyLine = "Reply: R to Retry, P to Process Error \x10";

// row 24 as the box draws it: 76 cells (the file name's 0 byte is one of
// them), then the rest of the cleared row
std::string BoxRow(std::string_view verb, std::string_view name14, char area,
                   std::string_view type) {
  std::string row = "I/O ERROR "s + std::string(verb) + " File: " + std::string(name14);
  row += '\0';
  row += "  Area: "s + area + "  Type: " + std::string(type);
  row.resize(row.size() + 20 - type.size(), ' ');
  EXPECT_EQ(row.size(), 76u);
  row.resize(80, ' ');
  return row;
}

int Count(const std::vector<ToneRecord>& tones, const ToneRecord& tone) {
  return static_cast<int>(std::count(tones.begin(), tones.end(), tone));
}

// an edited file whose first block write during END meets a write-protected
// drive
void StartEndOnWriteProtectedDrive(Session& s) {
  s.WriteFile("notes.txt", "one\r\ntwo\r\n");
  s.Start({"notes.txt"});
  s.Keys("<Down>X<F2>");
  s.editor().dos.SetFaultPlan(FaultPlan().Fail(FaultOp::Write, FaultPlan::kAnyDrive, 1, EROFS));
  s.Tones();
  s.Keys("end<Enter>");
}

TEST(CriticalError, AWriteToAWriteProtectedDriveShowsTheBoxAndAsksAgainUntilROrP) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "crlf");
  StartEndOnWriteProtectedDrive(s);
  EXPECT_EQ(s.Row(24), BoxRow("Writing", "C:NOTES.TMP   ", '3', "Write Protected")) << s.Screen();
  EXPECT_EQ(s.RowTrimmed(25), kReplyLine);
  const Editor& ed = s.editor();
  EXPECT_EQ(s.Attr(24, 1), AttributeByte(ed, attr::kEmphasis));
  EXPECT_EQ(s.Attr(24, 11), AttributeByte(ed, attr::kBright));  // Writing
  EXPECT_EQ(s.Attr(24, 19), AttributeByte(ed, attr::kNormal));  // File:
  EXPECT_EQ(s.Attr(24, 25), AttributeByte(ed, attr::kBright));  // the name
  EXPECT_EQ(s.Attr(24, 48), AttributeByte(ed, attr::kBright));  // the area digit
  EXPECT_EQ(s.Attr(24, 57), AttributeByte(ed, attr::kBright));  // the type
  EXPECT_EQ(Count(s.Tones(), kLongLow), 1);

  // anything but R or P, Enter included, is refused and asked again
  for (const char* key : {"x", "<Enter>", "1"}) {
    s.Keys(key);
    EXPECT_EQ(Count(s.Tones(), kShortLow), 1) << key;
    EXPECT_EQ(s.RowTrimmed(25), kReplyLine) << key;
    EXPECT_EQ(s.Row(24).substr(0, 9), "I/O ERROR") << key;
  }
  s.Keys("r");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.ReadFile("notes.txt"), "Xne\r\ntwo\r\n\x1a") << "the retry wrote the block";
  EXPECT_FALSE(s.FileExists("notes.tmp"));
}

TEST(CriticalError, ProcessErrorMakesTheWriteFailQuietly) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  StartEndOnWriteProtectedDrive(s);
  ASSERT_EQ(s.Row(24).substr(0, 9), "I/O ERROR") << s.Screen();
  s.Tones();
  s.Keys("p");
  // END gives up, and no message of its own sounds its tone; the text is
  // kept beside the file, the run says so and fails
  EXPECT_EQ(s.Finish(), 1);
  EXPECT_EQ(Count(s.Tones(), kLongLow), 0);
  EXPECT_EQ(s.ReadFile("notes.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(s.ReadFile("notes.sav"), "Xne\r\ntwo\r\n");
  EXPECT_FALSE(s.FileExists("notes.tmp"));
  EXPECT_NE(s.StandardOutput().find("END FAILED. Text saved as notes.sav.\r\n"), std::string::npos)
      << s.StandardOutput();
}

TEST(CriticalError, AnErrorDuringTheCommandLineStartSetsTheDisplayUpFirst) {
  struct Case {
    const char* replies;  // the last one is P
    bool cleared;         // only the box that set the display up clears it
  };
  for (const Case& c : {Case{"x", true}, Case{"r", false}}) {
    Session s;
    // A: and B: exist without directories: drives with no diskette
    s.SetEnv("SCRIVON_DRIVES", "C=" + s.dir());
    s.Start({"A:notes.txt"});
    ASSERT_NE(s.editor().screen.video, nullptr) << "the display was set up for the box";
    const std::string box = BoxRow("Reading", "A:NOTES.TXT   ", '2', "Drive Not Ready");
    EXPECT_EQ(s.Row(24), box) << s.Screen();
    EXPECT_EQ(s.RowTrimmed(25), kReplyLine);
    s.Keys(c.replies);  // refused, or a retry that fails again: the box again
    EXPECT_EQ(s.Row(24), box) << c.replies;
    EXPECT_EQ(s.RowTrimmed(25), kReplyLine) << c.replies;
    s.Keys("p");
    EXPECT_EQ(s.Finish(), 1);
    EXPECT_NE(s.StandardOutput().find("Error accessing file. Edit Terminated."), std::string::npos)
        << s.StandardOutput();
    if (c.cleared) {
      for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.RowTrimmed(row), "") << "row " << row;
    } else {
      EXPECT_EQ(s.Row(24).substr(0, 2), "\xCC\xCD") << "the option screens' frame line";
    }
  }
}

// the handler called as the DOS layer calls it, with an editor in COMMAND
// mode on the virtual console
class HandlerTest : public ::testing::Test {
 protected:
  HandlerTest() {
    process_.start_directory = dir_.path();
    EXPECT_TRUE(SetUpDisplay(ed_));
    ResetWindow(ed_);
    ed_.session.edit_mode = EditMode::Command;
  }

  // runs the handler until it waits for a reply, hands the moment to
  // `look`, then replies
  template <class Look>
  DeviceAnswer Run(const DeviceError& error, std::string_view reply, Look look) {
    DeviceAnswer answer = DeviceAnswer::Retry;
    std::thread program([&] { answer = HandleCriticalError(ed_, error); });
    EXPECT_TRUE(console_.WaitUntilIdle(5000));
    look();
    console_.PushKeys(*ParseKeyScript(reply));
    program.join();
    return answer;
  }

  std::string Row(int row) const {
    std::string out;
    for (int c = 0; c < 80; ++c) out += static_cast<char>(console_.At(row - 1, c).character);
    return out;
  }

  TempDir dir_;
  ProcessContext process_;
  VirtualConsole console_;
  Dos dos_{process_};
  PrinterPorts printers_{process_};
  Editor ed_{console_, dos_, printers_, process_};
};

TEST_F(HandlerTest, TheAreaTheTypeAndTheRecordedError) {
  FileControlBlock file;
  dos_.ParseFileName("B:LETTER.TXT", file);
  struct Case {
    DeviceError error;
    const FileControlBlock* active;
    const char* reply;
    std::string row;
    DeviceAnswer answer;
    uint16_t recorded;
  };
  DeviceError printer;
  printer.writing = true;
  printer.character_device = true;
  printer.area = DiskArea::System;
  printer.code = device_error::kPrinterOutOfPaper;
  DeviceError seek;
  seek.area = DiskArea::Fat;
  seek.code = 6;
  DeviceError beyond;
  beyond.writing = true;
  beyond.area = DiskArea::System;
  beyond.code = 19;
  const Case cases[] = {
      // a printer is no disk: area 4
      {printer, nullptr, "p", BoxRow("Writing", "              ", '4', "Printer Out of Paper"),
       DeviceAnswer::GiveUp, 0x8109},
      {seek, &file, "P", BoxRow("Reading", "B:LETTER.TXT  ", '1', "Seek Error"),
       DeviceAnswer::GiveUp, 0x0206},
      {beyond, &file, "R", BoxRow("Writing", "B:LETTER.TXT  ", '0', "Unknown Device Error"),
       DeviceAnswer::Retry, 0},
  };
  for (const Case& c : cases) {
    ed_.files.ActiveFile = c.active;
    ed_.files.LastDeviceError = 0;
    const DeviceAnswer answer =
        Run(c.error, c.reply, [&] { EXPECT_EQ(Row(24), c.row) << c.error.code; });
    EXPECT_EQ(answer, c.answer) << c.error.code;
    EXPECT_EQ(ed_.files.LastDeviceError, c.recorded) << c.error.code;
    // COMMAND mode: the command line is back on row 24
    EXPECT_EQ(Row(24).substr(0, 7), "COMMAND") << c.error.code;
  }
}

TEST_F(HandlerTest, NobodyAtTheKeyboardGivesUpAtOnce) {
  ed_.files.Unattended = true;
  DeviceError error;
  error.writing = true;
  error.code = device_error::kWriteFault;
  console_.EndOfKeys();
  EXPECT_EQ(HandleCriticalError(ed_, error), DeviceAnswer::GiveUp);
  EXPECT_EQ(ed_.files.LastDeviceError, 0x070A);
}

}  // namespace
}  // namespace scrivon::testing

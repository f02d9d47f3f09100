// PRINT and the printer layer against printer sinks that are files: LPT1 a
// file in the test directory, LPT2 /dev/full (out of paper), LPT3 a file in
// a directory that does not exist yet (time-out). The bytes that reach a
// sink are compared with the stream a printer should get.
#include "files/print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/command_table.h"
#include "core/editor.h"
#include "files/graphic_table.h"
#include "files/print_state.h"
#include "files/printer_output.h"
#include "files/printer_table.h"
#include "harness/harness.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"
#include "screen/function_keys.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "text/text_buffer.h"
#include "text/window.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

// the stream pieces of the built-in printer table
const std::string kFormsSignal = "\x07"s;
// The strings carry the s suffix because they hold NUL bytes, at which a plain literal would end
// when turned into a std::string.
const std::string kInitialise =
    "\x1b\x33\x24\x12\x1b\x57\x00\x1b\x48\x1b\x46\x1b\x2d\x00\x1b\x54\x1b\x36"s;
// The last byte is the form's length in inches, 11 here. LargeFileIsPrintedSegmentBySegment sets
// 127 in the profile and expects 7f in its place.
const std::string kFormsLength = "\x1b\x43\x00\x0b"s;
// character type 0, 6 lines per inch, then bold, unidirectional, alternate
// set, underline, superscript, subscript and double strike all off
const std::string kTypeOn = "\x12\x1b\x57\x00"s;
// Superscript and subscript are switched off by the same two bytes, so 1b 54 stands here twice in
// a row and both are expected.
const std::string kModesOff = "\x1b\x46\x1b\x55\x00\x1b\x35\x1b\x2d\x00\x1b\x54\x1b\x54\x1b\x48"s;
const std::string kDefaults = kTypeOn + "\x1b\x33\x24"s + kModesOff;
// What a printer gets before its first text, in this order. It is sent once for a run of prints
// and again in full after RESET.
const std::string kReady = kFormsSignal + kInitialise + kFormsLength + kDefaults;
const std::string kNewLine = "\r\n";
const std::string kFormFeed = "\x0c";

std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// bytes as C escapes, so that a mismatch shows where
std::string Escaped(const std::string& bytes) {
  std::string out;
  char hex[8];
  // The loop variable is unsigned so that a byte from 80 up formats as two digits and not as a
  // sign-extended number. The backslash is escaped as well, which keeps a printed backslash apart
  // from the start of an escape.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// the console whose keys stay unseen by the printing poll until `gate`
// says so
class GatedConsole : public VirtualConsole {
 public:
  // An empty gate changes nothing. A closed one hides the keys from KeyAvailable but leaves them
  // queued, so the first Enter of the STOP test can still answer the question about the forms
  // before any line is printed.
  std::function<bool()> gate;
  bool KeyAvailable() override {
    if (gate && !gate()) return false;
    return VirtualConsole::KeyAvailable();
  }
};

// Builds an editor from its parts, without a running session, and lets a test set text, page
// layout and printer unit before it runs a command. The sinks are then read back as files through
// Printed.
class PrintTest : public ::testing::Test {
 protected:
  explicit PrintTest(bool keys_may_follow = false) {
    ed_.files.DosVersion = 0x0B02;
    SetUpTextBuffer(ed_.text.buffer, kMaxBufferSize, 4);
    SetUpDisplay(ed_);
    AssignEditingKeys(ed_);
    ed_.session.edit_mode = EditMode::Command;
    // the text is all there is: a new file
    ed_.files.Input().flags = FileSlot::Assigned | FileSlot::NewFile;
    // Tests that type while the program already waits pass true. For the others the console is
    // told that no keys follow the ones the test queues itself.
    if (!keys_may_follow) console_.EndOfKeys();
  }

  Editor& ed() { return ed_; }
  PrintState& print() { return ed_.files.print; }
  Profile& profile() { return ed_.profile; }

  // A lines_per_page of 0 makes one endless page, and a bottom margin of 0 leaves out the form
  // feed between pages.
  void Layout(uint8_t lines_per_page, uint8_t top, uint8_t bottom) {
    profile().SetByte(profile_offset::kLinesPerPage, lines_per_page);
    profile().SetByte(profile_offset::kTopMargin, top);
    profile().SetByte(profile_offset::kBottomMargin, bottom);
  }
  // Units count from 0: 0 is LPT1, 1 the full LPT2 and 2 the LPT3 whose directory is missing.
  void Unit(uint16_t unit) { profile().SetWord(profile_offset::kPrinterUnit, unit); }

  void SetText(const std::string& content) {
    TextBuffer& buf = ed_.text.buffer;
    LoadText(buf, content);
    // The rows are given up and filled anew after the load, so that the screen shows the new text
    // from its start. PrintScreenKey takes its lines from there.
    ReleaseRows(ed_, ScreenRow{1}, (kScreenRows - 1));
    FillRows(ed_, ScreenRow{1}, (kScreenRows - 1), kTextStart);
  }

  void Command(std::string text) {
    // The line is kept in a member because RunCommandLine gets a writable pointer into it, and the
    // bytes then stay in place after the call returns.
    command_ = std::move(text);
    RunCommandLine(ed_, reinterpret_cast<uint8_t*>(command_.data()),
                   static_cast<uint16_t>(command_.size()));
  }

  // The script must parse, since the result is dereferenced at once.
  void PushKeys(std::string_view script) { console_.PushKeys(*ParseKeyScript(script)); }

  // Unit 2 reads LPT3's file and any other value reads LPT1's. A sink that was never written has
  // no file and reads as empty, so a test can compare with "" to see that nothing was sent.
  std::string Printed(int unit = 0) const {
    const std::string path = unit == 2 ? missing_dir_ + "/lpt3.prn" : dir_.Path("lpt1.prn");
    return HostFileExists(path) ? ReadHostFile(path) : std::string();
  }

  // Rows count from 1 as on the screen, while the console counts from 0: Row(25), the message
  // line, reads console row 24.
  std::string Row(int row) const {
    std::string out;
    for (int c = 0; c < 80; ++c)
      out.push_back(static_cast<char>(console_.At(row - 1, c).character));
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }

  // runs `call` until it waits for a key, lets `look` see that moment, and
  // types `keys`
  template <class Call, class Look>
  void AtKeyWait(Call call, Look look, std::string_view keys) {
    // The program runs in its own thread because it blocks on the key. `look` runs once that
    // thread is idle, so it reads a screen that is not changing.
    std::thread program([&] { call(); });
    const bool idle = console_.WaitUntilIdle(5000);
    EXPECT_TRUE(idle);
    if (idle) look();
    // The keys are typed even if the wait timed out, as the program may need them to return, and
    // join must be reached before the thread object goes away.
    PushKeys(keys);
    program.join();
  }

  // Static, because it runs while the members are still being built and may use nothing but its
  // arguments. The directory in `missing` is named but not created, which is what makes LPT3 time
  // out.
  static ProcessContext MakeProcess(const TempDir& dir, const std::string& missing) {
    ProcessContext process;
    process.start_directory = dir.path();
    process.environment["SCRIVON_DRIVES"] = "C=" + dir.path();
    process.environment["SCRIVON_LPT2"] = "/dev/full";
    process.environment["SCRIVON_LPT3"] = missing + "/lpt3.prn";
    return process;
  }

  // The order of these members matters, as they are built from top to bottom: the paths come
  // first, then the process made from them, then the console, DOS and ports, and last the editor,
  // which takes references to them. They go away in reverse order.
  TempDir dir_;
  std::string missing_dir_ = dir_.Path("later");
  ProcessContext process_ = MakeProcess(dir_, missing_dir_);
  GatedConsole console_;
  Dos dos_{process_};
  PrinterPorts printers_{process_};
  Editor ed_{console_, dos_, printers_, process_};
  std::string command_;
};

std::string Lines(const std::string& stem, int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += stem + std::to_string(i) + "\n";
  return out;
}

// the same lines as the printer gets them
std::string AsPrinted(const std::string& stem, int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += stem + std::to_string(i) + kNewLine;
  return out;
}

// One print run: the page layout, the text, the command and the whole stream LPT1 should receive.
// `setup` may change the printer's table before the command runs and is null where the built-in
// table serves.
struct Case {
  const char* name;
  uint8_t lines_per_page, top, bottom;
  std::string text;
  const char* command;
  std::string expected;
  std::function<void(PrintState&)> setup = nullptr;
};

// The body of a page is its lines less both margins: 66 - 3 - 3 = 60, so L61 begins page two. A
// header or footer takes more away. With 6 lines, a bottom margin of 1 and a footer margin of 1, a
// footer with line two reserves 1 + 1 and leaves 3 body lines, and one with line one reserves 1 +
// 2 and leaves 2. On the last page the unused body lines are sent as new lines, so that the footer
// lands in the same place.
std::vector<Case> PageCases() {
  const std::string d = kDefaults;
  const std::string n = kNewLine;
  const std::string ff = kFormFeed;
  // the first page begun with the default top margin of 2, and the end of
  // the text
  const std::string begin = d + n + n + d;
  // The form feed at the end of the text is sent with a bottom margin of 0 too, unlike the one
  // between pages.
  const std::string end = d + ff;
  // 8 lines per inch
  const std::string d8 = kTypeOn + "\x1b\x30"s + kModesOff;
  // The defaults with bold on, 1b 45 in place of 1b 46. A line of tags alone at the top takes
  // effect before the body begins, so this replaces the second set of defaults and no extra
  // sequence follows.
  const std::string bold_on =
      kTypeOn + "\x1b\x33\x24\x1b\x45\x1b\x55\x00\x1b\x35\x1b\x2d\x00\x1b\x54\x1b\x54\x1b\x48"s;
  // PRINT 2 3 5 asks for two copies of pages 3 to 5. Three lines less a bottom margin of 1 give
  // two lines a page, so page 3 is 3a and 3b. The printer is made ready once, before the first
  // copy.
  const std::string copy =
      d + d + "3a\r\n3b\r\n" + d + ff + d + "4a\r\n4b\r\n" + d + ff + d + "5a\r\n5b\r\n" + d + ff;
  // Some rows turn on arithmetic. PN6 makes the next page 7, and a field wider than its number is
  // filled with NULs, while ## on page 1234 keeps the first two digits. P10 after five of 11 body
  // lines finds 6 left and ends the page; P3 after L6 finds 10 and does not. Overprinting xy on
  // abc goes back two columns, by two backspaces or by a CR and one blank. A tab after one
  // character gives 7 blanks, up to column 8.
  return {
      {"BuiltInInitialisation", 66, 2, 4, "hello\n", "PRINT",
       "\x07\x1b\x33\x24\x12\x1b\x57\x00\x1b\x48\x1b\x46\x1b\x2d\x00\x1b\x54\x1b\x36"
       "\x1b\x43\x00\x0b"
       "\x12\x1b\x57\x00\x1b\x33\x24\x1b\x46\x1b\x55\x00\x1b\x35\x1b\x2d\x00\x1b\x54\x1b\x54\x1b"
       "\x48"
       "\x12\x1b\x57\x00\x1b\x33\x24\x1b\x46\x1b\x55\x00\x1b\x35\x1b\x2d\x00\x1b\x54\x1b\x54\x1b"
       "\x48"
       "\r\n\r\n"
       "\x12\x1b\x57\x00\x1b\x33\x24\x1b\x46\x1b\x55\x00\x1b\x35\x1b\x2d\x00\x1b\x54\x1b\x54\x1b"
       "\x48"
       "hello\r\n"
       "\x12\x1b\x57\x00\x1b\x33\x24\x1b\x46\x1b\x55\x00\x1b\x35\x1b\x2d\x00\x1b\x54\x1b\x54\x1b"
       "\x48"
       "\x0c"s},
      {"SixtyLinesAPageBetweenMarginsOfThree", 66, 3, 3, Lines("L", 1, 61), "PRINT",
       kReady + d + Times(3, n) + d + AsPrinted("L", 1, 60) + d + ff + Times(3, n) + d +
           AsPrinted("L", 61, 61) + end},
      {"BottomMarginZeroSendsNoFormFeedBetweenPages", 4, 0, 0, Lines("L", 1, 5), "PRINT",
       kReady + d + d + AsPrinted("L", 1, 4) + d + d + AsPrinted("L", 5, 5) + end},
      {"FooterWithLineTwoReservesMarginPlusOne", 6, 0, 1,
       "\x18"
       "F2Foot\x19\x18"
       "FM1\x19\x18"
       "F+\x19\n" +
           Lines("L", 1, 4),
       "PRINT",
       kReady + d + d + AsPrinted("L", 1, 3) + d + n + d + "Foot" + n + ff + d +
           AsPrinted("L", 4, 4) + Times(3, n) + d + "Foot" + n + end},
      {"FooterWithLineOneReservesMarginPlusTwo", 6, 0, 1,
       "\x18"
       "F1Foot\x19\x18"
       "FM1\x19\x18"
       "F+\x19\n" +
           Lines("L", 1, 3),
       "PRINT",
       kReady + d + d + AsPrinted("L", 1, 2) + d + n + d + "Foot" + n + ff + d +
           AsPrinted("L", 3, 3) + Times(2, n) + d + "Foot" + n + end},
      {"HeaderPageNumberOnPageSeven", 66, 0, 4, "\x18H1Page ###\x19\x18H+\x19\x18PN6\x19\nbody\n",
       "PRINT", kReady + d + d + "Page 7\0\0"s + n + d + "body\r\n" + end},
      {"TwoDigitFieldOnPage1234", 66, 0, 4, "\x18H1No.##\x19\x18H+\x19\x18PN1233\x19\nbody\n",
       "PRINT", kReady + d + d + "No.12" + n + d + "body\r\n" + end},
      {"TagOnlyLineAtTheTopPrintsNothingAndBeginsNoPage", 66, 2, 4,
       "\x18"
       "B\x19\nbold\n",
       "PRINT", kReady + d + n + n + bold_on + "bold\r\n" + end},
      {"FormFeedInTheTextEndsThePage", 66, 0, 4,
       "a\n\x0c"
       "b\n",
       "PRINT", kReady + d + d + "a\r\n" + d + ff + d + "b\r\n" + end},
      {"PTagEndsThePageWhenFewerAdvancesRemain", 12, 0, 1,
       Lines("L", 1, 5) + "\x18P10\x19\n" + Lines("L", 6, 6) + "\x18P3\x19\n" + Lines("L", 7, 7),
       "PRINT", kReady + d + d + AsPrinted("L", 1, 5) + d + ff + d + AsPrinted("L", 6, 7) + end},
      {"CopiesOfAPageRange", 3, 0, 1, "1a\n1b\n2a\n2b\n3a\n3b\n4a\n4b\n5a\n5b\n6a\n", "PRINT 2 3 5",
       kReady + copy + d + copy},
      {"BoxLineCountsAsSixLinesPerInch", 2, 0, 1, "\x18L8\x19\n\xC4\xC4\nb\n", "PRINT",
       kReady + d + d8 + "\xC4\xC4\r\n" + d + ff + d8 + "b\r\n" + end},
      {"PlainLinesAtEightLinesPerInch", 2, 0, 1, "\x18L8\x19\naa\nb\n", "PRINT",
       kReady + d + d8 + "aa\r\nb\r\n" + d + ff + d8 + end},
      {"TranslationTurnsTheUpperHalfIntoBlanks", 66, 2, 4, "x\x80\xE9\xFEy\n", "PRINT",
       kReady + begin + "x   y\r\n" + end,
       [](PrintState& p) { p.table[printer_table::kTranslate] = 1; }},
      {"CondensedThenDoubleWidth", 66, 2, 4,
       "\x18"
       "C\x19x\x18W\x19y\n",
       "PRINT", kReady + begin + "\x0fx\x1b\x57\x01y\r\n" + "\x1b\x57\x00"s + end},
      {"OverprintWithoutBackspace", 66, 2, 4, "abc\x18Oxy\x19\n", "PRINT",
       kReady + begin + "abc\r xy\r\n" + end},
      {"OverprintLongerThanTheLinePrintsNothing", 66, 2, 4, "a\x18Oxyz\x19\n", "PRINT",
       kReady + begin + "a\r\n" + end},
      {"OverprintWithBackspace", 66, 2, 4, "abc\x18Oxy\x19\n", "PRINT",
       kReady + begin + "abc\x08\x08xy\r\n" + end,
       [](PrintState& p) { p.table[printer_table::kBackspace] = 0x08; }},
      {"UnknownTag", 66, 2, 4,
       "a\x18Zq\x19"
       "b\x18?\x19"
       "c\n",
       "PRINT", kReady + begin + "a<< TAG ERROR >>b   c\r\n" + end},
      {"TabsPrintAsBlanks", 66, 2, 4, "a\tb\n", "PRINT", kReady + begin + "a       b\r\n" + end},
  };
}

class PrintPages : public PrintTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PrintPages, SendsTheExpectedBytes) {
  const Case& c = GetParam();
  Layout(c.lines_per_page, c.top, c.bottom);
  // The table is changed before the command runs, since the stream is built from it. The Enter
  // queued below answers the question about the forms.
  if (c.setup) c.setup(print());
  SetText(c.text);
  PushKeys("<Enter>");
  Command(c.command);
  EXPECT_EQ(Escaped(Printed()), Escaped(c.expected));
  // the print has finished
  EXPECT_EQ(ed().session.edit_mode, EditMode::Command);
  EXPECT_EQ(ed().ui.CurrentKeySet, 0);
  EXPECT_TRUE(FunctionEnabled(ed(), FunctionId::Prints));
  EXPECT_FALSE(FunctionEnabled(ed(), FunctionId::Stop));
  EXPECT_FALSE(print().printing_with_tags);
}

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, PrintPages, ::testing::ValuesIn(PageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintTest, ParametersAreChecked) {
  struct Param {
    const char* command;
    const char* message;
  };
  // 0 and 256 lie just outside the 1 to 255 copies allowed. No key is queued, as a refused command
  // must not get as far as the question about the forms.
  const Param params[] = {
      {"PRINT 0", "ERROR: No. of copies is INVALID."},
      {"PRINT 256", "ERROR: No. of copies is INVALID."},
      {"PRINT 1 x", "ERROR: Starting page number is INVALID."},
      {"PRINT 1 2 99999", "ERROR: Ending page number is INVALID."},
      {"PRINT 1 5 3", "ERROR: Ending page number must be \xF2 starting page number."},
      {"PRINT 1 2 3 4", "ERROR: TOO MANY parameters in this command."},
  };
  SetText("text\n");
  for (const Param& p : params) {
    // The old message is cleared first, so that a command which shows none cannot pass on the text
    // left by the one before.
    ClearMessage(ed());
    Command(p.command);
    EXPECT_EQ(Row(25), p.message) << p.command;
  }
  ClearMessage(ed());
  SetText("");
  Command("PRINT");
  EXPECT_EQ(Row(25), "ERROR: There is NO text to print.");
  EXPECT_EQ(Printed(), "");
}

TEST_F(PrintTest, CancelEndsThePageAndRestoresTheKeys) {
  Layout(66, 0, 4);
  SetText(Lines("L", 1, 3));
  // Set to something other than 0, so that the check below can tell a restored key set from one
  // that was merely reset.
  ed().ui.CurrentKeySet = 1;
  PushKeys("<Enter><F9>");
  Command("PRINT");
  // F9 is seen by the poll after the first line: L1 is on paper, L2 and L3 are not, and the page
  // is still closed with defaults and a form feed.
  EXPECT_EQ(Escaped(Printed()),
            Escaped(kReady + kDefaults + kDefaults + AsPrinted("L", 1, 1) + kDefaults + kFormFeed));
  EXPECT_EQ(ed().ui.CurrentKeySet, 1);
  EXPECT_TRUE(FunctionEnabled(ed(), FunctionId::Keys3));
  EXPECT_FALSE(FunctionEnabled(ed(), FunctionId::CancelPrint));
}

TEST_F(PrintTest, StopThenResetReprintsThePageFromItsFirstLine) {
  Layout(5, 0, 1);
  // Five lines less a bottom margin of 1 and a header of one line leave three for the body, so L4
  // opens page two.
  SetText("\x18H1P#\x19\x18H+\x19\n" + Lines("L", 1, 5));
  // the keys reach the poll once L4 is on paper
  console_.gate = [this] { return Printed().find("L4") != std::string::npos; };
  // Enter answers the question about the forms, F7 stops, F10 resets, and the last Enter answers
  // the same question again, because RESET asks anew.
  PushKeys("<Enter><F7><F10><Enter>");
  Command("PRINT");
  const std::string& d = kDefaults;
  auto header = [&](const char* page) { return d + "P" + page + kNewLine; };
  // L4 is printed twice: once before the stop, and again when page two is begun from its first
  // line. The header's number stays 2, so the reset does not count as a new page.
  EXPECT_EQ(Escaped(Printed()),
            Escaped(kReady + d + header("1") + d + AsPrinted("L", 1, 3) + d + kFormFeed +
                    header("2") + d + AsPrinted("L", 4, 4) +
                    // RESET: forms again, the printer initialised, the page begun again
                    kReady + d + d + header("2") + d + AsPrinted("L", 4, 5) + d + kFormFeed));
  EXPECT_FALSE(FunctionEnabled(ed(), FunctionId::Reset));
  EXPECT_FALSE(FunctionEnabled(ed(), FunctionId::Start));
}

TEST_F(PrintTest, LargeFileIsPrintedSegmentBySegment) {
  // a buffer that takes about half of the file at a time
  SetUpTextBuffer(ed().text.buffer, 8192, 4);
  const std::string lines = Lines("Line number ", 1, 600);
  std::string file;
  for (char c : lines) {
    // The file has CR LF ends, while the buffer holds a bare line feed; the comparison at the end
    // has to put the CR back.
    if (c == '\n') file.push_back('\r');
    file.push_back(c);
  }
  WriteHostFile(dir_.Path("in.txt"), file);
  // The slot is wiped first so that no state of an earlier file stays in it, then it gets its name
  // and is marked as assigned. Opening or creating the file comes after that.
  auto name = [&](SlotId id, const char* n) {
    FileSlot& slot = ed().files.Slot(id);
    slot = FileSlot{};
    dos_.ParseFileName(n, slot.fcb);
    slot.flags = FileSlot::Assigned;
  };
  name(SlotId::Input, "IN.TXT");
  name(SlotId::Output, "OUT.TXT");
  ASSERT_TRUE(OpenSlot(ed(), SlotId::Input));
  ASSERT_TRUE(CreateSlot(ed(), SlotId::Output));
  ASSERT_TRUE(CloseBetweenSegments(ed(), SlotId::Output));
  ReadInputLines(ed(), kAllLines);
  // The rest of the test has a meaning only if part of the file is still unread, so that the print
  // must fetch more text itself.
  ASSERT_FALSE(ed().files.Input().Has(FileSlot::AtEnd));
  FillRows(ed(), ScreenRow{1}, (kScreenRows - 1), kTextStart);
  Layout(0, 0, 0);  // one endless page
  profile().SetByte(profile_offset::kFormsLength, 127);
  PushKeys("<Enter>");
  Command("PRINT");
  std::string pages =
      kFormsSignal + kInitialise + "\x1b\x43\x00\x7f"s + kDefaults + kDefaults + kDefaults;
  // a page of 127 inches holds them all
  for (int i = 1; i <= 600; ++i) pages += "Line number " + std::to_string(i) + kNewLine;
  // Compared as one bool, which keeps a mismatch from putting two streams of 600 lines into the
  // log.
  EXPECT_TRUE(Printed() == pages + kDefaults + kFormFeed);
  // what was printed before the last segment has gone to the output
  const std::string out = ReadHostFile(dir_.Path("out.txt"));
  const TextBuffer& buf = ed().text.buffer;
  std::string rest;
  for (uint16_t i = 0; i < buf.text_end; ++i) {
    if (buf.At(i) == '\n') rest.push_back('\r');
    rest.push_back(static_cast<char>(buf.At(i)));
  }
  EXPECT_FALSE(out.empty());
  // What was written out and what is still in the buffer must join to the exact file: a lost line
  // would make the sum too short, and one written twice too long.
  EXPECT_EQ(out + rest, file);
}

TEST_F(PrintTest, LineCommandPrintsEndThePageNearItsBottom) {
  Layout(8, 0, 1);
  // Eight lines less a bottom margin of 1 give seven for the body. The tag line prints as it
  // stands and counts as the seventh, so the form feed comes before L8.
  SetText(Lines("L", 1, 6) +
          "\x18"
          "B\x19\n" +
          Lines("L", 8, 10));
  PushKeys("<Enter>");
  // The end of the range is the position of the last character itself, hence the minus one. No
  // form feed follows L10, so the page stays open for further lines.
  PrintLines(ed(), kTextStart, static_cast<TextPos>(ed().text.buffer.text_end - 1));
  // outside PRINT tags print as they stand
  EXPECT_EQ(Escaped(Printed()), Escaped(kReady + AsPrinted("L", 1, 6) +
                                        "\x18"
                                        "B\x19\r\n" +
                                        kDefaults + kFormFeed + kDefaults + AsPrinted("L", 8, 10)));
}

// P and PP typed in the prefix fields of a running editor: the lines of the
// range go to LPT1 (lpt1.prn in the start directory) as they stand
TEST(PrintLineCommands, PAndPpPrintTheirRange) {
  struct Case {
    const char* name;
    const char* keys;  // typed with the cursor in row 1's prefix field
    std::string lines;
  };
  const Case cases[] = {
      {"single", "<Down><Down>p<Enter><Enter>", "line 2\r\n"},
      {"with a count", "<Down><Down>p3<Enter><Enter>", "line 2\r\nline 3\r\nline 4\r\n"},
      {"block", "<Down><Down>pp<Down><Down><Left><Left><Left><End>pp<Enter><Enter>",
       "line 2\r\nline 3\r\nline 4\r\n"},
  };
  for (const Case& c : cases) {
    Session s;
    s.WriteFile("a.txt", "line 1\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\n");
    s.Start({"a.txt"});
    s.editor().profile.SetEditOption(edit_option::kAutoScroll, false);
    s.Keys("<Left>");
    ASSERT_EQ(s.editor().session.edit_mode, EditMode::Line) << s.Screen();
    s.Keys(c.keys);
    // If nothing was printed there is no file, and the empty string then shows up as a mismatch
    // together with the screen.
    const std::string printed = s.FileExists("lpt1.prn") ? s.ReadFile("lpt1.prn") : "";
    EXPECT_EQ(Escaped(printed), Escaped(kReady + c.lines)) << c.name << "\n" << s.Screen();
  }
}

TEST_F(PrintTest, ScreenLinesAndSpaceAndEject) {
  Layout(66, 0, 4);
  SetText("one\ntwo\n");
  // One Enter serves all three keys: the printer is made ready by the first, and the two others
  // send nothing but their new line and form feed.
  PushKeys("<Enter>");
  PrintScreenKey(ed());
  SpaceKey(ed());
  EjectKey(ed());
  EXPECT_EQ(Escaped(Printed()), Escaped(kReady + "one\r\ntwo\r\n\r\n\x0c"));
  // After the eject a whole page body lies ahead again, so the next line printed counts from the
  // top of a page.
  EXPECT_EQ(print().units_left, print().page_body);
}

TEST_F(PrintTest, CharacterTypesEightAndNineSendNothing) {
  profile().SetByte(profile_offset::kCharType, 9);
  SetText("x\n");
  PushKeys("<Enter>");
  Command("PRINT");
  // The defaults without their character type. kReady cannot be used here because it ends in the
  // defaults with type 0.
  const std::string defaults9 = "\x1b\x33\x24"s + kModesOff;
  EXPECT_EQ(Escaped(Printed()),
            Escaped(kFormsSignal + kInitialise + kFormsLength + defaults9 + defaults9 + "\r\n\r\n" +
                    defaults9 + "x\r\n" + defaults9 + kFormFeed));
}

TEST_F(PrintTest, KTagPrintsWhatIsTyped) {
  Layout(66, 0, 4);
  SetText("To: \x18KName?\x19\n");
  // The first Enter is for the forms and the second ends the field. F7 between the letters leaves
  // no trace in what is typed, so the result is Bob.
  PushKeys("<Enter>Bo<F7>b<Enter>");
  Command("PRINT");
  EXPECT_EQ(Escaped(Printed()),
            Escaped(kReady + kDefaults + kDefaults + "To: Bob\r\n" + kDefaults + kFormFeed));
}

// For tests that answer a question the program is already waiting on, or that queue many replies
// to an error.
class PrintDialogTest : public PrintTest {
 protected:
  PrintDialogTest() : PrintTest(true) {}
};

TEST_F(PrintDialogTest, KTagShowsItsPromptAndField) {
  Layout(66, 0, 4);
  SetText("To: \x18KName?\x19\n");
  PushKeys("<Enter>");
  AtKeyWait([&] { Command("PRINT"); },
            [&] {
              EXPECT_EQ(Row(24), "Enter Data: Name?");
              // The cast is needed because a plain char may be signed, and a byte from 80 up would
              // then never equal the positive number.
              EXPECT_EQ(static_cast<uint8_t>(Row(25)[0]), 0xD4);
            },
            "Ann<Enter>");
  EXPECT_NE(Printed().find("To: Ann\r\n"), std::string::npos);
}

TEST_F(PrintDialogTest, OutOfPaperAsksAgainOnRetryAndCancels) {
  Unit(1);
  // Starts as true, so the false checked at the end must have come from SendCharacter. It is read
  // after the join, when the thread can no longer write it.
  bool sent = true;
  std::thread program([&] { sent = SendCharacter(ed(), 'x'); });
  // R sends the character again to a printer that is still full, so the same question returns; C
  // gives up and makes the call return false.
  for (const char* reply : {"R", "C"}) {
    ASSERT_TRUE(console_.WaitUntilIdle(5000));
    EXPECT_EQ(Row(25), "Printer is OUT of paper. Reply: R to retry or C to cancel. \x10");
    PushKeys(reply);
  }
  program.join();
  EXPECT_FALSE(sent);
}

TEST_F(PrintDialogTest, OutOfPaperAnsweredWithCancelEndsThePrint) {
  Unit(1);
  SetText("text\n");
  // each sequence of the run meets the full printer once
  PushKeys("C<Enter>" + Times(60, "C"));
  Command("PRINT");
  EXPECT_EQ(ed().session.edit_mode, EditMode::Command);
  EXPECT_FALSE(print().printing_with_tags);
}

TEST_F(PrintDialogTest, TimeOutRetriedOncePrinterAnswers) {
  Unit(2);
  SetText("hello\n");
  AtKeyWait([&] { Command("PRINT"); },
            [&] {
              EXPECT_EQ(Row(25), "Printer TIME-OUT. Reply: R to retry or C to cancel. \x10");
              // The directory appears while the question is on the screen, so the retry succeeds.
              // The stream checked below is complete from its first byte, which shows that R
              // repeats the failed sequence and does not skip it.
              std::filesystem::create_directory(missing_dir_);
            },
            "R<Enter>");
  EXPECT_EQ(Escaped(Printed(2)), Escaped(kReady + kDefaults + "\r\n\r\n" + kDefaults + "hello\r\n" +
                                         kDefaults + kFormFeed));
}

// --- the printer table file ------------------------------------------------

std::string TableFile(const std::string& name, uint16_t length) {
  std::string bytes(kBuiltInPrinterTable.begin(), kBuiltInPrinterTable.end());
  // The name must have exactly eight characters, padded with blanks as in "BADSIGN ", or
  // everything after it would shift.
  bytes.replace(printer_table::kName, 8, name);
  // The length is stored low byte first: 616 is 0268 in hex and becomes 68 02.
  bytes[printer_table::kLength] = static_cast<char>(length & 0xFF);
  bytes[printer_table::kLength + 1] = static_cast<char>(length >> 8);
  return bytes;
}

// the built-in table byte by byte at the offsets a $PRINTER.PRF uses, so that
// a file written for this layout means the same
TEST(BuiltInPrinterTable, EveryValueAtItsOffset) {
  struct Field {
    uint16_t offset;
    std::string bytes;
  };
  // An entry such as 02 0d 0a carries the count of its bytes in front, and the printed stream
  // shows just the 0d 0a. The bytes between the listed entries are not compared. The last entry
  // begins at 488 and its 128 bytes end at 616, the table's size.
  const Field fields[] = {
      {0, "$PRTTBL$FELDRANE"},
      {16, "\x68\x02\x00\x00"s},  // 616, translation off
      {20, "\x06\x42\x0b\xd8\x24\x00\xb0\xe0\x00"s},
      {29, "\x02\x0d\x0a"s},
      {37, "\x01\x0d"s},
      {45, "\x01\x0c"s},
      {53, "\x50\x00"s},
      {55, "\x03\x1b\x43\x42"s},
      {64, "\x04\x1b\x43\x00\x0b"s},
      {73, "\x01\x07"s},
      {82, "\x12\x1b\x33\x24\x12\x1b\x57\x00\x1b\x48\x1b\x46\x1b\x2d\x00\x1b\x54\x1b\x36"s},
      {103, "\x04\x1b\x4b\x00\x00"s},
      {111, "\x04\x1b\x4c\x00\x00"s},
      {119, "\x03\x1b\x33\x24"s},
      {240, "\x03\x1b\x4e\x02"s},
      {248, "\x02\x1b\x4f"s},
      {256, "\x02\x1b\x38"s},
      {264, "\x02\x1b\x39"s},
      {272, "\x04\x12\x1b\x57\x00"s},
      {280, "\x00"s},
      {288, "\x01\x0f"s},
      {296, "\x01\x12"s},
      {304, "\x04\x0f\x1b\x57\x01"s},
      {312, "\x04\x12\x1b\x57\x00"s},
      {320, "\x03\x1b\x57\x01"s},
      {328, "\x03\x1b\x57\x00"s},
      {336, std::string(64, '\0')},  // types 4 to 7 empty
      {400, "\x03\x1b\x33\x24"s},
      {408, "\x03\x1b\x33\xd8"s},
      {416, "\x03\x1b\x33\x6c"s},
      {424, "\x03\x1b\x33\x48"s},
      {432, "\x03\x1b\x33\x36"s},
      {440, "\x03\x1b\x33\x2b"s},
      {448, "\x03\x1b\x33\x24"s},
      {456, "\x03\x1b\x33\x1f"s},
      {464, "\x02\x1b\x30"s},
      {472, "\x03\x1b\x33\x18"s},
      {480, "\x03\x1b\x33\x16"s},
      {488, std::string(128, ' ')},
  };
  const std::string table(kBuiltInPrinterTable.begin(), kBuiltInPrinterTable.end());
  // Checked before the loop, because substr throws when an offset lies past the end.
  ASSERT_EQ(table.size(), 616u);
  for (const Field& f : fields) {
    EXPECT_EQ(Escaped(table.substr(f.offset, f.bytes.size())), Escaped(f.bytes)) << f.offset;
  }
}

TEST_F(PrintTest, PrinterTableFileReplacesTheBuiltInOne) {
  WriteHostFile(dir_.Path("$PRINTER.PRF"), TableFile("TESTPRNT", 616));
  LoadPrinterTable(ed());
  EXPECT_EQ(PrinterName(ed().files), "TESTPRNT");
}

TEST_F(PrintTest, NoPrinterTableFileKeepsTheBuiltInOneQuietly) {
  // No key is queued here, so a message that waited for one would not be answered: a missing file
  // must pass without a word.
  LoadPrinterTable(ed());
  EXPECT_EQ(PrinterName(ed().files), "FELDRANE");
}

TEST_F(PrintTest, PrinterTableFileLongerThanTheTableIsTaken) {
  // The length field still says 616, and that is what counts; the four bytes after the table are
  // left alone.
  WriteHostFile(dir_.Path("$PRINTER.PRF"), TableFile("LONGFILE", 616) + "more");
  LoadPrinterTable(ed());
  EXPECT_EQ(PrinterName(ed().files), "LONGFILE");
}

TEST_F(PrintDialogTest, PrinterTableFilesThatAreRefused) {
  std::string wrong_signature = TableFile("BADSIGN ", 616);
  wrong_signature[0] = '#';
  // Each file breaks one rule: the length in its header, the number of bytes really there, or the
  // signature.
  const std::string files[] = {
      TableFile("WRONGLEN", 600),
      // the length is right but the file stops short of it
      TableFile("SHORTONE", 616).substr(0, 300),
      wrong_signature,
  };
  for (const std::string& file : files) {
    WriteHostFile(dir_.Path("$PRINTER.PRF"), file);
    AtKeyWait([&] { LoadPrinterTable(ed()); },
              [&] { EXPECT_EQ(Row(25), "Printer Table is INVALID, default used. Press any key."); },
              "x");
    EXPECT_EQ(PrinterName(ed().files), "FELDRANE");
    // The whole table is compared, not just the name, because the short file could otherwise leave
    // its first 300 bytes behind.
    EXPECT_EQ(print().table, kBuiltInPrinterTable);
  }
}

// --- graphic tables ----------------------------------------------------------

// a table for 'A' and 'B' with 2-byte patterns
std::string GraphicFile(char id) {
  // Starting from NULs leaves the high bytes of the offsets and counts at 0, so setting the low
  // byte is enough for values as small as these.
  std::string t(64, '\0');
  t.replace(0, 8, "$GRAFTB$");
  t[8] = id;
  t[9] = 2;    // pattern size
  t[13] = 40;  // list at 40
  t[15] = 2;   // two characters
  t[17] = 48;  // their patterns at 48
  t[21] = 56;  // the pattern of any other character
  t[40] = 'A';
  t[41] = 'B';
  t.replace(48, 4, "\x11\x22\x33\x44");
  t.replace(56, 2, "\x55\x66");
  return t;
}

TEST_F(PrintTest, GraphicTagPrintsCollectedCharactersAsPatterns) {
  WriteHostFile(dir_.Path("$GRAFTBA.PRF"), GraphicFile('A'));
  profile().SetByte(profile_offset::kGraphicTable, 'A');
  LoadGraphicTable(ed());
  // The identifier is the same in the file's name, in its header and in the profile; a table whose
  // header differs is refused.
  ASSERT_EQ(print().graphic_table_loaded, 'A');
  Layout(66, 0, 4);
  SetText(
      "\x18G\x19"
      "AxB\x18G\x19!\n");
  PushKeys("<Enter>");
  Command("PRINT");
  // Three characters of 2 bytes make 6, sent as 06 00 with the low byte first. A gives 11 22, x
  // has no pattern of its own and takes 55 66, and B gives 33 44. The ! after the closing tag is
  // plain text again.
  EXPECT_EQ(Escaped(Printed()),
            Escaped(kReady + kDefaults + kDefaults +
                    "\x1b\x4b\x06\x00\x11\x22\x55\x66\x33\x44!\r\n"s + kDefaults + kFormFeed));
}

TEST_F(PrintTest, GraphicTagWithoutATableDoesNothing) {
  Layout(66, 0, 4);
  SetText(
      "\x18G\x19"
      "AB\n");
  PushKeys("<Enter>");
  Command("PRINT");
  // The tag itself vanishes, and A and B are printed as ordinary characters and not collected.
  EXPECT_EQ(Escaped(Printed()),
            Escaped(kReady + kDefaults + kDefaults + "AB\r\n" + kDefaults + kFormFeed));
}

TEST_F(PrintDialogTest, GraphicTablesThatAreNotLoaded) {
  struct Load {
    const char* file;  // nullptr: none on the disk
    std::string bytes;
    const char* message;
    uint8_t loaded_after;  // with table Q in force before
  };
  std::string bad_signature = GraphicFile('A');
  bad_signature[7] = 'X';
  // A file that is not found leaves table Q in force, while one that is found but refused leaves
  // none, shown by 0. An empty file belongs to the second kind.
  const Load loads[] = {
      {nullptr, "", "Requested Graphic Table NOT found. Press any key.", 'Q'},
      {"$GRAFTBA.PRF", GraphicFile('B'), "Graphic Table is INVALID, NOT loaded. Press any key.", 0},
      {"$GRAFTBA.PRF", bad_signature, "Graphic Table is INVALID, NOT loaded. Press any key.", 0},
      {"$GRAFTBA.PRF", "", "Graphic Table is INVALID, NOT loaded. Press any key.", 0},
  };
  profile().SetByte(profile_offset::kGraphicTable, 'A');
  for (const Load& load : loads) {
    // Set anew for each row, since a refused file has cleared it. The table file of the row before
    // is removed as well, so that the first row finds none and each later one finds its own.
    print().graphic_table_loaded = 'Q';
    std::filesystem::remove(dir_.Path("$GRAFTBA.PRF"));
    if (load.file) WriteHostFile(dir_.Path(load.file), load.bytes);
    AtKeyWait([&] { LoadGraphicTable(ed()); }, [&] { EXPECT_EQ(Row(25), load.message); }, "x");
    EXPECT_EQ(print().graphic_table_loaded, load.loaded_after) << load.message;
  }
}

TEST_F(PrintTest, BlankGraphicTableOptionKeepsTheTableInForce) {
  // The profile is left as it was set up, with no table chosen. Loading then changes nothing, and
  // no key is needed.
  print().graphic_table_loaded = 'Q';
  LoadGraphicTable(ed());
  EXPECT_EQ(print().graphic_table_loaded, 'Q');
}

TEST_F(PrintTest, GraphicTableIsFoundInTheRootAndTheDirectoryKept) {
  std::filesystem::create_directory(dir_.Path("WORK"));
  // The table lies in the drive's root while the current directory is WORK, so loading has to look
  // elsewhere and come back.
  ASSERT_EQ(dos_.ChangeDirectory("\\WORK"), DosResult::Ok);
  WriteHostFile(dir_.Path("$GRAFTBA.PRF"), GraphicFile('A'));
  profile().SetByte(profile_offset::kGraphicTable, 'A');
  LoadGraphicTable(ed());
  EXPECT_EQ(print().graphic_table_loaded, 'A');
  char current[80] = {};
  ASSERT_EQ(dos_.GetCurrentDirectory(0, current, sizeof current), DosResult::Ok);
  // DOS gives the path without the drive and without a leading backslash.
  EXPECT_STREQ(current, "WORK");
}

}  // namespace
}  // namespace scrivon::testing

namespace scrivon::testing {
namespace {

// the keyboard is looked at after each printed line, but redirected keys
// are never: a script's keys after PRINT run once the print has ended
TEST(PrintFromAScript, TheKeysAfterPrintWaitForItsEnd) {
  Session s;
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "line " + std::to_string(i) + "\r\n";
  s.WriteFile("a.txt", text);
  // Enter answers the question about the forms before the print begins
  s.StandardInput("print\r\rquit\r");
  s.Start({"a.txt", "/R"});
  ASSERT_TRUE(s.Finished()) << s.Screen();
  EXPECT_EQ(s.Finish(), 0);
  const std::string printed = s.ReadFile("lpt1.prn");
  EXPECT_NE(printed.find("line 1\r\n"), std::string::npos);
  EXPECT_NE(printed.find("line 150\r\n"), std::string::npos) << "the print went to its end";
}

}  // namespace
}  // namespace scrivon::testing

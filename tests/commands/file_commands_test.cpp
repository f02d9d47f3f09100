/*
 * Tests the commands that read, write, save and leave the edited file, mostly by what they leave
 * on disk, in the buffer and on the message line. A bench builds a whole editor over a temporary
 * directory, opens an input with its output, and hands command lines straight to their handlers.
 * Answers to questions have to be queued before a command runs, because the handler reads them
 * before it returns. Many checks rest on one size: a numbered line is seven characters, so it
 * takes eight bytes in the buffer with its line feed and nine on disk with CR LF.
 */
#include "commands/file_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "commands/command_parse.h"
#include "core/editor.h"
#include "core/function_table.h"
#include "files/file_slot.h"
#include "harness/harness.h"
#include "options/directory_list.h"
#include "platform/dos.h"
#include "platform/fault_plan.h"
#include "platform/pc_keys.h"
#include "platform/printer_port.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"
#include "screen/function_keys.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

// The tests compare the whole list of tones with this one, so a second tone after EOPEN or ECLOSE
// would fail them too.
constexpr ToneRecord kShortHigh{kHighToneDivisor, kShortToneUnits};

ProcessContext ProcessIn(const TempDir& dir) {
  ProcessContext p;
  p.start_directory = dir.path();
  return p;
}

// the lines "line 01" .. "line nn", each ended by CR LF
std::string NumberedLines(int first, int last) {
  std::string s;
  for (int i = first; i <= last; ++i) {
    s += "line ";
    if (i < 10) s += '0';
    s += std::to_string(i) + "\r\n";
  }
  return s;
}

// Options for Bench::Open, all off unless named. Open writes all three into the profile, so none
// keeps an earlier value.
struct Files {
  bool backup = false;
  bool in_place = false;
  bool read_only = false;
};

// an editor in an edit session over files in a temporary drive C:, set up
// as the start-up from the command line does it
class Bench {
 public:
  Bench() : process_(ProcessIn(dir_)), ed_(console_, dos_, printers_, process_) {
    // a prompt with no key waiting fails the test instead of waiting
    console_.EndOfKeys();
    EXPECT_TRUE(SetUpDisplay(ed_));
    SetUpTextBuffer(ed_.text.buffer, kMaxBufferSize, 4);
    ResetWindow(ed_);
    // files are written in the DOS format: CR LF and one end mark
    ChooseLineEnds(ed_, "crlf");
  }

  Editor& ed() { return ed_; }
  Dos& dos() { return dos_; }
  VirtualConsole& console() { return console_; }
  TextState& text() { return ed_.text; }
  FilesState& files() { return ed_.files; }
  FileSlot& Extract() { return files().Slot(SlotId::Extract); }
  // A session is over when the mode is back at Options. That is the starting value as well, so
  // this tells something only after Open has set Command.
  bool Ended() const { return ed_.session.edit_mode == EditMode::Options; }

  // the input named `name` (its content written first unless nullptr), the
  // output replacing it through NAME.TMP; the first segment read
  void Open(const char* name, const char* content, Files options = {}) {
    if (content != nullptr) WriteHostFile(dir_.Path(name), content);
    Profile& profile = ed_.profile;
    profile.SetFileOption(file_option::kBackupFile, options.backup);
    profile.SetFileOption(file_option::kEditInPlace, options.in_place);
    profile.SetFileOption(file_option::kReadOnly, options.read_only);
    FileSlot& in = files().Input();
    FileSlot& out = files().Output();
    dos_.ParseFileName(name, in.fcb);
    in.Set(FileSlot::Assigned);
    DirectoryEntry entry;
    // The directory decides the kind of session: a name that is not found is a new file, a found
    // one gets an interim output beside it.
    if (dos_.SearchFirst(in.fcb, entry) != DosResult::Ok) {
      in.Set(FileSlot::NewFile);
      out.fcb = in.fcb;
      out.Set(FileSlot::Assigned);
      // There is no file to rewrite in place. The branch below tests the profile and not the
      // argument, so clearing the option here sends a new file to CreateSlot.
      profile.SetFileOption(file_option::kEditInPlace, false);
    } else {
      out.fcb = in.fcb;
      out.Set(FileSlot::Assigned | FileSlot::InterimOutput);
      // The real extension has to be copied out before TMP goes over it: NOTES.TXT becomes
      // NOTES.TMP with TXT kept.
      std::memcpy(out.kept_extension.data(), out.fcb.extension, 3);
      std::memcpy(out.fcb.extension, "TMP", 3);
      // NAME.TMP is spelled after the input's host name, which the input's
      // block knows once the file has been opened
      ASSERT_TRUE(OpenSlot(ed_, SlotId::Input));
      CloseSlot(ed_, SlotId::Input);
      DeriveSpelling(out.fcb, in.fcb);
    }
    if (profile.FileOption(file_option::kEditInPlace)) {
      ASSERT_TRUE(OpenSlotInPlace(ed_, SlotId::Input));
    } else {
      // Creating and closing at once leaves an empty file on disk, so the tests find NAME.TMP, or
      // a new file under its own name, before any text is written.
      ASSERT_TRUE(CreateSlot(ed_, SlotId::Output));
      CloseSlot(ed_, SlotId::Output);
    }
    // The buffer's ReadLimit can stop this early even with kAllLines, so a test that wants a
    // partly read file sets the limit before it calls Open.
    if (!in.Has(FileSlot::NewFile)) ReadInputLines(ed_, kAllLines);
    // The START bar takes row 1, so line n of a freshly filled window is on row n + 1.
    ASSERT_TRUE(FillRows(ed_, ScreenRow{1}, (kScreenRows - 1), kTextStart));
    DrawRows(ed_, ScreenRow{1}, (kScreenRows - 1));
    ed_.session.edit_mode = EditMode::Command;
    text().CursorRow = ScreenRow{1};
    ClearMessage(ed_);
    // Drops whatever sounded during the set-up, so that the next TakeTones returns the command's
    // tones alone.
    console_.TakeTones();
  }

  // runs a handler over the words of a command line
  template <typename Handler>
  void Run(std::string_view command, Handler handler) {
    // One byte must stay free for the line feed that ends the command, so at most 79 characters
    // fit.
    ASSERT_LT(command.size(), sizeof(line_));
    std::memset(line_, 0, sizeof(line_));
    std::memcpy(line_, command.data(), command.size());
    line_[command.size()] = '\n';
    // The handlers are given no command text; they find their words in the editor, so the split
    // has to come before the call.
    SplitWords(line_, 70, kBlankDelimiter, ed_.commands.words);
    ClearMessage(ed_);
    handler(ed_);
  }

  // Must be called before Run, since Run comes back only after the prompts have had their answers.
  // A script that does not parse fails the test and queues nothing.
  void Keys(std::string_view script) {
    auto keys = ParseKeyScript(script);
    ASSERT_TRUE(keys.has_value()) << script;
    console_.PushKeys(*keys);
  }
  // Used both ways: false shows that a question took its answer, true that no question was asked.
  bool KeysLeft() { return console_.KeyAvailable(); }

  // the message line without its trailing blanks
  std::string Message() const {
    std::string s;
    for (int c = 0; c < 80; ++c) s.push_back(static_cast<char>(console_.At(24, c).character));
    // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // The column counts from 1 here, while the console counts from 0.
  uint8_t MessageAttr(int column) const { return console_.At(24, column - 1).attribute; }

  // overwrites the line on a row as typing does
  void TypeOnRow(int row, std::string_view s) {
    // The change goes into the row's record and not into the buffer, so Text() does not show it
    // until the window has been committed.
    LineRecord* rec = RowAt(ed_, ScreenRow{row}).line;
    ASSERT_TRUE(IsTextLine(rec));
    // Blanks the whole record first; otherwise "short" typed over "a much longer first line" would
    // keep the old tail behind it.
    std::fill(rec->data.begin(), rec->data.end(), ' ');
    std::copy(s.begin(), s.end(), rec->data.begin());
    rec->Set(RecordFlag::Modified);
    FinishRecord(*rec);
  }
  // puts lines into the text as INPUT mode would, and shows them
  void InsertLines(std::string_view lines) {
    // What was typed in the window is committed first, because it may change the length of the
    // text and with it the end at which the new lines go in.
    ASSERT_TRUE(CommitWindow(ed_));
    const TextPos end = text().buffer.text_end;
    ASSERT_TRUE(
        OpenGap(ed_.text.buffer, end, static_cast<uint16_t>(lines.size()), ChangeKind::Edit));
    // The bytes go in as they are, so each line passed must end with a line feed alone, without a
    // carriage return.
    text().buffer.Write(end, Bytes(lines), ChangeKind::Edit);
    // The rows still hold records made before the insertion, so they are released and filled anew
    // from the start of the text.
    ReleaseRows(ed_, ScreenRow{1}, (kScreenRows - 1));
    ASSERT_TRUE(FillRows(ed_, ScreenRow{1}, (kScreenRows - 1), kTextStart));
  }

  std::string Text() {
    const TextBuffer& buf = text().buffer;
    return std::string(buf.View().begin(), buf.View().end());
  }
  std::string RowText(int row) {
    const LineRecord* rec = RowAt(ed_, ScreenRow{row}).line;
    if (rec == nullptr) return "(none)";
    // The bars are told by the address of their records, so a text line that merely reads like a
    // bar is not taken for one.
    if (rec == &text().StartOfTextBar) return "(start)";
    if (rec == &text().EndOfTextBar) return "(end)";
    return std::string(rec->data.begin(), rec->data.begin() + rec->length - 1);
  }

  // the host names in the drive's directory
  std::set<std::string> Directory() const {
    // Takes every entry in its exact host spelling, so a single comparison also catches an interim
    // or backup file left behind.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      names.insert(e.path().filename().string());
    return names;
  }
  std::string File(const std::string& name) const { return ReadHostFile(dir_.Path(name)); }
  bool Exists(const std::string& name) const { return HostFileExists(dir_.Path(name)); }
  void Write(const std::string& name, const std::string& bytes) {
    WriteHostFile(dir_.Path(name), bytes);
  }
  void Remove(const std::string& name) { std::filesystem::remove(dir_.Path(name)); }

 private:
  // Members are built in this order: the directory before the process context that starts in it,
  // the context before what is made from it, and the editor last, since it is given all of them.
  // They are destroyed the other way round, so the directory outlives its users.
  TempDir dir_;
  VirtualConsole console_;
  ProcessContext process_;
  Dos dos_{process_};
  PrinterPorts printers_{process_};
  Editor ed_;
  uint8_t line_[80] = {};
};

// ---------------------------------------------------------------------------
// END

TEST(FileCommands, EndReplacesTheInputAndKeepsOrDropsTheBackup) {
  // the host names keep the input's spelling, however the name was typed
  struct Case {
    bool backup;
    const char* typed;
    std::set<std::string> files;
  };
  const Case cases[] = {
      {true, "Notes.txt", {"Notes.bak", "Notes.txt"}},
      {false, "Notes.txt", {"Notes.txt"}},
      {true, "NOTES.TXT", {"Notes.bak", "Notes.txt"}},
      {false, "notes.txt", {"Notes.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + (c.backup ? " Backup File on"s : " Backup File off"s));
    Bench t;
    // Written here and not by Open, which would use the typed spelling: NOTES.TXT must find
    // Notes.txt and keep that spelling for the saved file and the backup.
    t.Write("Notes.txt", "first\r\nsecond\r\n\x1a");
    t.Open(c.typed, nullptr, {.backup = c.backup});
    t.TypeOnRow(3, "changed");
    t.Run("END", EndCommand);
    EXPECT_TRUE(t.Ended());
    EXPECT_EQ(t.Directory(), c.files);
    EXPECT_EQ(t.File("Notes.txt"), "first\r\nchanged\r\n\x1a");
    if (c.backup) {
      EXPECT_EQ(t.File("Notes.bak"), "first\r\nsecond\r\n\x1a");
    }
  }
}

// END's replacement of the file: the name holds the old text or the new
// one, whole, whatever step fails; the new text is in NAME.TMP when it could
// not take the name
TEST(FileCommands, AFailedStepOfTheSaveLeavesTheOldFileAndTheTextInTheTmpFile) {
  const std::string old_text = "first\r\n\x1a";
  const std::string new_text = "changed\r\n\x1a";
  struct Case {
    const char* what;
    bool backup;
    void (*arrange)(Bench&);
    const char* message;  // nullptr: saved, no error
    std::set<std::string> files;
    // Decides by itself which text the name must hold; in the device error case the message is
    // nullptr although nothing was saved.
    bool saved;
  };
  const Case cases[] = {
      {"an old BAK is replaced",
       true,
       [](Bench& t) { t.Write("Notes.bak", "older\r\n"); },
       nullptr,
       {"Notes.bak", "Notes.txt"},
       true},
      {"the input gone meanwhile",
       false,
       [](Bench& t) { t.Remove("Notes.txt"); },
       nullptr,
       {"Notes.txt"},
       true},
      {"links refused: the BAK is a copy",
       true,
       [](Bench& t) { t.dos().SetFaultPlan(FaultPlan().Fail(FaultOp::Link, 0, 1, EPERM)); },
       nullptr,
       {"Notes.bak", "Notes.txt"},
       true},
      {"no BAK can be made",
       true,
       [](Bench& t) {
         // Both ways to a BAK are closed: the link is refused and the copy made in its place fails
         // too. The input then keeps its name and the new text stays in the TMP file.
         t.dos().SetFaultPlan(
             FaultPlan().Fail(FaultOp::Link, 0, 1, EPERM).Fail(FaultOp::Copy, 0, 1, ENOSPC, 9));
       },
       "ERROR: Rename of input file to BAK FAILED. Output file saved as Filename.TMP.",
       {"Notes.tmp", "Notes.txt"},
       false},
      {"the final rename refused",
       false,
       [](Bench& t) { t.dos().SetFaultPlan(FaultPlan().Fail(FaultOp::RenameOver, 0, 1, ENOENT)); },
       "ERROR: Rename of final output file FAILED. Output file saved as Filename.TMP.",
       {"Notes.tmp", "Notes.txt"},
       false},
      // a device error was told in its own box and is not told again
      {"a device error making the BAK",
       true,
       [](Bench& t) { t.dos().SetFaultPlan(FaultPlan().Fail(FaultOp::Link, 0, 1, EIO)); },
       nullptr,
       {"Notes.tmp", "Notes.txt"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench t;
    t.Open("Notes.txt", old_text.c_str(), {.backup = c.backup});
    t.TypeOnRow(2, "changed");
    // Comes after Open, so that the fault or the missing file meets the save and not the set-up.
    c.arrange(t);
    t.Run("END", EndCommand);
    EXPECT_TRUE(t.Ended());
    if (c.message != nullptr) {
      EXPECT_EQ(t.Message(), c.message);
    } else {
      // Another message may stand on the line here, so only an error is ruled out.
      EXPECT_NE(t.Message().substr(0, 6), "ERROR:") << t.Message();
    }
    EXPECT_EQ(t.Directory(), c.files);
    if (c.saved) {
      EXPECT_EQ(t.File("Notes.txt"), new_text);
      if (c.backup) {
        EXPECT_EQ(t.File("Notes.bak"), old_text);
      }
    } else {
      EXPECT_EQ(t.File("Notes.txt"), old_text);
      EXPECT_EQ(t.File("Notes.tmp"), new_text);
    }
  }
}

TEST(FileCommands, AWriteThatFailsEndsWithoutAQuestion) {
  struct Case {
    const char* command;
    void (*handler)(CommandsContext&);
    std::set<std::string> files;
  };
  // END keeps the interim file with the beginning of the text (the disk
  // stays full: no room for a SAV file); PUT ends in QUIT
  const Case cases[] = {
      {"END", EndCommand, {"Notes.tmp", "Notes.txt"}},
      {"PUT *", PutCommand, {"Notes.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Bench t;
    // These 200 lines are 1,901 bytes on disk, 99 of 9 bytes and 101 of 10, so that the write runs
    // out of space partway.
    t.Open("Notes.txt", NumberedLines(1, 200).c_str());
    t.TypeOnRow(2, "changed");
    t.dos().SetFaultPlan(FaultPlan().SpaceLeft(3, 600));
    t.Keys("3");  // the disk-full dialog: terminate the session via QUIT
    t.Run(c.command, c.handler);
    EXPECT_TRUE(t.Ended());
    EXPECT_EQ(t.Directory(), c.files);
    // The old file is whole in both cases, because the failed write went to the interim output.
    EXPECT_EQ(t.File("Notes.txt"), NumberedLines(1, 200));
  }
}

TEST(FileCommands, EndCopiesTheRestOfALargeFileThroughTheBuffer) {
  Bench t;
  const std::string content = NumberedLines(1, 90);
  // The 90 lines take 720 bytes in the buffer, far more than this limit, so the first segment ends
  // early and END has to bring the rest through itself.
  t.text().buffer.ReadLimit = 100;
  t.Open("big.txt", content.c_str());
  ASSERT_FALSE(t.files().Input().Has(FileSlot::AtEnd));
  t.TypeOnRow(2, "LINE 01");
  t.Run("END", EndCommand);
  EXPECT_TRUE(t.Ended());
  EXPECT_EQ(t.File("big.txt"), "LINE 01\r\n" + content.substr(9) + "\x1a");
  EXPECT_EQ(t.Directory(), std::set<std::string>{"big.txt"});
}

TEST(FileCommands, EndOfAnUnchangedTextAsksAndNKeepsTheSession) {
  Bench t;
  t.Open("Notes.txt", "first\r\n\x1a", {.backup = true});
  t.Keys("n");
  t.Run("END", EndCommand);
  EXPECT_FALSE(t.Ended());
  EXPECT_FALSE(t.KeysLeft());
  EXPECT_EQ(t.Text(), "first\n");
  // The interim file is still there because the session goes on and may yet be saved.
  EXPECT_EQ(t.Directory(), (std::set<std::string>{"Notes.tmp", "Notes.txt"}));

  // any other key asks again; Y saves the text as it is
  t.Keys("xy");
  t.Run("END", EndCommand);
  EXPECT_TRUE(t.Ended());
  EXPECT_FALSE(t.KeysLeft());
  EXPECT_EQ(t.File("Notes.txt"), "first\r\n\x1a");
  // Y writes the file anew even without a change, so the old copy still becomes the BAK.
  EXPECT_EQ(t.Directory(), (std::set<std::string>{"Notes.bak", "Notes.txt"}));
}

TEST(FileCommands, EndOfANewFileWritesItUnderItsName) {
  Bench t;
  t.Open("new.txt", nullptr, {.backup = true});
  t.InsertLines("hello\n");
  t.Run("END", EndCommand);
  EXPECT_TRUE(t.Ended());
  // Backup is on, but a new file has no earlier text to keep, so no BAK appears.
  EXPECT_EQ(t.Directory(), std::set<std::string>{"new.txt"});
  EXPECT_EQ(t.File("new.txt"), "hello\r\n\x1a");
}

TEST(FileCommands, EndInPlaceRewritesTheInputItself) {
  Bench t;
  t.Open("Notes.txt", "a much longer first line\r\nsecond\r\n\x1a", {.in_place = true});
  t.TypeOnRow(2, "short");
  t.Run("END", EndCommand);
  EXPECT_TRUE(t.Ended());
  // The new text is shorter than the old one, so this exact comparison also shows that nothing of
  // the old tail is left behind the end mark.
  EXPECT_EQ(t.File("Notes.txt"), "short\r\nsecond\r\n\x1a");
  EXPECT_EQ(t.Directory(), std::set<std::string>{"Notes.txt"});
}

TEST(FileCommands, EndIsRefusedOnAReadOnlyFile) {
  Bench t;
  t.Open("Notes.txt", "first\r\n\x1a", {.read_only = true});
  t.Run("END", EndCommand);
  EXPECT_FALSE(t.Ended());
  EXPECT_EQ(t.Message(), "ERROR: File is READ-ONLY. Use QUIT command to terminate.");
}

TEST(FileCommands, EndClosesTheExtractFileWithItsEndMark) {
  Bench t;
  t.Open("Notes.txt", "first\r\n\x1a");
  t.Run("EOPEN ex.txt", ExtractOpenCommand);
  t.TypeOnRow(2, "changed");
  t.Run("END", EndCommand);
  EXPECT_TRUE(t.Ended());
  EXPECT_EQ(t.File("ex.txt"), "\x1a");
  EXPECT_EQ(t.Extract().flags, 0);
}

// ---------------------------------------------------------------------------
// QUIT

TEST(FileCommands, QuitOfANewEmptyFileEndsWithoutAQuestion) {
  Bench t;
  t.Open("new.txt", nullptr);
  // Open has already created the file under its own name, so QUIT must delete it to leave the
  // directory empty. No key is queued, so a question would fail the test.
  ASSERT_TRUE(t.Exists("new.txt"));
  t.Run("QUIT", QuitCommand);
  EXPECT_TRUE(t.Ended());
  EXPECT_TRUE(t.Directory().empty());
}

TEST(FileCommands, QuitOfAChangedTextAsksAndLeavesTheInputAsItWas) {
  Bench t;
  t.Open("Notes.txt", "first\r\n\x1a");
  t.TypeOnRow(2, "changed");
  t.Keys("n");
  t.Run("QUIT", QuitCommand);
  EXPECT_FALSE(t.Ended());
  EXPECT_FALSE(t.KeysLeft());
  // The n kept both the session and the typed change, so the same question comes again and needs
  // its own answer.
  t.Keys("y");
  t.Run("QUIT", QuitCommand);
  EXPECT_TRUE(t.Ended());
  EXPECT_EQ(t.Directory(), std::set<std::string>{"Notes.txt"});
  EXPECT_EQ(t.File("Notes.txt"), "first\r\n\x1a");
}

TEST(FileCommands, InPlaceAPutAsksAndThenQuitIsNoLongerPossible) {
  Bench t;
  t.Open("Notes.txt", NumberedLines(1, 3).c_str(), {.in_place = true});
  t.Keys("x");  // anything but Y cancels the PUT
  EXPECT_FALSE(PutLines(t.ed()));
  // The cursor is on the START bar, where a PUT without a count returns false as well, so it is
  // the used-up key that shows the question was asked.
  EXPECT_FALSE(t.KeysLeft());
  EXPECT_EQ(t.Text(), "line 01\nline 02\nline 03\n");

  t.Keys("y");
  t.Run("PUT 1", PutCommand);
  EXPECT_EQ(t.Text(), "line 02\nline 03\n");
  EXPECT_EQ(t.files().Input().WritePosition, 9u);
  t.Run("QUIT", QuitCommand);
  EXPECT_FALSE(t.Ended());
  EXPECT_EQ(t.Message(), "ERROR: File has been MODIFIED. QUIT no longer possible.");
  // once text is back in the file, PUT asks no more (a key left would
  // show that it asked)
  t.Keys("n");
  t.Run("PUT *", PutCommand);
  EXPECT_TRUE(t.KeysLeft());
  EXPECT_EQ(t.Text(), "");
}

// ---------------------------------------------------------------------------
// GET, PUT, NEXT

TEST(FileCommands, GetIsRefusedAtTheEndAndOnANewFile) {
  {
    Bench t;
    t.Open("Notes.txt", "first\r\n\x1a");
    t.Run("GET", GetCommand);
    EXPECT_EQ(t.Message(), "ERROR: Input file is at END OF FILE.");
    EXPECT_EQ(t.Text(), "first\n");
  }
  Bench t;
  t.Open("new.txt", nullptr);
  t.Run("GET", GetCommand);
  EXPECT_EQ(t.Message(), "ERROR: Input file is NEW. Cannot be read.");
}

TEST(FileCommands, GetReadsTheCountGivenAndShowsTheNewLines) {
  Bench t;
  // Reading ends with the line that takes the text past the limit. One line is 8 bytes and not
  // past 8, so a second is read; a limit of 239 gives thirty lines, since 29 are 232 bytes and 30
  // are 240.
  t.text().buffer.ReadLimit = 8;  // the first segment is two lines
  t.Open("Notes.txt", NumberedLines(1, 6).c_str());
  ASSERT_EQ(t.Text(), "line 01\nline 02\n");
  t.text().buffer.ReadLimit = 60000;
  t.Run("GET 3", GetCommand);
  EXPECT_EQ(t.Message(), "Part of file has been read. More data remains.");
  EXPECT_EQ(t.RowText(1), "(start)");
  EXPECT_EQ(t.RowText(4), "line 03");
  EXPECT_EQ(t.RowText(6), "line 05");
  EXPECT_EQ(t.RowText(7), "(end)");

  t.Run("GET 0", GetCommand);  // 0 reads all, as "*" does
  EXPECT_EQ(t.Message(), "Complete file has now been read.");
  EXPECT_EQ(t.RowText(7), "line 06");
  EXPECT_TRUE(t.files().Input().Has(FileSlot::AtEnd));
}

TEST(FileCommands, GetLeavesAWindowThatDoesNotShowTheEnd) {
  Bench t;
  t.text().buffer.ReadLimit = 30 * 8 - 1;
  t.Open("Notes.txt", NumberedLines(1, 40).c_str());
  // Thirty lines are in the buffer but only 23 fit below the START bar, so the END bar is out of
  // sight and GET has no reason to redraw the rows.
  ASSERT_EQ(t.RowText(24), "line 23");
  t.text().buffer.ReadLimit = 60000;
  t.Run("GET", GetCommand);
  EXPECT_EQ(t.RowText(2), "line 01");
  EXPECT_EQ(t.RowText(24), "line 23");
  EXPECT_EQ(t.text().buffer.text_end, 40 * 8);
}

TEST(FileCommands, CountWordsAreChecked) {
  struct Case {
    const char* command;
    void (*handler)(CommandsContext&);
    const char* message;
  };
  const Case cases[] = {
      {"GET -2", GetCommand, "ERROR: POSITIVE value is required."},
      {"GET 2 3", GetCommand, "ERROR: TOO MANY parameters in this command."},
      {"GET x", GetCommand, "ERROR: INVALID count value."},
      {"PUT -*", PutCommand, "ERROR: POSITIVE value is required."},
      {"PUT 1 1", PutCommand, "ERROR: TOO MANY parameters in this command."},
      {"NEXT 1 1", NextCommand, "ERROR: TOO MANY parameters in this command."},
  };
  Bench t;
  // Leaves most of the file unread, so that a GET is refused for its count word and not for being
  // at the end of the file.
  t.text().buffer.ReadLimit = 8;
  t.Open("Notes.txt", NumberedLines(1, 6).c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    t.Run(c.command, c.handler);
    EXPECT_EQ(t.Message(), c.message);
    EXPECT_EQ(t.Text(), "line 01\nline 02\n");
    EXPECT_FALSE(t.files().NextInProgress);
  }
  // The count is checked before a line is written, so the output is still empty after all the
  // refusals. That is also why the cases can share one bench.
  EXPECT_EQ(t.File("Notes.tmp"), "");
}

TEST(FileCommands, PutWritesUpToTheCursorLineOrTheCount) {
  struct Case {
    const char* command;
    // The cursor matters only when PUT has no count: on row 3, the second line, that line is
    // written too. With a count or * the writing starts at the first line wherever the cursor is,
    // even from the START bar.
    int cursor;
    const char* written;  // to the TMP output
    const char* left;     // in the buffer
    const char* first;    // the line on row 2 afterwards
  };
  const Case cases[] = {
      {"PUT", 5, "one\r\ntwo\r\nthree\r\n", "", "(end)"},  // the END bar: everything
      {"PUT", 3, "one\r\ntwo\r\n", "three\n", "three"},
      {"PUT 3", 1, "one\r\ntwo\r\nthree\r\n", "", "(end)"},
      {"PUT 5", 1, "one\r\ntwo\r\nthree\r\n", "", "(end)"},  // fewer lines than asked
      {"PUT 1", 1, "one\r\n", "two\nthree\n", "two"},
      {"PUT *", 2, "one\r\ntwo\r\nthree\r\n", "", "(end)"},
      {"PUT 0", 2, "one\r\ntwo\r\nthree\r\n", "", "(end)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " on row "s + std::to_string(c.cursor));
    Bench t;
    t.Open("Notes.txt", "one\r\ntwo\r\nthree\r\n");
    t.text().CursorRow = ScreenRow{c.cursor};
    t.Run(c.command, PutCommand);
    // There is no end mark yet, as the session goes on and more text may follow in the output.
    EXPECT_EQ(t.File("Notes.tmp"), c.written);
    EXPECT_EQ(t.Text(), c.left);
    // the window shows what is left from its start
    EXPECT_EQ(t.RowText(1), "(start)");
    EXPECT_EQ(t.RowText(2), c.first);
  }
}

TEST(FileCommands, PutIsRefusedOnTheStartBarAndBelowTheText) {
  // Two lines fill rows 2 and 3 and the END bar is row 4, so row 5 lies below the text. Row 4
  // itself would be accepted and would put everything.
  for (int cursor : {1, 5}) {
    SCOPED_TRACE(cursor);
    Bench t;
    t.Open("Notes.txt", "one\r\ntwo\r\n");
    t.text().CursorRow = ScreenRow{cursor};
    EXPECT_FALSE(PutLines(t.ed()));
    EXPECT_EQ(t.Message(), "ERROR: Requested function is NOT ALLOWED on this line.");
    EXPECT_EQ(t.Text(), "one\ntwo\n");
    EXPECT_EQ(t.File("Notes.tmp"), "");
  }
}

TEST(FileCommands, PutOnAReadOnlyFileDropsTheLinesUnwritten) {
  Bench t;
  t.Open("Notes.txt", "one\r\ntwo\r\n", {.read_only = true});
  t.Run("PUT 1", PutCommand);
  EXPECT_EQ(t.Text(), "two\n");
  EXPECT_EQ(t.File("Notes.tmp"), "");
  EXPECT_EQ(t.RowText(2), "two");
}

TEST(FileCommands, NextWritesThenReadsAndShowsTheNewStart) {
  Bench t;
  t.text().buffer.ReadLimit = 30 * 8 - 1;  // thirty lines of 8 bytes
  t.Open("Notes.txt", NumberedLines(1, 60).c_str());
  ASSERT_EQ(t.text().buffer.text_end, 30 * 8);
  t.text().CursorRow = ScreenRow{12};
  t.Run("NEXT 20", NextCommand);
  EXPECT_EQ(t.File("Notes.tmp"), NumberedLines(1, 20));
  std::string expected = NumberedLines(21, 50);
  // The buffer ends its lines with the line feed alone.
  std::erase(expected, '\r');
  EXPECT_EQ(t.Text(), expected);
  EXPECT_EQ(t.RowText(1), "(start)");
  EXPECT_EQ(t.RowText(2), "line 21");
  // The cursor was on row 12 and is moved to the START bar along with the window.
  EXPECT_EQ(t.text().CursorRow, 1);
  EXPECT_EQ(t.Message(), "Part of file has been read. More data remains.");
  EXPECT_FALSE(t.files().NextInProgress);
}

// ---------------------------------------------------------------------------
// EOPEN, ECLOSE

TEST(FileCommands, ExtractOpenChecksItsName) {
  struct Case {
    const char* command;
    const char* message;
  };
  // The Q: case is both a pattern and a wrong drive and gets the drive's message, so the drive is
  // checked before uniqueness.
  const Case cases[] = {
      {"EOPEN", "ERROR: File name is required."},
      {"EOPEN a.txt b.txt", "ERROR: TOO MANY parameters in this command."},
      {"EOPEN *.TXT", "ERROR: File name must be UNIQUE."},
      {"EOPEN Q:*.TXT", "ERROR: INVALID disk drive specified."},
      {"EOPEN C:", "ERROR: INVALID file name specified."},
  };
  Bench t;
  t.Open("Notes.txt", "first\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    t.Run(c.command, ExtractOpenCommand);
    EXPECT_EQ(t.Message(), c.message);
    EXPECT_FALSE(t.Extract().Has(FileSlot::Assigned));
  }
  EXPECT_EQ(t.Directory(), (std::set<std::string>{"Notes.tmp", "Notes.txt"}));
}

TEST(FileCommands, ExtractOpenThenCloseLeavesJustTheEndMark) {
  Bench t;
  t.Open("Notes.txt", "first\r\n");
  t.Run("EOPEN Extract.txt", ExtractOpenCommand);
  EXPECT_TRUE(t.Extract().Has(FileSlot::Assigned));
  // EOPEN creates the file and closes it again. The slot stays assigned, and it is that flag, not
  // IsOpen, that tells whether there is an extract file.
  EXPECT_FALSE(t.Extract().Has(FileSlot::IsOpen));
  EXPECT_EQ(t.console().TakeTones(), std::vector<ToneRecord>{kShortHigh});
  EXPECT_EQ(t.File("Extract.txt"), "");
  t.Run("ECLOSE", ExtractCloseCommand);
  EXPECT_EQ(t.Extract().flags, 0);
  EXPECT_EQ(t.console().TakeTones(), std::vector<ToneRecord>{kShortHigh});
  EXPECT_EQ(t.File("Extract.txt"), "\x1a");

  t.Run("ECLOSE", ExtractCloseCommand);
  EXPECT_EQ(t.Message(), "ERROR: Extract file is NOT open.");
}

TEST(FileCommands, ExtractOpenAsksBeforeEmptyingAFileAndClosesTheOpenOne) {
  Bench t;
  t.Open("Notes.txt", "first\r\n");
  t.Write("old.txt", "keep\r\n");
  t.Keys("n");
  t.Run("EOPEN old.txt", ExtractOpenCommand);
  EXPECT_FALSE(t.Extract().Has(FileSlot::Assigned));
  EXPECT_EQ(t.File("old.txt"), "keep\r\n");

  t.Keys("y");
  t.Run("EOPEN old.txt", ExtractOpenCommand);
  EXPECT_TRUE(t.Extract().Has(FileSlot::Assigned));
  // The file is emptied as soon as y is given, before a line has been extracted.
  EXPECT_EQ(t.File("old.txt"), "");

  // other.txt does not exist, so there is nothing in it to lose; this answer is for the question
  // about old.txt, which is still the extract file.
  t.Keys("y");
  t.Run("EOPEN other.txt", ExtractOpenCommand);
  EXPECT_FALSE(t.KeysLeft());
  EXPECT_EQ(t.File("old.txt"), "\x1a");
  EXPECT_TRUE(t.Extract().Has(FileSlot::Assigned));
  EXPECT_TRUE(t.Exists("other.txt"));
}

// ---------------------------------------------------------------------------
// FILES, LINENO, DIR

TEST(FileCommands, FilesShowsNamesAndStates) {
  Bench t;
  t.Open("Notes.txt", "first\r\n");
  // The output slot holds NOTES.TMP, but the line shows the name the file will have in the end.
  // The 0x1A bytes are arrows drawn on the screen here, not end marks.
  t.Run("FILES", FilesCommand);
  EXPECT_EQ(t.Message(),
            "IN\x1a C:NOTES.TXT    ST\x1a EOF            OUT\x1a C:NOTES.TXT    EXT\x1a None");
  // The label, its arrow and a blank take columns 1 to 4, the name field 5 to 19, and the next
  // label starts at 20, so the checks sit on both sides of each border.
  const uint8_t label = AttributeByte(t.ed(), 0);
  const uint8_t field = AttributeByte(t.ed(), 1);
  EXPECT_EQ(t.MessageAttr(1), label);
  EXPECT_EQ(t.MessageAttr(4), label);
  EXPECT_EQ(t.MessageAttr(5), field);
  EXPECT_EQ(t.MessageAttr(19), field);
  EXPECT_EQ(t.MessageAttr(20), label);

  t.Run("EOPEN ex.lst", ExtractOpenCommand);
  t.ed().profile.SetFileOption(file_option::kReadOnly, true);
  t.Run("FILES", FilesCommand);
  EXPECT_EQ(t.Message(),
            "IN\x1a C:NOTES.TXT    ST\x1a EOF R/O        OUT\x1a C:NOTES.TXT    EXT\x1a C:EX.LST");
}

TEST(FileCommands, FilesOfANewFile) {
  Bench t;
  t.Open("new.txt", nullptr);
  t.Run("FILES", FilesCommand);
  EXPECT_EQ(t.Message(),
            "IN\x1a New File       ST\x1a                OUT\x1a C:NEW.TXT      EXT\x1a None");
}

TEST(FileCommands, LineNumberCountsTheLinesInTheBuffer) {
  Bench t;
  t.Open("Notes.txt", NumberedLines(1, 5).c_str());
  t.text().CursorRow = ScreenRow{2};
  t.Run("LINENO", LineNumberCommand);
  EXPECT_EQ(t.Message(), "Current line is:     1");
  t.text().CursorRow = ScreenRow{5};
  t.Run("LINENO", LineNumberCommand);
  EXPECT_EQ(t.Message(), "Current line is:     4");
  // Five lines fill rows 2 to 6, so these are the START bar, the END bar and a row below the text.
  for (int row : {1, 7, 8}) {
    t.text().CursorRow = ScreenRow{row};
    t.Run("LINENO", LineNumberCommand);
    EXPECT_EQ(t.Message(), "ERROR: Requested function is NOT ALLOWED on this line.") << row;
  }

  // lines already put are not counted
  t.Run("PUT 2", PutCommand);
  t.text().CursorRow = ScreenRow{3};
  t.Run("LINENO", LineNumberCommand);
  EXPECT_EQ(t.Message(), "Current line is:     2");
}

TEST(FileCommands, DirKeepsItsPatternAndADriveAloneClearsIt) {
  Bench t;
  t.Open("Notes.txt", "first\r\n");
  FilesState& files = t.files();
  // the list is left with RETURN, one of the option-screen keys that
  // start-up assigns
  AssignOptionScreenKeys(t.ed());
  // Each DIR that shows its list needs one key to leave it; the refused ones further down show no
  // list and get none.
  t.Keys("<F10>");
  t.Run("DIR", DirectoryCommand);
  EXPECT_TRUE(files.search_pattern_set);
  EXPECT_EQ(DosNameText(files.search_pattern.Name()), "????????.???");

  t.Keys("<F10>");
  t.Run("DIR *.TXT", DirectoryCommand);
  // The star is kept as question marks that fill its field, eight of them for a name.
  EXPECT_EQ(DosNameText(files.search_pattern.Name()), "????????.TXT");
  t.Keys("<F10>");
  t.Run("DIR", DirectoryCommand);
  EXPECT_EQ(DosNameText(files.search_pattern.Name()), "????????.TXT");

  // The drive alone drops the kept *.TXT even though the command is then refused.
  t.Run("DIR B:", DirectoryCommand);
  EXPECT_EQ(t.Message(), "ERROR: INVALID file name specified.");
  EXPECT_FALSE(files.search_pattern_set);
  t.Run("DIR Q:*.*", DirectoryCommand);
  EXPECT_EQ(t.Message(), "ERROR: INVALID disk drive specified.");
  EXPECT_FALSE(files.search_pattern_set);

  t.Keys("<F10>");
  t.Run("DIR", DirectoryCommand);
  EXPECT_TRUE(files.search_pattern_set);
  // With no pattern kept, DIR starts over with drive 0, the default drive, and a pattern that fits
  // every name.
  EXPECT_EQ(files.search_pattern.drive, 0);
  EXPECT_EQ(DosNameText(files.search_pattern.Name()), "????????.???");
}

TEST(FileCommands, TheEndAndQuitKeysRunTheCommands) {
  // Only the handler addresses in the function table are compared; nothing runs, so no bench is
  // needed.
  EXPECT_EQ(FunctionInfo(FunctionId::End).handler, &AsKeyHandler<EndKey>);
  EXPECT_EQ(FunctionInfo(FunctionId::Quit).handler, &AsKeyHandler<QuitKey>);
}

}  // namespace
}  // namespace scrivon::testing

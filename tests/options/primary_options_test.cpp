// The Primary Options screen as a user meets it: the program started
// without file names, the files named in the fields, EDIT and RETURN.
#include "options/primary_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editor.h"
#include "files/file_slot.h"
#include "harness/harness.h"
#include "screen/function_keys.h"
#include "state/profile.h"

namespace scrivon::testing {
namespace {

// Screen rows and columns count from 1, and each constant is the row of one field. RETURN walks
// the fields in this order: 7, 9, 11, then LIST FILES on row 14, then 16.
constexpr int kInputRow = 7;
constexpr int kOutputRow = 9;
constexpr int kProfileRow = 11;
constexpr int kDiskRow = 16;
// The fields tested here share this first column, so a row alone is enough to find a field's text.
constexpr int kFieldColumn = 27;

// Two lines of 11 and 12 bytes plus the closing 0x1A make 24 bytes, the size the screen must
// report for this file. A change here also changes that expectation.
const std::string kLetter = "Dear Sir,\r\nthank you.\r\n\x1A";

class PrimaryOptionsTest : public ::testing::Test {
 protected:
  // Files a test needs are written before this call. A failed ASSERT returns from this helper
  // only, not from the test body that called it.
  void StartScreen() {
    s_.Start({});
    ASSERT_FALSE(s_.Finished()) << s_.Screen();
    ASSERT_EQ(s_.Cells(5, 32, 48), " Primary Options ") << s_.Screen();
  }
  // the message showing on row 25, or nothing while the key labels show
  std::string Message() {
    const bool showing = (s_.editor().screen.BottomLineFlags & bottom_line::kMessageShowing) != 0;
    return showing ? s_.RowTrimmed(25) : std::string();
  }
  // A missing cursor gives 0, which is no row of the screen, so the comparison fails instead of
  // reading an empty optional.
  int CursorRow() { return s_.Cursor() ? s_.Cursor()->first : 0; }
  // These are references into the running editor, so a call made after Keys sees what those keys
  // changed.
  const Profile& profile() { return s_.editor().profile; }
  const FilesState& files() { return s_.editor().files; }
  // the text of a 15-character file field
  std::string Field(int row) {
    // Cells takes both its first and its last column, so 27 to 41 reads exactly 15 characters.
    std::string t = s_.Cells(row, kFieldColumn, kFieldColumn + 14);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // Padding blanks are gone by now, so a short name compares equal to a plain literal and a
    // blank field gives an empty string.
    return t;
  }

  Session s_;
};

TEST_F(PrimaryOptionsTest, EmptyInputIsNewAndThenNeedsAnOutput) {
  StartScreen();
  EXPECT_EQ(CursorRow(), kInputRow);
  // RETURN on the empty field is itself an answer: it selects a new file, and the cursor moves on
  // to OUTPUT FILE.
  s_.Keys("<Enter>");
  EXPECT_EQ(s_.Cells(kInputRow, 27, 36), " NEW FILE ");
  EXPECT_EQ(s_.Cells(kInputRow, 37, 67), "    A new file will be created.");
  EXPECT_TRUE(files().Input().Has(FileSlot::NewFile));
  EXPECT_EQ(CursorRow(), kOutputRow);

  // An empty output cannot be accepted here, because a new input offers no name to take over.
  s_.Keys("<Enter>");
  EXPECT_EQ(Message(), "ERROR: Output File REQUIRED with NEW Input File.");
  EXPECT_EQ(CursorRow(), kOutputRow) << "the cursor stays in OUTPUT FILE";

  // naming the output lets EDIT start a new file in INPUT mode
  s_.Keys("memo.txt<Enter>");
  EXPECT_EQ(Field(kProfileRow), "$TXT$$$$.PRF") << "the default profile from the output";
  EXPECT_EQ(s_.Cells(kProfileRow, 43, 78), "Profile will be created if modified.");
  // EDIT creates memo.txt under its own name at once. The mode is Input, not the Text mode that an
  // existing file opens in.
  s_.Keys("<F9>");
  EXPECT_EQ(s_.editor().session.edit_mode, EditMode::Input) << s_.Screen();
  EXPECT_TRUE(s_.FileExists("memo.txt"));
  EXPECT_FALSE(s_.FileExists("$txt$$$$.prf")) << "nothing changed: no profile written";
}

TEST_F(PrimaryOptionsTest, ExistingInputIsWrittenThroughTmpAndReplacedAtEnd) {
  // The file must be on the disk before its name is typed, because RETURN in INPUT FILE looks it
  // up and shows its size.
  s_.WriteFile("letter.txt", kLetter);
  StartScreen();
  s_.Keys("letter.txt<Enter>");
  EXPECT_EQ(s_.Cells(kInputRow, 43, 68), "File Size =      24 Bytes ");
  EXPECT_EQ(Field(kOutputRow), "letter.txt") << "the output named after the input";
  EXPECT_EQ(CursorRow(), kOutputRow);
  // RETURN accepts the name already filled in. Input and output are then one file, which is what
  // sets InterimOutput.
  s_.Keys("<Enter>");
  EXPECT_TRUE(files().Output().Has(FileSlot::InterimOutput));
  s_.Keys("<F9>");
  ASSERT_EQ(s_.editor().session.edit_mode, EditMode::Text) << s_.Screen();
  EXPECT_TRUE(s_.FileExists("letter.tmp"));
  // Row returns a string counted from 0, so index 8 is screen column 9, where the text begins.
  EXPECT_EQ(s_.Row(2).substr(8, 9), "Dear Sir,") << s_.Screen();

  // X replaces the D of "Dear", so the text keeps its length and only one byte differs in the file
  // that END leaves behind.
  s_.Keys("<Down>X<F2>end<Enter>");
  EXPECT_FALSE(s_.FileExists("letter.tmp")) << s_.Screen();
  EXPECT_EQ(s_.ReadFile("letter.txt"), "Xear Sir,\r\nthank you.\r\n\x1A");
  // Re-Cycle brings the screen back with the file just written named
  EXPECT_EQ(s_.Cells(5, 32, 48), " Primary Options ") << s_.Screen();
  EXPECT_EQ(s_.editor().options.OptionsEntry, 2);
  // The name comes back with its drive and in capitals, unlike the lower-case name typed at first.
  EXPECT_EQ(Field(kInputRow), "C:LETTER.TXT");
  EXPECT_EQ(s_.Cells(kProfileRow, 43, 73), "Options set from prior session.");
}

TEST_F(PrimaryOptionsTest, TheInputWithADriveLetterIsStillTheSameFile) {
  s_.WriteFile("letter.txt", kLetter);
  StartScreen();
  // End empties the field that was filled in from the input, so nothing of the old name is left
  // around the one typed next.
  s_.Keys("letter.txt<Enter><End>c:letter.txt<Enter>");
  EXPECT_TRUE(files().Output().Has(FileSlot::InterimOutput));
  s_.Keys("<F9>");
  ASSERT_EQ(s_.editor().session.edit_mode, EditMode::Text) << s_.Screen();
  EXPECT_TRUE(s_.FileExists("letter.tmp"));
  // Creating the output directly would empty the input before its text had been read, so the bytes
  // must still be the original ones after EDIT has opened the file.
  EXPECT_EQ(s_.ReadFile("letter.txt"), kLetter) << "the input is not created over";
}

// another name of the input's own file is the input named again: no OVER
// WRITE question, the text goes through NAME.TMP, and END leaves every name
// leading to the new text
TEST(PrimaryOptionsSameFile, AnotherNameOfTheInputIsTheInputNamedAgain) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    const char* input;
    const char* output;
    bool symbolic;      // other.txt is a symbolic link to letter.txt, else a hard link
    bool linked_later;  // other.txt made only after the OUTPUT FILE field was checked
  };
  const Case cases[] = {
      {"a hard link as the output", "letter.txt", "other.txt", false, false},
      {"a symbolic link to the input as the output", "letter.txt", "other.txt", true, false},
      {"the input a symbolic link to the output", "other.txt", "letter.txt", true, false},
      {"a hard link made after the field was checked", "letter.txt", "other.txt", false, true},
  };
  for (const Case& c : cases) {
    Session s;
    s.WriteFile("letter.txt", kLetter);
    const fs::path letter = fs::path(s.dir()) / "letter.txt";
    const fs::path other = fs::path(s.dir()) / "other.txt";
    // The link target is given without a directory, and a symbolic link resolves that from its own
    // directory, so it finds letter.txt wherever the session directory lies. The hard link needs
    // both full paths.
    auto link = [&] {
      if (c.symbolic) {
        fs::create_symlink("letter.txt", other);
      } else {
        fs::create_hard_link(letter, other);
      }
    };
    if (!c.linked_later) link();
    s.Start({});
    s.Keys(std::string(c.input) + "<Enter><End>" + c.output + "<Enter>");
    // The link appears between the check of the field and EDIT. This case passes only if EDIT
    // compares the two files again and does not rely on what the field check found.
    if (c.linked_later) link();
    s.Keys("<F9>");
    ASSERT_EQ(s.editor().session.edit_mode, EditMode::Text) << c.what << "\n" << s.Screen();
    EXPECT_TRUE(s.editor().files.Output().Has(FileSlot::InterimOutput)) << c.what;
    EXPECT_EQ(s.ReadFile("letter.txt"), kLetter) << c.what << ": the input is not created over";
    // The interim file is letter.tmp in each of the four cases, also where other.txt was typed as
    // the input or as the output.
    EXPECT_TRUE(s.FileExists("letter.tmp")) << c.what;
    EXPECT_EQ(s.Row(2).substr(8, 9), "Dear Sir,") << c.what << "\n" << s.Screen();

    s.Keys("<Down>X<F2>end<Enter>");
    const std::string changed = "Xear Sir,\r\nthank you.\r\n\x1A";
    EXPECT_EQ(s.ReadFile("letter.txt"), changed) << c.what << "\n" << s.Screen();
    // A TMP file simply renamed over letter.txt would leave a hard-linked other.txt with the old
    // text, so both names are read back.
    EXPECT_EQ(s.ReadFile("other.txt"), changed) << c.what;
    // A symbolic link must remain a link and not be replaced by an ordinary file holding the new
    // text.
    EXPECT_EQ(fs::is_symlink(other), c.symbolic) << c.what;
    if (!c.symbolic) {
      // Two names must still share one file. Replacing either name with a new file would bring the
      // count down to 1.
      EXPECT_EQ(fs::hard_link_count(letter), 2U) << c.what;
    }
    EXPECT_FALSE(s.FileExists("letter.tmp")) << c.what;
  }
}

TEST_F(PrimaryOptionsTest, AnotherExistingOutputIsOverwrittenOnlyWhenTheUserSaysSo) {
  s_.WriteFile("letter.txt", kLetter);
  s_.WriteFile("other.txt", "keep\r\n");
  StartScreen();
  s_.Keys("letter.txt<Enter><End>other.txt<Enter><F9>");
  EXPECT_EQ(s_.RowTrimmed(25), "Output file already exists. Want to OVER WRITE?  {Y or N} \x10");
  // One key answers the question, without RETURN and in lower case. N also drops the output's
  // assignment, so EDIT cannot go on with that name.
  s_.Keys("n");
  EXPECT_EQ(s_.editor().session.edit_mode, EditMode::Options);
  EXPECT_FALSE(files().Output().Has(FileSlot::Assigned));
  EXPECT_EQ(s_.ReadFile("other.txt"), "keep\r\n");
}

TEST_F(PrimaryOptionsTest, NamingAnOutputSwitchesReadOnlyOff) {
  s_.WriteFile("letter.txt", kLetter);
  StartScreen();
  // Read Only on, from the Profile Options screen
  s_.Keys("<F4>");
  ASSERT_EQ(s_.Cells(5, 32, 48), " Profile Options ") << s_.Screen();
  // Read Only is the first field of the Profile Options screen, so Y needs no cursor movement
  // before it. F3 goes back to Primary Options.
  s_.Keys("Y<Enter><F3>");
  ASSERT_TRUE(profile().FileOption(file_option::kReadOnly));

  s_.Keys("letter.txt<Enter>");
  EXPECT_TRUE(profile().FileOption(file_option::kReadOnly))
      << "an existing input without an output is read only";
  // Only this RETURN accepts the output name already shown in the field. Reading only and having
  // an output exclude each other, so the option gives way and the user is told.
  s_.Keys("<Enter>");
  EXPECT_FALSE(profile().FileOption(file_option::kReadOnly));
  EXPECT_EQ(Message(), "CAUTION: Conflicting Options have been CHANGED.");
  s_.Keys("<F4>");
  EXPECT_EQ(s_.Cells(8, 22, 24), "NO ") << "the Profile Options screen follows";
}

TEST_F(PrimaryOptionsTest, AnExistingInputWithoutOutputNeedsReadOnly) {
  s_.WriteFile("letter.txt", kLetter);
  StartScreen();
  // Ctrl-End erases the output name filled in from the input, which leaves an existing input with
  // no output at all.
  s_.Keys("letter.txt<Enter><C-End>");
  EXPECT_FALSE(files().Output().Has(FileSlot::Assigned));
  // Reading the tones also clears them, so whatever is found after F9 was sounded by F9.
  s_.Tones();
  s_.Keys("<F9>");
  EXPECT_EQ(s_.editor().session.edit_mode, EditMode::Options);
  EXPECT_FALSE(s_.Tones().empty()) << "EDIT is refused";

  // With Read Only on, the same input opens without an output. Editing starts in Command mode and
  // no TMP file is made, as there is nothing to write.
  s_.Keys("<F4>Y<Enter><F3><F9>");
  EXPECT_EQ(s_.editor().session.edit_mode, EditMode::Command) << s_.Screen();
  EXPECT_FALSE(s_.FileExists("letter.tmp"));
}

TEST_F(PrimaryOptionsTest, InputNamesThatAreRefused) {
  struct Case {
    const char* typed;
    const char* message;
  };
  // Each row is refused for a reason of its own. The TMP name does exist on the disk, so its
  // refusal comes from the extension and not from a missing file.
  const Case cases[] = {
      {"*.txt", "ERROR: File name must be UNIQUE."},
      {"let?er.txt", "ERROR: File name must be UNIQUE."},
      {"letter.tmp", "ERROR: File extension TMP is NOT ALLOWED."},
      {"z:letter.txt", "ERROR: INVALID disk drive specified."},
      {"missing.txt", "ERROR: Requested file NOT found."},
      {".txt", "ERROR: INVALID file name specified."},
  };
  for (const Case& c : cases) {
    // A new session for each name keeps a message or field text of one case from satisfying the
    // next.
    Session s;
    s.WriteFile("letter.tmp", kLetter);
    s.Start({});
    s.Keys(std::string(c.typed) + "<Enter>");
    EXPECT_EQ(s.RowTrimmed(25), c.message) << c.typed;
    EXPECT_EQ(s.Cursor()->first, kInputRow) << c.typed << ": the cursor stays";
    // Only as many cells as were typed are compared, for example 5 for "*.txt". The longest name
    // here has 12 characters and fits the field of 15.
    EXPECT_EQ(
        s.Cells(kInputRow, kFieldColumn, kFieldColumn + 14).substr(0, std::string(c.typed).size()),
        c.typed)
        << "the field keeps the text typed";
    EXPECT_FALSE(s.editor().files.Input().Has(FileSlot::Assigned)) << c.typed;
  }
}

TEST_F(PrimaryOptionsTest, DefaultDiskZIsRefusedAndTheCurrentDriveShown) {
  s_.WriteFile("letter.txt", kLetter);
  StartScreen();
  EXPECT_EQ(s_.Cells(kDiskRow, kFieldColumn, kFieldColumn + 1), "C:");
  EXPECT_EQ(s_.Cells(14, kFieldColumn, kFieldColumn + 4), "C:*.*");
  // Four RETURNs lead from INPUT FILE through OUTPUT FILE, the profile and LIST FILES to the disk
  // field: rows 7, 9, 11, 14 and 16.
  s_.Keys("letter.txt<Enter><Enter><Enter><Enter>");
  ASSERT_EQ(CursorRow(), kDiskRow);
  s_.Keys("Z<Enter>");
  EXPECT_EQ(Message(), "ERROR: INVALID disk drive specified.");
  EXPECT_EQ(s_.Cells(kDiskRow, kFieldColumn, kFieldColumn + 1), "C:");
  // Unlike a refused input name, a refused drive does not hold the cursor. The field shows the
  // valid drive again and the cursor goes round to the first field.
  EXPECT_EQ(CursorRow(), kInputRow) << "the cursor moves on";
}

TEST_F(PrimaryOptionsTest, AnInvalidListSpecificationIsShown) {
  StartScreen();
  EXPECT_EQ(s_.Cells(14, 43, 62), "Press  F7  to list f");
  // UP from OUTPUT FILE is refused while INPUT FILE is new and OUTPUT empty;
  // reach LIST FILES through a named output
  s_.Keys("<Enter>memo.txt<Enter><Enter>");
  ASSERT_EQ(CursorRow(), 14);
  s_.Keys("<End>z:*.*<Enter>");
  EXPECT_EQ(Message(), "ERROR: INVALID disk drive specified.");
  EXPECT_EQ(s_.Cells(14, 43, 79), "Current list specification is INVALID");
  // The bad specification also clears the pattern, which is why F7 below answers that none is
  // defined and does not list by an earlier one.
  EXPECT_FALSE(files().search_pattern_set);
  EXPECT_EQ(CursorRow(), 14);
  s_.Keys("<F7>");
  EXPECT_EQ(Message(), "ERROR: File specification is NOT defined.");
}

TEST_F(PrimaryOptionsTest, TheInputsProfileIsReadAndAChangedOneWrittenAtEdit) {
  s_.WriteFile("letter.txt", kLetter);
  Profile image;
  // A value set by hand shows that the number on the screen was read from the file and did not
  // come from the defaults of the running session.
  image.SetByte(profile_offset::kVtScrollInc, 7);
  s_.WriteFile("$txt$$$$.prf",
               std::string(image.bytes.begin(), image.bytes.begin() + kProfileOptionsSize));
  StartScreen();
  s_.Keys("letter.txt<Enter>");
  EXPECT_EQ(Field(kProfileRow), "$TXT$$$$.PRF");
  EXPECT_EQ(s_.Cells(kProfileRow, 43, 72), "Options set from this profile.");
  EXPECT_EQ(profile().VtScrollInc(), 7);
  // Loading a profile is not a change by the user. Were the flag set here, EDIT would write the
  // profile back each time.
  EXPECT_FALSE(profile().OptionsModified);

  // HZ Scroll Inc changed on the Profile Options screen
  s_.Keys("<Enter><F4><Left><Down><Down><End>30<Enter><F3><F9>");
  ASSERT_EQ(s_.editor().session.edit_mode, EditMode::Text) << s_.Screen();
  const std::string written = s_.ReadFile("$txt$$$$.prf");
  // No macro is defined, so the file is written again as the options part alone.
  ASSERT_EQ(written.size(), kProfileOptionsSize);
  // The 7 came from the file and the 30 from the keys, so the write must merge both. The cast
  // keeps a byte above 127 from turning negative where char is signed.
  EXPECT_EQ(static_cast<uint8_t>(written[profile_offset::kVtScrollInc]), 7);
  EXPECT_EQ(static_cast<uint8_t>(written[profile_offset::kHzScrollInc]), 30);
}

TEST_F(PrimaryOptionsTest, EditInPlaceOpensTheInputAndCreatesNoOutput) {
  s_.WriteFile("letter.txt", kLetter);
  StartScreen();
  // The first RETURN passes Read Only, so Y lands on Edit In Place. The last one accepts the
  // input's own name as the output.
  s_.Keys("<F4><Enter>Y<Enter><F3>letter.txt<Enter><Enter>");
  ASSERT_TRUE(profile().FileOption(file_option::kEditInPlace)) << "kept with the input's own name";
  s_.Keys("<F9>");
  ASSERT_EQ(s_.editor().session.edit_mode, EditMode::Text) << s_.Screen();
  EXPECT_TRUE(files().Input().Has(FileSlot::KeptOpen));
  // The extension is three characters, passed with an explicit length. The block names a TMP file
  // although none is created on the disk, as the last check shows.
  EXPECT_EQ(std::string(files().Output().fcb.extension, 3), "TMP")
      << "a disk-full recovery never writes over the input's own name";
  EXPECT_FALSE(s_.FileExists("letter.tmp"));
}

// an old BAK is replaced only when END makes the new one: QUIT leaves it
TEST_F(PrimaryOptionsTest, BackupFileKeepsAnOldBakUntilEnd) {
  s_.WriteFile("letter.txt", kLetter);
  s_.WriteFile("letter.bak", "old\r\n");
  StartScreen();
  // Two RETURNs pass Read Only and Edit In Place, so Y lands on Backup File.
  s_.Keys("<F4><Enter><Enter>Y<Enter><F3>letter.txt<Enter><Enter>");
  ASSERT_TRUE(profile().FileOption(file_option::kBackupFile));
  s_.Keys("<F9>");
  ASSERT_EQ(s_.editor().session.edit_mode, EditMode::Text) << s_.Screen();
  // Starting to edit must not touch the old backup. It is checked here and again after QUIT, so a
  // failure tells which of the two steps lost it.
  EXPECT_EQ(s_.ReadFile("letter.bak"), "old\r\n");
  s_.Keys("<F2>quit<Enter>");
  EXPECT_EQ(s_.ReadFile("letter.bak"), "old\r\n");
  EXPECT_FALSE(s_.FileExists("letter.tmp"));
}

// a LETTER.TMP found when editing starts is kept, and the user told
TEST_F(PrimaryOptionsTest, AForeignTmpIsKeptWhenEditingStarts) {
  s_.WriteFile("letter.txt", kLetter);
  s_.WriteFile("letter.tmp", "the only copy\r\n");
  StartScreen();
  s_.Keys("<F3>letter.txt<Enter><Enter><F9>");
  ASSERT_EQ(s_.editor().session.edit_mode, EditMode::Text) << s_.Screen();
  EXPECT_EQ(s_.RowTrimmed(25), "Earlier file LETTER.TMP kept as LETTER.SAV.") << s_.Screen();
  EXPECT_EQ(s_.ReadFile("letter.sav"), "the only copy\r\n");
  s_.Keys("<F2>quit<Enter>");
  // QUIT removes the TMP file this session made, while the earlier one lives on under its SAV
  // name.
  EXPECT_FALSE(s_.FileExists("letter.tmp"));
  EXPECT_EQ(s_.ReadFile("letter.sav"), "the only copy\r\n");
}

TEST_F(PrimaryOptionsTest, ReCycleAfterACommandLineStartComesHere) {
  s_.WriteFile("letter.txt", kLetter);
  s_.Start({"letter.txt"});
  ASSERT_EQ(s_.editor().session.edit_mode, EditMode::Text) << s_.Screen();
  // Re-Cycle on from MENUS (Left Margin, then up to Re-Cycle)
  s_.Keys("<F1><F7><Up><Up><Up>Y<Enter><F10>");
  ASSERT_TRUE(profile().FileOption(file_option::kReCycle));
  // With Re-Cycle on, QUIT does not end the program but returns to the option screen, even though
  // that screen was never shown at the start.
  s_.Keys("<F2>quit<Enter>");
  ASSERT_EQ(s_.Cells(5, 32, 48), " Primary Options ") << s_.Screen();
  EXPECT_EQ(Field(kInputRow), "C:LETTER.TXT");
  EXPECT_EQ(s_.Cells(14, kFieldColumn, kFieldColumn + 4), "C:*.*");
  // The name shown after Re-Cycle still has to be accepted. RETURN assigns the input and copies
  // the name to OUTPUT FILE.
  s_.Keys("<Enter>");
  EXPECT_EQ(Field(kOutputRow), "C:LETTER.TXT");
  EXPECT_TRUE(files().Input().Has(FileSlot::Assigned));
  s_.Keys("<F10>");
  EXPECT_TRUE(s_.Finished());
}

// the names the next session derives from the input (its TMP, its BAK and
// the profile named after its extension) are spelled as the input is on the
// disk, though the INPUT FILE field shows the name in capitals
TEST_F(PrimaryOptionsTest, ReCycledSessionSpellsDerivedNamesAfterTheInput) {
  s_.SetEnv("SCRIVON_EOL", "crlf");
  s_.WriteFile("a.txt", kLetter);
  s_.Start({"a.txt"});
  ASSERT_EQ(s_.editor().session.edit_mode, EditMode::Text) << s_.Screen();
  // MENUS: Re-Cycle on
  s_.Keys("<F1><F7><Up><Up><Up>Y<Enter><F10>");
  ASSERT_TRUE(profile().FileOption(file_option::kReCycle)) << s_.Screen();
  s_.Keys("<F2>quit<Enter>");
  ASSERT_EQ(s_.Cells(5, 32, 48), " Primary Options ") << s_.Screen();
  ASSERT_EQ(Field(kInputRow), "C:A.TXT");
  // OPTION: Backup File on; then back and EDIT
  s_.Keys("<Enter><Enter><F4><Down><Down>Y<Enter><F3><F9>");
  ASSERT_TRUE(profile().FileOption(file_option::kBackupFile)) << s_.Screen();
  ASSERT_EQ(s_.editor().session.edit_mode, EditMode::Text) << s_.Screen();
  // Directory order is not specified, so the names are sorted before comparing. The whole list is
  // checked, so a stray file such as A.TMP fails the test too.
  auto names = [&] {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(s_.dir()))
      found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  // The profile is on the disk because switching options on modified it, and EDIT writes a
  // modified profile.
  EXPECT_EQ(names(), (std::vector<std::string>{"$txt$$$$.prf", "a.tmp", "a.txt"}));
  s_.Keys("<Down>X<F2>end<Enter>");
  // END turns the interim file into a.txt and keeps the former text as a.bak, so no a.tmp is left.
  EXPECT_EQ(names(), (std::vector<std::string>{"$txt$$$$.prf", "a.bak", "a.txt"}));
  EXPECT_EQ(s_.ReadFile("a.txt"), "Xear Sir,\r\nthank you.\r\n\x1A");
}

TEST_F(PrimaryOptionsTest, ScreenSwitchesTheDisplayAndDrawsTheScreenAgain) {
  // The second display has to be there before the program starts, as the SCREEN key is only
  // offered with two.
  s_.console().SetSecondAdapter(true);
  StartScreen();
  EXPECT_EQ(s_.Cells(25, 10, 15), "SCREEN") << s_.Screen();
  const DisplayKind before = s_.editor().screen.CurrentDisplay;
  s_.Keys("<F2>");
  EXPECT_NE(s_.editor().screen.CurrentDisplay, before);
  EXPECT_EQ(s_.Cells(5, 32, 48), " Primary Options ") << s_.Screen();
  EXPECT_EQ(s_.Cells(25, 10, 15), "SCREEN");
}

TEST_F(PrimaryOptionsTest, ReturnEndsTheProgram) {
  StartScreen();
  s_.Keys("<F10>");
  EXPECT_TRUE(s_.Finished());
  EXPECT_EQ(s_.Finish(), 0);
}

// the option keys each screen enables, before editing (from start-up) and
// during a session (reached with MENUS); SCREEN needs a second display
TEST(OptionKeys, EachScreenEnablesItsKeys) {
  using F = FunctionId;
  // Each screen is asked about all nine keys, so a key enabled by mistake fails as surely as one
  // that is missing.
  constexpr F kKeys[] = {F::Prime,  F::Option, F::Tabs,   F::Macros,      F::OptionFiles,
                         F::ResetP, F::Edit,   F::Return, F::OptionScreen};
  struct Case {
    bool session;
    const char* keys;  // from Primary Options, or from the text
    const char* title;
    std::vector<F> enabled;
  };
  // A screen leaves out its own key. Before editing, Prime leads back and Return is offered on
  // Primary Options alone; during a session Return takes the place of Prime. Edit appears nowhere
  // because no case names files on the screen, and OptionScreen nowhere because there is one
  // display.
  const Case cases[] = {
      {false,
       "",
       " Primary Options ",
       {F::Option, F::Tabs, F::Macros, F::OptionFiles, F::ResetP, F::Return}},
      {false,
       "<F4>",
       " Profile Options ",
       {F::Prime, F::Tabs, F::Macros, F::OptionFiles, F::ResetP}},
      {false,
       "<F5>",
       " Tabs & Mask Options ",
       {F::Prime, F::Option, F::Macros, F::OptionFiles, F::ResetP}},
      {false,
       "<F6>",
       " Data Macro Definitions ",
       {F::Prime, F::Option, F::Tabs, F::OptionFiles, F::ResetP}},
      {false, "<F7>", " Directory List of Files ", {F::Prime, F::Option, F::Tabs, F::Macros}},
      {true, "<F1><F7>", " Profile Options ", {F::Tabs, F::Macros, F::OptionFiles, F::Return}},
      {true,
       "<F1><F7><F5>",
       " Tabs & Mask Options ",
       {F::Option, F::Macros, F::OptionFiles, F::Return}},
      {true,
       "<F1><F7><F6>",
       " Data Macro Definitions ",
       {F::Option, F::Tabs, F::OptionFiles, F::Return}},
      {true, "<F1><F8>", " Directory List of Files ", {F::Option, F::Tabs, F::Macros, F::Return}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + (c.session ? " during a session" : " before editing"));
    Session s;
    s.WriteFile("a.txt", "one\r\n");
    if (c.session) {
      s.Start({"a.txt"});
      // The dir command gives the session a file pattern, without which the directory list is
      // refused. F10 then goes back to the text, where the keys of the case begin.
      s.Keys("<F2>dir *.txt<Enter><F10>");
    } else {
      s.Start({});
    }
    // Primary Options is already showing after a start without files, so its case has no keys to
    // send.
    if (*c.keys != '\0') s.Keys(c.keys);
    ASSERT_NE(s.Screen().find(c.title), std::string::npos) << c.keys << "\n" << s.Screen();
    for (F key : kKeys) {
      const bool expected = std::find(c.enabled.begin(), c.enabled.end(), key) != c.enabled.end();
      EXPECT_EQ(FunctionEnabled(s.editor(), key), expected) << "key " << static_cast<int>(key);
    }
  }
}

}  // namespace
}  // namespace scrivon::testing

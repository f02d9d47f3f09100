/*
 * Reads and writes profile files on host directories that act as drives B: and C:, and checks the
 * profile in memory against the bytes on disk. A test names the input, from which the name of the
 * profile is derived, and then calls ReadProfile or WriteProfile. An image has one of two sizes,
 * options alone or options with macros, and its size decides what a read does to the macros. Later
 * tests follow the search through the table drive's root directory and the messages shown when a
 * write fails.
 */
#include "files/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/file_test_fixture.h"
#include "files/table_root.h"
#include "state/profile.h"

namespace scrivon::testing {
namespace {

class ProfileFileTest : public FileTest {
 protected:
  explicit ProfileFileTest(bool keys_may_follow = false) : FileTest(keys_may_follow) {}

  Profile& profile() { return ed().profile; }
  ProfileSlot& profile_slot() { return ed().files.profile_slot; }

  // the profile slot names the input's default profile
  void NameProfileOf(std::string_view input) {
    Name(SlotId::Input, input);
    BuildDefaultProfileName(ed());
  }

  // a profile image: the defaults with VT Scroll Inc set to `marker`
  static std::string Image(uint8_t marker, uint16_t size, uint16_t macro_count = 0) {
    Profile p;
    p.SetByte(profile_offset::kVtScrollInc, marker);
    p.SetWord(profile_offset::kMacroCount, macro_count);
    if (macro_count != 0) {
      uint8_t* m = p.Macro(2);
      m[0] = data_macro::kDefined | data_macro::kPhrase;
      m[1] = 3;
      m[3] = 'a';
      m[4] = 'b';
      m[5] = 'c';
    }
    return std::string(p.bytes.begin(), p.bytes.begin() + size);
  }

  // Gives a test a macro that a later read must clear, replace or leave alone.
  void DefineMacro() {
    uint8_t* m = profile().Macro(0);
    m[0] = data_macro::kDefined | data_macro::kPhrase;
    m[1] = 1;
    m[3] = 'x';
    profile().SetWord(profile_offset::kMacroCount, 1);
  }

  bool NoMacroBytes() const {
    const Profile& p = ed_.profile;
    return std::all_of(p.bytes.begin() + profile_offset::kMacros, p.bytes.end(),
                       [](uint8_t b) { return b == 0; });
  }

  void EnterBWork() {
    std::filesystem::create_directory(BPath("work"));
    ASSERT_EQ(dos_.ChangeDirectory("B:\\WORK"), DosResult::Ok);
  }
  std::string CurrentDirectory(uint8_t drive) {
    char path[128];
    EXPECT_EQ(dos_.GetCurrentDirectory(drive, path, sizeof path), DosResult::Ok);
    return path;
  }
};

TEST_F(ProfileFileTest, DefaultNames) {
  struct Case {
    const char* input;
    const char* output;  // nullptr: the input exists
    const char* name;
    uint8_t drive;
  };
  // The extension goes between $ and $$$$ and the name is filled with blanks to 8 characters, so C
  // gives $C$$$$ and two blanks. Without an extension PRF is used. A new input has no file of its
  // own yet, so NEW.DOC takes extension and drive from the output B:SAVE.LST.
  const Case cases[] = {
      {"MEMO.TXT", nullptr, "$TXT$$$$PRF", 0},
      {"LETTER", nullptr, "$PRF$$$$PRF", 0},
      {"B:PROG.C", nullptr, "$C$$$$  PRF", 2},
      {"NEW.DOC", "B:SAVE.LST", "$LST$$$$PRF", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Name(SlotId::Input, c.input);
    if (c.output != nullptr) {
      Slot(SlotId::Input).Set(FileSlot::NewFile);
      Name(SlotId::Output, c.output);
    }
    BuildDefaultProfileName(ed());
    const DosName name = profile_slot().fcb.Name();
    EXPECT_EQ(std::string(name.begin(), name.end()), c.name);
    EXPECT_EQ(profile_slot().fcb.drive, c.drive);
    EXPECT_TRUE(profile_slot().Has(FileSlot::Assigned));
  }
}

TEST_F(ProfileFileTest, AnOptionsOnlyProfileClearsTheMacros) {
  WriteHostFile(CPath("$txt$$$$.prf"), Image(5, kProfileOptionsSize));
  NameProfileOf("memo.txt");
  // Both the macro and the modified mark are set beforehand, so that the read has something to
  // clear.
  DefineMacro();
  profile().OptionsModified = true;
  ASSERT_TRUE(ReadProfile(ed()));
  EXPECT_EQ(profile().VtScrollInc(), 5);
  EXPECT_EQ(profile().MacroCount(), 0);
  EXPECT_TRUE(NoMacroBytes());
  EXPECT_FALSE(profile().OptionsModified);
}

TEST_F(ProfileFileTest, AFullProfileBringsItsMacros) {
  WriteHostFile(CPath("$txt$$$$.prf"), Image(6, kProfileSize, 36));
  NameProfileOf("memo.txt");
  ASSERT_TRUE(ReadProfile(ed()));
  EXPECT_EQ(profile().VtScrollInc(), 6);
  EXPECT_EQ(profile().MacroLength(2), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(profile().MacroData(2)), 3), "abc");
}

TEST_F(ProfileFileTest, AMissingProfileLeavesTheOptions) {
  NameProfileOf("memo.txt");
  profile().SetByte(profile_offset::kVtScrollInc, 9);
  EXPECT_FALSE(ReadProfile(ed()));
  EXPECT_EQ(profile().VtScrollInc(), 9);
}

TEST_F(ProfileFileTest, LengthsFromTheFileStayInsideTheirAreas) {
  std::string image = Image(5, kProfileSize, 36);
  // The file claims a mask length of 0xFFFF, which is cut to 254, and a length of 0x03E7 = 999 for
  // macro 0, which is cut to the size of its data area.
  image[profile_offset::kMaskLength] = '\xff';
  image[profile_offset::kMaskLength + 1] = '\xff';
  image[profile_offset::kMacros + 1] = '\xe7';  // 999
  image[profile_offset::kMacros + 2] = '\x03';
  WriteHostFile(CPath("$txt$$$$.prf"), image);
  NameProfileOf("memo.txt");
  ASSERT_TRUE(ReadProfile(ed()));
  EXPECT_EQ(profile().MaskLength(), 254);
  EXPECT_EQ(profile().MacroLength(0), kDataMacroDataSize);
}

TEST_F(ProfileFileTest, WrittenWithoutMacros564BytesAndWithOne1753) {
  NameProfileOf("notes.txt");
  struct Case {
    bool macro;
    size_t size;
  };
  // The order matters: a macro once defined stays for the rest of the loop, so the case without
  // one has to come first.
  for (const Case& c : {Case{false, kProfileOptionsSize}, Case{true, kProfileSize}}) {
    SCOPED_TRACE(c.size);
    if (c.macro) DefineMacro();
    profile().OptionsModified = true;
    WriteProfile(ed());
    // spelled after the edited file
    const std::string written = ReadHostFile(CPath("$txt$$$$.prf"));
    ASSERT_EQ(written.size(), c.size);
    EXPECT_EQ(written, std::string(profile().bytes.begin(), profile().bytes.begin() + c.size));
  }
}

TEST_F(ProfileFileTest, WrittenOnlyWhenAssignedAndModified) {
  NameProfileOf("memo.txt");
  // Each half lacks one of the two conditions: first the slot is assigned but nothing was
  // modified, then the reverse.
  profile().OptionsModified = false;
  WriteProfile(ed());
  EXPECT_TRUE(std::filesystem::is_empty(dirs_.c));
  profile_slot().flags = 0;
  profile().OptionsModified = true;
  WriteProfile(ed());
  EXPECT_TRUE(std::filesystem::is_empty(dirs_.c));
}

TEST_F(ProfileFileTest, MacrosOnlyNeedAFullProfile) {
  WriteHostFile(CPath("short.prf"), Image(5, kProfileOptionsSize));
  WriteHostFile(CPath("full.prf"), Image(7, kProfileSize, 4));
  FileControlBlock fcb;
  DefineMacro();
  dos_.ParseFileName("SHORT.PRF", fcb);
  // A file with options alone has no macros to give, so the call fails, and the macro defined
  // above must survive. The file is closed on this path too.
  EXPECT_FALSE(ReadProfileMacros(ed(), fcb));
  EXPECT_EQ(profile().MacroCount(), 1) << "macros as they were";
  EXPECT_EQ(profile().MacroLength(0), 1);
  EXPECT_FALSE(dos_.IsOpen(fcb));

  dos_.ParseFileName("FULL.PRF", fcb);
  ASSERT_TRUE(ReadProfileMacros(ed(), fcb));
  // The count becomes 36 although the file says 4, and macro 0, defined before the call, is gone
  // because the file has none there.
  EXPECT_EQ(profile().MacroCount(), 36);
  EXPECT_EQ(profile().MacroFlags(0), 0);
  EXPECT_EQ(profile().MacroLength(2), 3);
  EXPECT_EQ(profile().VtScrollInc(), Profile().VtScrollInc()) << "options untouched";
  EXPECT_FALSE(dos_.IsOpen(fcb));
}

// ---------------------------------------------------------------------------
// the TableDrive's root

TEST_F(ProfileFileTest, FoundInTheTableDrivesRootButWrittenWhereFirstTried) {
  // Drive 2 is B:. The profile is not on C:, where the search begins, nor in B:\WORK, so only the
  // root of B: can supply it.
  ed().files.TableDrive = 2;
  EnterBWork();
  WriteHostFile(BPath("$TXT$$$$.PRF"), Image(5, kProfileOptionsSize));
  NameProfileOf("memo.txt");
  ASSERT_TRUE(ReadProfile(ed()));
  EXPECT_EQ(profile().VtScrollInc(), 5);
  EXPECT_EQ(CurrentDirectory(2), "work") << "the user's directory is back";
  EXPECT_EQ(profile_slot().fcb.drive, 0) << "the block's own drive is back";

  profile().SetByte(profile_offset::kVtScrollInc, 8);
  profile().OptionsModified = true;
  WriteProfile(ed());
  // the one file on C: (spelled like the file that was read)
  const auto written = std::filesystem::directory_iterator(dirs_.c);
  ASSERT_NE(written, std::filesystem::directory_iterator());
  EXPECT_EQ(ReadHostFile(written->path().string())[profile_offset::kVtScrollInc], 8);
  // The file in the root keeps its old value: the write went to the current directory of C:,
  // because the read had put drive 0 back.
  EXPECT_EQ(ReadHostFile(BPath("$TXT$$$$.PRF"))[profile_offset::kVtScrollInc], 5);
}

TEST_F(ProfileFileTest, FoundNowhereIsCreatedOnTheTableDrive) {
  ed().files.TableDrive = 2;
  EnterBWork();
  NameProfileOf("memo.txt");
  EXPECT_FALSE(ReadProfile(ed()));
  // After a search without result the slot stays on the table drive, which is what sends the later
  // write to B:\WORK.
  EXPECT_EQ(profile_slot().fcb.drive, 2);
  EXPECT_EQ(CurrentDirectory(2), "work");
  profile().OptionsModified = true;
  WriteProfile(ed());
  EXPECT_TRUE(HostFileExists(BPath("work/$txt$$$$.prf")));
}

TEST_F(ProfileFileTest, UnderDos1TheRootIsNotLookedIn) {
  ed().files.DosVersion = 0;
  ed().files.TableDrive = 2;
  EnterBWork();
  WriteHostFile(BPath("$TXT$$$$.PRF"), Image(5, kProfileOptionsSize));
  NameProfileOf("memo.txt");
  EXPECT_FALSE(ReadProfile(ed()));
  EXPECT_EQ(CurrentDirectory(2), "work");
  // but the TableDrive's current directory is
  WriteHostFile(BPath("work/$TXT$$$$.PRF"), Image(6, kProfileOptionsSize));
  // Named again so that the slot is back on drive 0 and the search starts afresh after the failed
  // read.
  NameProfileOf("memo.txt");
  ASSERT_TRUE(ReadProfile(ed()));
  EXPECT_EQ(profile().VtScrollInc(), 6);
}

TEST_F(ProfileFileTest, EnterAndLeaveRoot) {
  EnterBWork();
  FileControlBlock fcb;
  fcb.drive = 2;
  EnterRoot(ed(), fcb);
  EXPECT_EQ(CurrentDirectory(2), "");
  LeaveRoot(ed());
  EXPECT_EQ(CurrentDirectory(2), "work");
  // The first call used up the remembered directory, so a second one must change nothing.
  LeaveRoot(ed());
  EXPECT_EQ(CurrentDirectory(2), "work") << "only one remembered directory";
}

// ---------------------------------------------------------------------------
// write failures

class ProfileKeyWaitTest : public ProfileFileTest {
 protected:
  ProfileKeyWaitTest() : ProfileFileTest(true) {}
};

TEST_F(ProfileKeyWaitTest, FullDirectoryAndFullDiskAreToldAndWaitForAKey) {
  struct Case {
    FaultPlan plan;
    const char* message;
    size_t size_left;
  };
  // In the first case creating the file fails and there is nothing to measure, which size_left 0
  // stands for. In the second the disk takes 100 bytes, and that part of the file stays behind.
  const Case cases[] = {
      {FaultPlan().Fail(FaultOp::Create, FaultPlan::kAnyDrive, 1, ENOSPC),
       "ERROR: Directory full, profile not written. Press any key to continue.", 0},
      {FaultPlan().SpaceLeft(3, 100),
       "ERROR: Diskette full, profile not written. Press any key to continue.", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    NameProfileOf("memo.txt");
    // Set for each case, since an unmodified profile is not written and no message would come.
    profile().OptionsModified = true;
    dos_.SetFaultPlan(c.plan);
    AtKeyWait([&] { WriteProfile(ed()); }, [&] { EXPECT_EQ(Row(25), c.message); });
    EXPECT_EQ(Row(25).find("ERROR"), std::string::npos) << "the key cleared it";
    if (c.size_left != 0) {
      EXPECT_EQ(ReadHostFile(CPath("$txt$$$$.prf")).size(), c.size_left);
    }
    // Takes the planned failure away before the next case installs its own.
    dos_.SetFaultPlan(FaultPlan());
  }
}

}  // namespace
}  // namespace scrivon::testing

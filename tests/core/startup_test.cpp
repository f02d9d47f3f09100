/*
 * Starts the editor with different arguments, settings and files on disk, then checks the exit
 * status, standard output, first screen and the files left behind. Whatever start-up should find
 * has to be in place before Start. Runs that must fail go straight on to Finish and give status 1,
 * while runs that edit type END or QUIT first and give 0. Every case in a table gets a fresh
 * Session, so files made for one do not reach the next.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "harness/harness.h"
#include "state/profile.h"

namespace scrivon::testing {
namespace {

constexpr const char* kSignOn = "Scrivon Full-Screen Text Editor\r\nVersion 1.11\r\n";

// One failing start. after_sign_on records whether the failure comes before or after the sign-on
// text is printed, so moving a check within start-up can change it.
struct FatalCase {
  std::vector<std::string> arguments;
  std::string existing;  // a file made first
  const char* message;
  bool after_sign_on;
  std::map<std::string, std::string> env;
  // The default lets a row leave this out; empty means that no directory is made.
  std::string directory = "";  // a directory made first
};

TEST(StartUp, FatalMessagesEndTheRunAndStayReadable) {
  const FatalCase cases[] = {
      {{"*.txt"}, "", "File name must be UNIQUE. Edit Terminated.", false, {}},
      {{"a.txt", "b?.txt"}, "", "File name must be UNIQUE. Edit Terminated.", false, {}},
      {{"notes.tmp"}, "", "File extension TMP is NOT ALLOWED. Edit Terminated.", true, {}},
      {{"a.txt", "out.tmp"},
       "a.txt",
       "File extension TMP is NOT ALLOWED. Edit Terminated.",
       true,
       {}},
      {{"a.txt", "b.txt"}, "b.txt", "Output file already exists. Edit Terminated.", true, {}},
      {{"a.txt"},
       "",
       "Not enough free memory. Edit Terminated.",
       false,
       {{"SCRIVON_MEMORY_KB", "7"}}},
      // a directory where the new file would be created
      {{"new.txt"}, "", "Error accessing file. Edit Terminated.", true, {}, "new.txt"},
  };
  for (const FatalCase& c : cases) {
    Session s;
    for (const auto& [k, v] : c.env) s.SetEnv(k, v);
    if (!c.existing.empty()) s.WriteFile(c.existing, "x\n");
    if (!c.directory.empty()) std::filesystem::create_directory(s.dir() + "/" + c.directory);
    // Written for every case and after c.existing, so where that is also a.txt, "text\n" replaces
    // the "x\n".
    s.WriteFile("a.txt", "text\n");
    s.Start(c.arguments);
    EXPECT_EQ(s.Finish(), 1) << c.message;
    // The whole output is compared, so a stray line before or after the message fails too.
    const std::string expected = (c.after_sign_on ? std::string(kSignOn) : "") + c.message + "\r\n";
    EXPECT_EQ(s.StandardOutput(), expected);
  }
}

TEST(StartUp, EditSettingNamesTheTableDrive) {
  struct Case {
    const char* value;
    uint8_t table_drive;
    bool dos1;
  };
  // A T directly followed by a letter names the drive, counted from A as 1: TB gives 2 in either
  // case of letter. Other characters may come first, as in XATC, and a later pair wins, so "TB;TC"
  // gives 3. A colon or digit after the T gives 0, and a T at the very end leaves the earlier
  // drive standing.
  const Case cases[] = {
      {"TB", 2, false},   {"tb", 2, false},    {"T:B", 0, false},
      {"XATC", 3, false}, {"TB;TC", 3, false}, {"TBT", 2, false},
      {"T1", 0, false},   {"", 0, false},      {"TB", 0, true},  // no environment under DOS 1.x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("EDIT=") + c.value + (c.dos1 ? " under DOS 1" : ""));
    Session s;
    s.SetEnv("EDIT", c.value);
    if (c.dos1) s.SetEnv("SCRIVON_DOS", "1");
    s.WriteFile("a.txt", "text\n");
    s.Start({"a.txt"});
    EXPECT_EQ(s.editor().files.TableDrive, c.table_drive);
    EXPECT_EQ(s.editor().files.DosVersion == 0, c.dos1);
  }
}

TEST(StartUp, AHostPathWithALongNameIsEditedWhereItIs) {
  Session s;
  std::filesystem::create_directory(s.dir() + "/letters");
  s.WriteFile("letters/my long letter.txt", "dear mother\r\n\x1a");
  s.Start({"letters/my long letter.txt"});
  ASSERT_EQ(s.Cells(2, 9, 19), "dear mother") << s.Screen();
  // Ins makes X push the line to the right; without it X would replace the d. F2 then moves to the
  // command line, where END saves.
  s.Keys("<Down><Ins>X<F2>end<Enter>");
  EXPECT_EQ(s.Finish(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("letters/my long letter.txt"), "Xdear mother\r\n\x1a");
  // The name must be used as given, not folded to upper case like a DOS name.
  EXPECT_FALSE(s.FileExists("LETTERS/MY LONG LETTER.TXT"));
}

TEST(StartUp, AnUnchangedOptionSetDoesNotWriteTheProfile) {
  namespace fs = std::filesystem;
  const auto image = DefaultProfileImage();
  struct Case {
    const char* what;
    bool profile_exists;
  };
  for (const Case c : {Case{"no profile", false}, Case{"a 564-byte profile", true}}) {
    SCOPED_TRACE(c.what);
    Session s;
    s.WriteFile("memo.txt", "text\r\n\x1a");
    const std::string profile = s.dir() + "/$TXT$$$$.PRF";
    // A day in the past, so that any write during the run shows as a changed time even where file
    // times are coarse.
    const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
    if (c.profile_exists) {
      WriteHostFile(profile, std::string(image.begin(), image.begin() + kProfileOptionsSize));
      // Has to follow the write, which sets the time to now.
      fs::last_write_time(profile, old_time);
    }
    s.Start({"memo.txt"});
    s.Keys("<F2>quit<Enter>");
    EXPECT_EQ(s.Finish(), 0) << s.Screen();
    size_t profiles = 0;
    for (const auto& entry : fs::directory_iterator(s.dir())) {
      // Either case of the extension counts, so a profile created under a lower-case name is
      // noticed as well.
      if (entry.path().extension() == ".PRF" || entry.path().extension() == ".prf") ++profiles;
    }
    EXPECT_EQ(profiles, c.profile_exists ? 1u : 0u);
    if (c.profile_exists) {
      EXPECT_EQ(fs::last_write_time(profile), old_time);
      EXPECT_EQ(fs::file_size(profile), kProfileOptionsSize);
    }
  }
}

TEST(StartUp, NoNamesShowsTheTitleScreenWithoutSignOn) {
  Session s;
  s.Start({"/R"});
  // An option alone counts as no file name, and neither the sign-on nor an error may be printed.
  EXPECT_EQ(s.StandardOutput(), "");
}

TEST(StartUp, ANewFileIsCreatedEmptyAndOpensInInputMode) {
  Session s;
  s.Start({"new.txt"});
  EXPECT_EQ(s.StandardOutput(), kSignOn);
  // The file is already on disk here, before anything is typed or saved.
  EXPECT_TRUE(s.FileExists("new.txt"));
  EXPECT_NE(s.RowTrimmed(25).find("New File. Editor has entered INPUT mode."), std::string::npos)
      << s.Screen();
}

TEST(StartUp, AnExistingFileIsReadAndShown) {
  Session s;
  s.WriteFile("Notes.txt", "first line\r\nsecond line\r\n\x1a");
  s.Start({"Notes.txt"});
  // Just the first three bytes of the start bar are compared, so its wording is not fixed here.
  EXPECT_EQ(s.Cells(1, 9, 80).substr(0, 3), "\xC6\xCD\xCD");
  EXPECT_EQ(s.Cells(2, 9, 18), "first line");
  EXPECT_EQ(s.Cells(3, 9, 19), "second line");
  EXPECT_NE(s.RowTrimmed(25).find("Complete file has been read into buffer."), std::string::npos)
      << s.Screen();
}

}  // namespace
}  // namespace scrivon::testing

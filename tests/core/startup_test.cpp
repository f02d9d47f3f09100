#include <gtest/gtest.h>

#include "harness/harness.h"

namespace scrivon::testing {
namespace {

constexpr const char* kSignOn = "Scrivon Full-Screen Text Editor\r\nVersion 1.11\r\n";

struct FatalCase {
  std::vector<std::string> arguments;
  std::string existing;        // a file made first
  const char* message;
  bool after_sign_on;
  std::map<std::string, std::string> env;
};

TEST(StartUp, FatalMessagesEndTheRunAndStayReadable) {
  const FatalCase cases[] = {
      {{"*.txt"}, "", "File name must be UNIQUE. Edit Terminated.", false, {}},
      {{"a.txt", "b?.txt"}, "", "File name must be UNIQUE. Edit Terminated.", false, {}},
      {{"notes.tmp"}, "", "File extension TMP is NOT ALLOWED. Edit Terminated.", true, {}},
      {{"a.txt", "out.tmp"}, "a.txt", "File extension TMP is NOT ALLOWED. Edit Terminated.", true, {}},
      {{"a.txt", "b.txt"}, "b.txt", "Output file already exists. Edit Terminated.", true, {}},
      {{"a.txt"}, "", "Not enough free memory. Edit Terminated.", false, {{"SCRIVON_MEMORY_KB", "7"}}},
  };
  for (const FatalCase& c : cases) {
    Session s;
    for (const auto& [k, v] : c.env) s.SetEnv(k, v);
    if (!c.existing.empty()) s.WriteFile(c.existing, "x\n");
    s.WriteFile("a.txt", "text\n");
    s.Start(c.arguments);
    EXPECT_EQ(s.Finish(), 1) << c.message;
    const std::string expected = (c.after_sign_on ? std::string(kSignOn) : "") + c.message + "\r\n";
    EXPECT_EQ(s.StandardOutput(), expected);
  }
}

TEST(StartUp, NoNamesShowsTheTitleScreenWithoutSignOn) {
  Session s;
  s.Start({"/R"});
  EXPECT_EQ(s.StandardOutput(), "");
}

TEST(StartUp, ANewFileIsCreatedEmptyAndOpensInInputMode) {
  Session s;
  s.Start({"new.txt"});
  EXPECT_EQ(s.StandardOutput(), kSignOn);
  EXPECT_TRUE(s.FileExists("new.txt"));
  EXPECT_NE(s.RowTrimmed(25).find("New File. Editor has entered INPUT mode."), std::string::npos)
      << s.Screen();
}

TEST(StartUp, AnExistingFileIsReadAndShown) {
  Session s;
  s.WriteFile("Notes.txt", "first line\r\nsecond line\r\n\x1a");
  s.Start({"Notes.txt"});
  EXPECT_EQ(s.Cells(1, 9, 80).substr(0, 3), "\xC6\xCD\xCD");
  EXPECT_EQ(s.Cells(2, 9, 18), "first line");
  EXPECT_EQ(s.Cells(3, 9, 19), "second line");
  EXPECT_NE(s.RowTrimmed(25).find("Complete file has been read into buffer."), std::string::npos)
      << s.Screen();
}

}  // namespace
}  // namespace scrivon::testing

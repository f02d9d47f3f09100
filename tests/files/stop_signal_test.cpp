// A stop signal (SIGTERM, SIGHUP, SIGINT) that arrives while a long command
// is under way: the command stops at a line with the files as they were, and
// the run leaves by the hang-up save. The signal comes after a count of the
// looks the transfers take between lines, so it falls inside the work.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "core/program.h"
#include "harness/harness.h"

namespace scrivon::testing {
namespace {

// "line 00001 ..." lines of 40 characters, CR LF
std::string Lines(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    std::string line = "line " + std::to_string(100000 + i).substr(1) + " ";
    while (line.size() < 40) line.push_back(static_cast<char>('a' + line.size() % 26));
    out += line + "\r\n";
  }
  return out;
}

TEST(StopSignal, ALongCommandStopsWithTheFilesAsTheyWereAndTheEditIsSaved) {
  // 20,000 lines: END reads and writes about fourteen segments
  const std::string text = Lines(20000);
  std::string edited = text;
  edited[0] = 'X';
  struct Case {
    const char* name;
    std::string before;   // keys before the signal is on its way
    std::string command;  // typed on the command line
    int checks;           // looks at the signal before it comes
    int signal;
  };
  const Case cases[] = {
      {"END in its fifth segment", "", "end", 15000, SIGTERM},
      {"GET after a PUT made room", "put 1400<Enter>", "get", 200, SIGHUP},
      {"PUT", "", "put 1000", 200, SIGINT},
      {"PRINT", "", "print<Enter>", 300, SIGTERM},  // and ready forms
      {"MERGE", "put 1400<Enter>", "merge part.txt", 5, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.SetEnv("SCRIVON_EOL", "crlf");
    s.WriteFile("big.txt", text + "\x1a");
    s.WriteFile("part.txt", Lines(1000));
    s.Start({"big.txt"});
    s.Keys("<Down>X<F2>" + c.before);
    s.console().HangUpAfterChecks(c.signal, c.checks);
    s.Keys(c.command + "<Enter>");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    EXPECT_EQ(s.Finish(), kExitSignalled + c.signal);
    // the file's name holds the old text, whole; the edit is in the SAV file
    EXPECT_EQ(s.ReadFile("big.txt"), text + "\x1a");
    EXPECT_EQ(s.ReadFile("big.sav"), edited + "\x1a");
    // the part of the text a cut-short END or PUT had written is in the SAV
    // file too: no interim file is left for the next start to find
    EXPECT_FALSE(s.FileExists("big.tmp"));
  }
}

}  // namespace
}  // namespace scrivon::testing

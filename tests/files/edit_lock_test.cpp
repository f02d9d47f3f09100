// One edit session a file: a second session on a file that another one is
// editing (a real second process, under the file's name or another name of
// it) only reads it, says so, and makes nothing; the first one's END then
// saves its edit. The lock lasts the whole session (between segments too)
// and goes with it (Re-Cycle to another file); a file system without locks
// changes nothing; an empty TMP a killed start left is removed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "core/program.h"
#include "harness/harness.h"
#include "harness/real_binary.h"
#include "platform/fault_plan.h"

namespace scrivon::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

const std::string kOld = "one\r\ntwo\r\n";
const std::string kNew = "Xne\r\ntwo\r\n\x1a";
const std::string kEdited = "File is being EDITED in another session. Read Only option is on.";
const std::string kOutputEdited =
    "Output file is being EDITED in another session. Read Only option is on.";

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// another session, as far as its lock goes: a process of its own that holds
// the exclusive lock on a file until it is let go
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2];
    int stop[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(stop, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // nothing of the test's own files stays open in it
      for (int fd = 3; fd < 1024; ++fd) {
        if (fd != ready[1] && fd != stop[0]) close(fd);
      }
      const int fd = open(path.c_str(), O_RDONLY);
      const char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      char c = 0;
      while (read(stop[0], &c, 1) < 0 && errno == EINTR) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(stop[0]);
    stop_ = stop[1];
    char ok = 0;
    held_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
  }
  ~LockHolder() {
    if (stop_ >= 0) close(stop_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
  bool held_ = false;
};

// a session on notes.txt, SCRIVON_EOL=crlf
void StartOn(Session& s, std::vector<std::string> arguments = {"notes.txt"}) {
  s.SetEnv("SCRIVON_EOL", "crlf");
  s.Start(std::move(arguments));
}

// the real binary as a second session on `name` in `dir`: it reads the file
// only and says why (the keys run out at the notice), refuses END, and QUIT
// leaves every file as it was
void SecondProcessOnlyReads(const std::string& dir, const std::string& name) {
  const std::set<std::string> before = Names(dir);
  const BinaryRun told = RunBinary(dir, {name}, "");
  if (!told.ran) GTEST_SKIP() << told.skipped;
  EXPECT_EQ(told.status, kExitKeysRanOut) << told.output;
  EXPECT_NE(told.row25.find(kEdited), std::string::npos) << told.row25;
  const BinaryRun refused = RunBinary(dir, {name}, "end\r");
  EXPECT_NE(refused.row25.find("File is READ-ONLY. Use QUIT command to terminate."),
            std::string::npos)
      << refused.row25;
  EXPECT_EQ(RunBinary(dir, {name}, "quit\r").status, 0);
  EXPECT_EQ(Names(dir), before);
  EXPECT_EQ(told.output.find("kept as"), std::string::npos) << told.output;
}

TEST(EditLock, ASecondProcessOnlyReadsTheFileAndTheFirstSavesItsEdit) {
  struct Case {
    const char* what;
    const char* name;  // how the second session names the file
  };
  for (const Case& c : {Case{"the same name", "notes.txt"}, Case{"a symbolic link", "link.txt"},
                        Case{"a hard link", "other.txt"}}) {
    SCOPED_TRACE(c.what);
    Session s;
    s.WriteFile("notes.txt", kOld);
    const std::string file = s.dir() + "/notes.txt";
    if (c.name == "link.txt"sv) {
      ASSERT_EQ(symlink("notes.txt", (s.dir() + "/link.txt").c_str()), 0);
    }
    if (c.name == "other.txt"sv) {
      ASSERT_EQ(link(file.c_str(), (s.dir() + "/other.txt").c_str()), 0);
    }
    StartOn(s);
    ASSERT_EQ(s.editor().session.edit_mode, EditMode::Text) << s.Screen();
    ASSERT_TRUE(s.FileExists("notes.tmp"));
    SecondProcessOnlyReads(s.dir(), c.name);
    EXPECT_EQ(s.ReadFile("notes.tmp"), "") << "the first session's TMP is as it made it";
    s.Keys("<Down>X<F2>end<Enter>");
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_EQ(s.ReadFile("notes.txt"), kNew);
    EXPECT_EQ(s.ReadFile(c.name), kNew);
    EXPECT_FALSE(s.FileExists("notes.tmp"));
    EXPECT_FALSE(s.FileExists("notes.sav"));
  }
}

// another session that holds the lock and has made no TMP yet, or has one
// with text in it: this session judges no TMP, makes none, removes nothing
TEST(EditLock, ASessionStartedBesideAnotherTouchesNoneOfItsFiles) {
  struct Case {
    const char* what;
    const char* tmp;  // nullptr: none yet
  };
  for (const Case& c : {Case{"before its TMP", nullptr}, Case{"with its TMP", "their text\r\n"},
                        Case{"with its TMP still empty", ""}}) {
    SCOPED_TRACE(c.what);
    Session s;
    s.WriteFile("notes.txt", kOld);
    if (c.tmp != nullptr) s.WriteFile("notes.tmp", c.tmp);
    const LockHolder other(s.dir() + "/notes.txt");
    ASSERT_TRUE(other.held());
    const std::set<std::string> before = Names(s.dir());
    StartOn(s);
    EXPECT_EQ(s.RowTrimmed(25), kEdited) << s.Screen();
    EXPECT_EQ(s.editor().session.edit_mode, EditMode::Command);
    EXPECT_EQ(Names(s.dir()), before);
    EXPECT_EQ(s.StandardOutput().find("kept as"), std::string::npos) << s.StandardOutput();
    // the text is there to read, and changes are refused
    EXPECT_EQ(s.Shown(2), "one");
    s.Keys("<F2>");
    EXPECT_EQ(s.RowTrimmed(25), "ERROR: Input file is READ ONLY, cannot modify.") << s.Screen();
    s.Keys("quit<Enter>");
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_EQ(Names(s.dir()), before);
    EXPECT_EQ(s.ReadFile("notes.txt"), kOld);
    if (c.tmp != nullptr) {
      EXPECT_EQ(s.ReadFile("notes.tmp"), c.tmp);
    }
  }
}

// a new file is locked through the output its session creates
TEST(EditLock, ANewFilesSessionLocksItsOutput) {
  Session s;
  StartOn(s, {"memo.txt"});
  ASSERT_EQ(s.editor().session.edit_mode, EditMode::Input) << s.Screen();
  SecondProcessOnlyReads(s.dir(), "memo.txt");
  s.Keys("abc<Enter><Enter>end<Enter>");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.ReadFile("memo.txt"), "abc\r\n\x1a");
  EXPECT_EQ(Names(s.dir()), std::set<std::string>{"memo.txt"});
}

// the input is closed between segments and taken up again through the
// descriptor that holds the lock
TEST(EditLock, TheLockHoldsBetweenSegments) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + " of a long file\r\n";
  std::string edited = text;
  edited[0] = 'X';
  Session s;
  s.WriteFile("notes.txt", text);
  StartOn(s);
  ASSERT_EQ(s.RowTrimmed(25), "File size exceeds buffer. First segment read.") << s.Screen();
  SecondProcessOnlyReads(s.dir(), "notes.txt");
  s.Keys("<Down>X<F2>next<Enter>");
  ASSERT_EQ(s.RowTrimmed(25), "Part of file has been read. More data remains.") << s.Screen();
  SecondProcessOnlyReads(s.dir(), "notes.txt");
  s.Keys("end<Enter>");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_TRUE(s.ReadFile("notes.txt") == edited + "\x1a") << "the saved text is not the edit";
}

// after Re-Cycle the first file is free again, and the next one is locked
TEST(EditLock, ReCycleLetsTheFileGoAndLocksTheNext) {
  Session s;
  s.WriteFile("notes.txt", kOld);
  s.WriteFile("other.txt", kOld);
  StartOn(s);
  ASSERT_EQ(s.editor().session.edit_mode, EditMode::Text) << s.Screen();
  // MENUS: Re-Cycle on; END; then the next file from the Primary Options
  s.Keys("<F1><F7><Up><Up><Up>Y<Enter><F10>");
  ASSERT_TRUE(s.editor().profile.FileOption(file_option::kReCycle)) << s.Screen();
  s.Keys("<Down>X<F2>end<Enter>");
  ASSERT_EQ(s.Cells(5, 32, 48), " Primary Options ") << s.Screen();
  s.Keys("<End>other.txt<Enter><Enter><F9>");
  ASSERT_EQ(s.editor().session.edit_mode, EditMode::Text) << s.Screen();
  SecondProcessOnlyReads(s.dir(), "other.txt");
  // (redirected keys start on the command line) F2, Down, Y, F2, END
  const BinaryRun free = RunBinary(s.dir(), {"notes.txt"},
                                   "\x00\x3c\x00\x50Y\x00\x3c"
                                   "end\r"s);
  EXPECT_EQ(free.status, 0) << free.row25;
  EXPECT_EQ(s.ReadFile("notes.txt"), "Yne\r\ntwo\r\n\x1a");
  s.Keys("<F2>quit<Enter><F10>");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(Names(s.dir()), (std::set<std::string>{"$txt$$$$.prf", "notes.txt", "other.txt"}));
}

// an existing file named as the output on the Primary Options screen that
// another session edits is never overwritten
TEST(EditLock, AnOutputAnotherSessionEditsIsNotOverwritten) {
  struct Case {
    const char* what;
    const char* keys;  // from the INPUT FILE field to the session
  };
  for (const Case& c : {Case{"an existing input", "notes.txt<Enter><End>out.txt<Enter><F9>"},
                        Case{"a new input", "<Enter>out.txt<Enter>Y<F9>"}}) {
    SCOPED_TRACE(c.what);
    Session s;
    s.SetEnv("SCRIVON_EOL", "crlf");
    s.WriteFile("notes.txt", kOld);
    s.WriteFile("out.txt", "theirs\r\n");
    const LockHolder other(s.dir() + "/out.txt");
    ASSERT_TRUE(other.held());
    s.Start({});
    ASSERT_EQ(s.Cells(5, 32, 48), " Primary Options ") << s.Screen();
    s.Keys(c.keys);
    ASSERT_EQ(s.RowTrimmed(25), kOutputEdited) << s.Screen();
    EXPECT_TRUE(s.editor().profile.ReadOnly());
    s.Keys("end<Enter>");
    EXPECT_EQ(s.RowTrimmed(25), "ERROR: File is READ-ONLY. Use QUIT command to terminate.");
    s.Keys("quit<Enter><F10>");
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_EQ(s.ReadFile("out.txt"), "theirs\r\n");
    EXPECT_EQ(s.ReadFile("notes.txt"), kOld);
    EXPECT_EQ(Names(s.dir()), (std::set<std::string>{"notes.txt", "out.txt"}));
  }
}

// where the file system has no locks the session is what it always was
TEST(EditLock, AFileSystemWithoutLocksEditsAsBefore) {
  for (const int error : {ENOLCK, EOPNOTSUPP}) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(std::to_string(error) + (existing ? " existing" : " new"));
      Session s;
      if (existing) s.WriteFile("notes.txt", kOld);
      s.Faults(FaultPlan().Fail(FaultOp::Lock, FaultPlan::kAnyDrive, 1, error, 100));
      StartOn(s);
      ASSERT_FALSE(s.editor().profile.ReadOnly()) << s.Screen();
      if (existing) {
        EXPECT_EQ(s.RowTrimmed(25), "Complete file has been read into buffer.") << s.Screen();
        s.Keys("<Down>X<F2>end<Enter>");
      } else {
        s.Keys("abc<Enter><Enter>end<Enter>");
      }
      EXPECT_EQ(s.Finish(), 0);
      EXPECT_EQ(s.ReadFile("notes.txt"), existing ? kNew : "abc\r\n\x1a"s);
      EXPECT_EQ(Names(s.dir()), std::set<std::string>{"notes.txt"});
    }
  }
}

// a start killed before it wrote anything leaves its empty TMP; the next
// start removes it without a word (no empty SAV file is made of it)
TEST(EditLock, AKilledStartsEmptyTmpIsRemovedAtTheNextStart) {
  const std::string binary = ScrivonBinary();
  if (binary.empty()) GTEST_SKIP() << "no scrivon binary";
  Session s;
  s.WriteFile("notes.txt", kOld);
  const std::string tmp = s.dir() + "/notes.tmp";
  const std::string dir = s.dir();
  const char* argv[] = {binary.c_str(), "notes.txt", "/R", nullptr};
  const char* env[] = {"TERM=dumb", "SCRIVON_BELL=off", nullptr};
  int keys[2];
  ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // keys that never come: the session waits for them until it is killed
    dup2(keys[0], STDIN_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(env));
    _exit(127);
  }
  close(keys[0]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(tmp) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(keys[1]);
  ASSERT_TRUE(fs::exists(tmp)) << "the run made no TMP";
  ASSERT_EQ(fs::file_size(tmp), 0u);
  StartOn(s);
  ASSERT_EQ(s.editor().session.edit_mode, EditMode::Text) << s.Screen();
  EXPECT_EQ(s.StandardOutput().find("kept as"), std::string::npos) << s.StandardOutput();
  EXPECT_EQ(Names(s.dir()), (std::set<std::string>{"notes.tmp", "notes.txt"}));
  s.Keys("<F2>quit<Enter>");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(Names(s.dir()), std::set<std::string>{"notes.txt"});
}

}  // namespace
}  // namespace scrivon::testing

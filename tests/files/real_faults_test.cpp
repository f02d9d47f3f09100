// The device-error and disk-full dialogs against real faults of the host:
// a directory that refuses writing, a file system that fills up, a drive
// directory that goes away between segments. Faults that need root (mounts)
// are skipped with the reason when they cannot be made.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "files/fault_text.h"
#include "harness/harness.h"
#include "harness/real_binary.h"
#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

bool Shell(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// a mount made for one test and taken away at its end
class Mount {
 public:
  explicit Mount(std::string path) : path_(std::move(path)) {}
  ~Mount() {
    if (mounted_) Shell("umount -l '" + path_ + "'");
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  // empty when it worked, else why not
  std::string Make(const std::string& command) {
    if (geteuid() != 0) return "not root: no mounts can be made";
    if (!Shell(command)) return "the mount was refused: " + command;
    mounted_ = true;
    return "";
  }
  void Unmounted() { mounted_ = false; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(RealFaults, AReadOnlyMountIsWriteProtectedAndARetryAfterItIsWritableSaves) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "crlf");
  TempDir base;
  const std::string b = base.Path("b");
  std::filesystem::create_directory(b);
  s.SetEnv("SCRIVON_DRIVES", "B=" + b + ";C=" + s.dir());
  s.WriteFile("notes.txt", "one\r\ntwo\r\n");
  s.Start({"notes.txt", "B:out.txt"});
  Mount mount(b);
  const std::string why = mount.Make("mount --bind '" + b + "' '" + b +
                                     "' && mount -o remount,ro,bind '" + b + "' '" + b + "'");
  if (!why.empty()) GTEST_SKIP() << why;
  s.Keys("<Down>X<F2>end<Enter>");
  EXPECT_EQ(s.Row(24).substr(0, 38), "I/O ERROR Writing File: B:OUT.TXT     ") << s.Screen();
  EXPECT_EQ(s.Row(24).substr(39, 37), "  Area: 3  Type: Write Protected     ");
  s.Keys("r");  // still read-only: the box again
  EXPECT_EQ(s.Row(24).substr(0, 9), "I/O ERROR");
  ASSERT_TRUE(Shell("mount -o remount,rw,bind '" + b + "' '" + b + "'"));
  s.Keys("r");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(ReadHostFile(b + "/out.txt"), "Xne\r\ntwo\r\n\x1a");
}

// the real binary, as a user that is not root (root may write anywhere),
// over a directory without write permission
TEST(RealFaults, ADirectoryWithoutWritePermissionIsWriteProtected) {
  const std::string binary = ScrivonBinary();
  if (binary.empty()) GTEST_SKIP() << "no scrivon binary";
  TempDir base;
  const std::string c = base.Path("c");
  const std::string b = base.Path("b");
  std::filesystem::create_directory(c);
  std::filesystem::create_directory(b);
  WriteHostFile(c + "/notes.txt", "one\r\n");
  chmod(base.path().c_str(), 0755);
  chmod(c.c_str(), 0777);
  chmod(b.c_str(), 0555);
  std::string as_user;
  if (geteuid() == 0) {
    if (!Shell("command -v setpriv >/dev/null")) GTEST_SKIP() << "root, and no setpriv to drop it";
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    // the binary must be reachable by that user
    if (!Shell(as_user + "test -x '" + binary + "'")) {
      GTEST_SKIP() << "the binary is not reachable by an unprivileged user: " << binary;
    }
  }
  const std::string dump = c + "/screen.txt";
  const std::string command = "cd '" + c + "' && " + as_user + "env -i TERM=dumb SCRIVON_BELL=off" +
                              " SCRIVON_DRIVES='B=" + b + ";C=" + c + "' SCRIVON_SCREEN_DUMP='" +
                              dump + "' '" + binary + "' notes.txt B:out.txt /R </dev/null >'" + c +
                              "/out.log' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // the box waits for a reply that never comes: the keys run out there
  EXPECT_EQ(WEXITSTATUS(status), 3);
  std::istringstream screen(ReadHostFile(dump));
  std::string row;
  for (int i = 0; i < 24 && std::getline(screen, row); ++i) {
  }
  EXPECT_NE(row.find("I/O ERROR Writing File: B:OUT.TXT"), std::string::npos) << row;
  EXPECT_NE(row.find("Area: 2  Type: Write Protected"), std::string::npos) << row;
  EXPECT_FALSE(HostFileExists(b + "/out.txt"));
}

// the real binary as a user that is not root, in `dir` (C:) on notes.txt,
// with `keys` as redirected key bytes
BinaryRun RunAsUser(const std::string& dir, const std::string& keys) {
  std::string as_user;
  if (geteuid() == 0) {
    BinaryRun run;
    if (!Shell("command -v setpriv >/dev/null")) {
      run.skipped = "root, and no setpriv to drop it";
      return run;
    }
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const std::string binary = ScrivonBinary();
    if (!binary.empty() && !Shell(as_user + "test -x '" + binary + "'")) {
      run.skipped = "the binary is not reachable by an unprivileged user: " + binary;
      return run;
    }
  }
  return RunBinary(dir, {"notes.txt"}, keys, as_user);
}

std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename());
  }
  return names;
}

// a file the user may not write is a read-only file: told before any key,
// typing and END refused, nothing created, nothing replaced
TEST(RealFaults, AFileTheUserMayNotWriteIsEditedReadOnly) {
  TempDir base;
  const std::string c = base.Path("c");
  std::filesystem::create_directory(c);
  chmod(base.path().c_str(), 0755);
  chmod(c.c_str(), 0777);
  WriteHostFile(c + "/notes.txt", "one\r\n");
  chmod((c + "/notes.txt").c_str(), 0444);
  const BinaryRun first = RunAsUser(c, "");
  if (!first.ran) GTEST_SKIP() << first.skipped;
  EXPECT_EQ(first.status, 3);
  EXPECT_NE(first.row25.find("File is WRITE PROTECTED. Read Only option is on."), std::string::npos)
      << first.row25;
  // (redirected keys start on the command line) F2, Down, X, F2, END
  const BinaryRun second = RunAsUser(c,
                                     "\x00\x3c\x00\x50X\x00\x3c"
                                     "end\r"s);
  EXPECT_EQ(second.status, 3);
  EXPECT_NE(second.row25.find("File is READ-ONLY. Use QUIT command to terminate."),
            std::string::npos)
      << second.row25;
  EXPECT_EQ(ReadHostFile(c + "/notes.txt"), "one\r\n");
  EXPECT_EQ(NamesIn(c), std::set<std::string>{"notes.txt"});
}

// a writable file in a directory the user may not write is edited in place
TEST(RealFaults, AFileInADirectoryTheUserMayNotWriteIsEditedInPlace) {
  TempDir base;
  const std::string c = base.Path("c");
  std::filesystem::create_directory(c);
  chmod(base.path().c_str(), 0755);
  WriteHostFile(c + "/notes.txt", "one\r\ntwo\r\n");
  chmod((c + "/notes.txt").c_str(), 0666);
  chmod(c.c_str(), 0555);
  const BinaryRun first = RunAsUser(c, "");
  if (!first.ran) GTEST_SKIP() << first.skipped;
  EXPECT_EQ(first.status, 3);
  EXPECT_NE(first.row25.find("Directory is WRITE PROTECTED. File is edited in place."),
            std::string::npos)
      << first.row25;
  // (redirected keys start on the command line) F2, Down, X, F2, END
  const BinaryRun second = RunAsUser(c,
                                     "\x00\x3c\x00\x50X\x00\x3c"
                                     "end\r"s);
  chmod(c.c_str(), 0755);
  EXPECT_EQ(second.status, 0) << second.row25;
  EXPECT_EQ(ReadHostFile(c + "/notes.txt"), "Xne\r\ntwo\r\n\x1a");
  EXPECT_EQ(NamesIn(c), std::set<std::string>{"notes.txt"});
}

TEST(RealFaults, ATinyFileSystemFillsDuringEndAndTheRestGoesToAnotherDrive) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "crlf");
  TempDir base;
  TempDir d;
  const std::string b = base.Path("small");
  std::filesystem::create_directory(b);
  Mount mount(b);
  const std::string why = mount.Make("mount -t tmpfs -o size=64k tmpfs '" + b + "'");
  if (!why.empty()) GTEST_SKIP() << why;
  // most of it taken already
  WriteHostFile(b + "/filler", std::string(40 * 1024, 'f'));
  s.SetEnv("SCRIVON_DRIVES", "B=" + b + ";C=" + s.dir() + ";D=" + d.path());
  const std::string text = Lines(1000);  // 42,000 bytes
  s.WriteFile("notes.txt", text);
  s.Start({"notes.txt", "B:out.txt"});
  s.Keys("<Down>X<F2>end<Enter>");
  ASSERT_EQ(s.RowTrimmed(20), "    Diskette in drive B is FULL! Output file has been closed.")
      << s.Screen();
  s.Keys("1d");
  EXPECT_EQ(s.Finish(), 0);
  std::string edited = text;
  edited[0] = 'X';
  const std::string first = ReadHostFile(b + "/out.txt");
  EXPECT_GT(first.size(), 0u);
  EXPECT_EQ(first.size() % 512, 0u);
  EXPECT_TRUE(first + ReadHostFile(d.Path("out.txt")) == edited + "\x1a")
      << "the two files together are not the text: " << first.size() << " + "
      << ReadHostFile(d.Path("out.txt")).size() << " bytes";
}

// nothing of the program outlives it: the file system of a file just saved
// can be unmounted the moment the program has ended
TEST(RealFaults, TheFileSystemOfAFileJustSavedUnmountsAtOnce) {
  const std::string binary = ScrivonBinary();
  if (binary.empty() || access(binary.c_str(), X_OK) != 0) GTEST_SKIP() << "no scrivon binary";
  TempDir base;
  const std::string m = base.Path("m");
  std::filesystem::create_directory(m);
  WriteHostFile(base.Path("keys"), "\x00\x3c\x00\x50X\x00\x3c"s + "end\r");
  std::string line(63, 'a');
  line += '\n';
  std::string text;
  while (text.size() < (20u << 20)) text += line;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Mount mount(m);
    const std::string why = mount.Make("mount -t tmpfs -o size=48m tmpfs '" + m + "'");
    if (!why.empty()) GTEST_SKIP() << why;
    WriteHostFile(m + "/big.txt", text);
    const std::string command = "cd '" + m + "' && env -i TERM=dumb SCRIVON_BELL=off '" + binary +
                                "' big.txt /R <'" + base.Path("keys") + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(ReadHostFile(m + "/big.txt").substr(0, 2), "Xa");
    // not lazily: a file still open anywhere makes this fail
    ASSERT_EQ(std::system(("umount '" + m + "' 2>&1").c_str()), 0) << "the mount was still busy";
    mount.Unmounted();
  }
}

TEST(RealFaults, ADriveDirectoryRenamedAwayBetweenSegmentsAndPutBack) {
  Session s;
  TempDir base;
  const std::string b = base.Path("drive");
  const std::string away = base.Path("gone");
  std::filesystem::create_directory(b);
  s.SetEnv("SCRIVON_DRIVES", "B=" + b + ";C=" + s.dir());
  s.SetEnv("SCRIVON_MEMORY_KB", "16");
  const std::string text = Lines(800);
  WriteHostFile(b + "/notes.txt", text);
  s.Start({"B:notes.txt", "out.txt"});
  s.Keys("<F2>put 50<Enter>");
  const std::string first = BufferText(s);

  // gone: no diskette in the drive, then the reopen dialog; the transfer
  // fails and nothing is lost
  std::filesystem::rename(b, away);
  s.Keys("get 10<Enter>");
  EXPECT_EQ(s.Row(24).substr(0, 38), "I/O ERROR Reading File: B:NOTES.TXT   ") << s.Screen();
  EXPECT_EQ(s.Row(24).substr(39, 37), "  Area: 2  Type: Drive Not Ready     ");
  s.Keys("p");
  EXPECT_EQ(s.RowTrimmed(22), kPanelBar) << s.Screen();
  EXPECT_EQ(s.RowTrimmed(23), "    Reopen of INPUT   file B:NOTES.TXT    FAILED.");
  s.Keys("p");
  EXPECT_TRUE(BufferText(s) == first);

  // put back while the box shows: the retry reads on where it stopped
  s.Keys("get 10<Enter>");
  ASSERT_EQ(s.Row(24).substr(0, 9), "I/O ERROR") << s.Screen();
  std::filesystem::rename(away, b);
  s.Keys("r");
  EXPECT_TRUE(BufferText(s) == text.substr(50 * 42, first.size() + 10 * 42)) << s.Screen();
}

}  // namespace
}  // namespace scrivon::testing

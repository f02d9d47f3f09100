// What a save keeps on a real Linux file system, and what is never lost:
// the name holds the old or the new text at every step of END, the file
// keeps its mode, its links and its other names, an old BAK and a NAME.TMP
// left by an earlier run survive until this run has made its own, a run
// that does not save leaves nothing empty behind, and an input changed by
// another program is never mixed with the text in hand.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "core/program.h"
#include "files/fault_text.h"
#include "harness/harness.h"
#include "platform/dos.h"
#include "platform/fault_plan.h"

namespace scrivon::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

const std::string kOld = "one\r\ntwo\r\n";
const std::string kNew = "Xne\r\ntwo\r\n\x1a";

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

struct stat Stat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// a session on notes.txt in its own directory, SCRIVON_EOL=crlf
void StartOn(Session& s, bool backup, std::vector<std::string> arguments = {"notes.txt"}) {
  s.SetEnv("SCRIVON_EOL", "crlf");
  s.Start(arguments);
  ASSERT_EQ(s.editor().session.edit_mode, EditMode::Text) << s.Screen();
  s.editor().profile.SetFileOption(file_option::kBackupFile, backup);
}

TEST(SaveSafety, ThePermissionBitsStay) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0755}, mode_t{0640}}) {
    SCOPED_TRACE(mode);
    for (const bool backup : {false, true}) {
      Session s;
      s.WriteFile("notes.txt", kOld);
      chmod((s.dir() + "/notes.txt").c_str(), mode);
      StartOn(s, backup);
      // the text in NAME.TMP is no easier to read than the file meanwhile
      EXPECT_EQ(Stat(s.dir() + "/notes.tmp").st_mode & 0077, mode & 0077);
      s.Keys("<Down>X<F2>end<Enter>");
      EXPECT_EQ(s.Finish(), 0);
      EXPECT_EQ(s.ReadFile("notes.txt"), kNew);
      EXPECT_EQ(Stat(s.dir() + "/notes.txt").st_mode & 07777, mode);
      if (backup) {
        EXPECT_EQ(Stat(s.dir() + "/notes.bak").st_mode & 07777, mode);
      }
    }
  }
}

// the bits the file has when END saves it, not those it had at the start
TEST(SaveSafety, AChmodDuringTheSessionIsTheModeEndKeeps) {
  struct Case {
    mode_t at_start;
    mode_t at_end;
    bool backup;
    bool hard_linked;
  };
  const Case cases[] = {
      {0644, 0600, false, false},
      {0600, 0755, true, false},
      {0640, 0604, true, true},
      {0755, 0644, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at_start) + " to " + std::to_string(c.at_end) +
                 (c.backup ? ", backup" : "") + (c.hard_linked ? ", hard-linked" : ""));
    Session s;
    const std::string path = s.dir() + "/notes.txt";
    s.WriteFile("notes.txt", kOld);
    chmod(path.c_str(), c.at_start);
    if (c.hard_linked) {
      ASSERT_EQ(link(path.c_str(), (s.dir() + "/other.txt").c_str()), 0);
    }
    StartOn(s, c.backup);
    s.Keys("<Down>X");
    chmod(path.c_str(), c.at_end);
    s.Keys("<F2>end<Enter>");
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_EQ(s.ReadFile("notes.txt"), kNew);
    EXPECT_EQ(Stat(path).st_mode & 07777, c.at_end);
    if (c.backup) {
      EXPECT_EQ(s.ReadFile("notes.bak"), kOld);
      EXPECT_EQ(Stat(s.dir() + "/notes.bak").st_mode & 07777, c.at_end);
    }
  }
}

TEST(SaveSafety, TheOwnerAndGroupStayWhereTheUserMaySetThem) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  for (const bool hard_linked : {false, true}) {
    SCOPED_TRACE(hard_linked ? "hard-linked" : "one name");
    Session s;
    s.WriteFile("notes.txt", kOld);
    ASSERT_EQ(chown((s.dir() + "/notes.txt").c_str(), 65534, 65534), 0);
    if (hard_linked) {
      ASSERT_EQ(link((s.dir() + "/notes.txt").c_str(), (s.dir() + "/other.txt").c_str()), 0);
    }
    StartOn(s, true);
    s.Keys("<Down>X<F2>end<Enter>");
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_EQ(s.ReadFile("notes.txt"), kNew);
    for (const char* name : {"notes.txt", "notes.bak"}) {
      EXPECT_EQ(Stat(s.dir() + "/" + name).st_uid, 65534u) << name;
      EXPECT_EQ(Stat(s.dir() + "/" + name).st_gid, 65534u) << name;
    }
  }
}

// the link stays a link; the file it leads to is saved, its TMP and BAK
// beside it and named after it
TEST(SaveSafety, ASymbolicLinkIsFollowed) {
  Session s;
  TempDir elsewhere;
  const std::string real = elsewhere.Path("Real.txt");
  WriteHostFile(real, kOld);
  ASSERT_EQ(symlink(real.c_str(), (s.dir() + "/notes.txt").c_str()), 0);
  StartOn(s, true);
  s.Keys("<Down>X");
  EXPECT_TRUE(HostFileExists(elsewhere.Path("Real.tmp")));
  chmod(real.c_str(), 0600);
  s.Keys("<F2>end<Enter>");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_TRUE(S_ISLNK(Stat(s.dir() + "/notes.txt").st_mode));
  EXPECT_EQ(ReadHostFile(real), kNew);
  EXPECT_EQ(ReadHostFile(elsewhere.Path("Real.bak")), kOld);
  EXPECT_EQ(Names(s.dir()), std::set<std::string>{"notes.txt"});
  EXPECT_EQ(Names(elsewhere.path()), (std::set<std::string>{"Real.bak", "Real.txt"}));
}

// a link whose target's directory can have no drive letter (all are
// taken) is written through in place; it stays a link all the same
TEST(SaveSafety, ALinkWhoseTargetHasNoDriveIsEditedInPlace) {
  Session s;
  TempDir elsewhere;
  TempDir taken;
  const std::string real = elsewhere.Path("real.txt");
  WriteHostFile(real, kOld);
  ASSERT_EQ(symlink(real.c_str(), (s.dir() + "/notes.txt").c_str()), 0);
  std::string drives = "C=" + s.dir();
  for (char letter = 'D'; letter <= 'Z'; ++letter) drives += ";"s + letter + "=" + taken.path();
  s.SetEnv("SCRIVON_DRIVES", drives);
  StartOn(s, true);
  EXPECT_EQ(s.RowTrimmed(25), "Link target has NO drive letter. File is edited in place.")
      << s.Screen();
  s.Keys("<Down>X<F2>end<Enter>");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_TRUE(S_ISLNK(Stat(s.dir() + "/notes.txt").st_mode));
  EXPECT_EQ(ReadHostFile(real), kNew);
  EXPECT_EQ(Names(s.dir()), std::set<std::string>{"notes.txt"});
  EXPECT_EQ(Names(elsewhere.path()), std::set<std::string>{"real.txt"});
}

// every name of the file sees the new text; the BAK is a copy of the old
TEST(SaveSafety, AFileWithOtherHardLinksIsRewrittenInPlace) {
  for (const bool backup : {false, true}) {
    SCOPED_TRACE(backup);
    Session s;
    s.WriteFile("notes.txt", kOld);
    ASSERT_EQ(link((s.dir() + "/notes.txt").c_str(), (s.dir() + "/other.txt").c_str()), 0);
    const ino_t inode = Stat(s.dir() + "/notes.txt").st_ino;
    StartOn(s, backup);
    s.Keys("<Down>X<F2>end<Enter>");
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_EQ(s.ReadFile("notes.txt"), kNew);
    EXPECT_EQ(s.ReadFile("other.txt"), kNew);
    EXPECT_EQ(Stat(s.dir() + "/notes.txt").st_ino, inode);
    std::set<std::string> expected{"notes.txt", "other.txt"};
    if (backup) {
      expected.insert("notes.bak");
      EXPECT_EQ(s.ReadFile("notes.bak"), kOld);
    }
    EXPECT_EQ(Names(s.dir()), expected);
  }
}

// END stopped before each of its host steps in turn, as a kill would stop
// it: the name holds the old text or the new one, whole, and the new text
// is never lost (under the name, or in NAME.TMP)
TEST(SaveSafety, AKillAtAnyStepOfEndLeavesTheOldOrTheNewText) {
  struct Case {
    const char* what;
    bool backup;
    bool hard_linked;
  };
  const Case cases[] = {
      {"backup off", false, false},
      {"backup on", true, false},
      {"hard-linked, backup off", false, true},
      {"hard-linked, backup on", true, true},
  };
  for (const Case& c : cases) {
    bool finished = false;
    for (uint32_t step = 1; !finished && step < 40; ++step) {
      SCOPED_TRACE(std::string(c.what) + ", stopped at step " + std::to_string(step));
      Session s;
      s.WriteFile("notes.txt", kOld);
      if (c.hard_linked) {
        ASSERT_EQ(link((s.dir() + "/notes.txt").c_str(), (s.dir() + "/other.txt").c_str()), 0);
      }
      StartOn(s, c.backup);
      s.Keys("<Down>X");
      s.editor().dos.SetFaultPlan(FaultPlan().StopAtSaveStep(step));
      s.Keys("<F2>end<Enter>");
      s.Finish();
      const std::string named = s.ReadFile("notes.txt");
      EXPECT_TRUE(named == kOld || named == kNew) << named;
      if (c.hard_linked) {
        EXPECT_EQ(s.ReadFile("other.txt"), named);
      }
      if (named == kOld) {
        EXPECT_EQ(s.ReadFile("notes.tmp"), kNew);
      }
      // the stop came after the last step: the save is whole
      finished = named == kNew && !s.FileExists("notes.tmp") &&
                 (!c.backup || s.ReadFile("notes.bak") == kOld);
    }
    EXPECT_TRUE(finished) << c.what << ": END did not finish";
  }
}

TEST(SaveSafety, AnOldBakIsReplacedOnlyAtEnd) {
  for (const char* end : {"quit", "end"}) {
    SCOPED_TRACE(end);
    Session s;
    s.WriteFile("notes.txt", kOld);
    s.WriteFile("notes.bak", "older\r\n");
    StartOn(s, true);
    EXPECT_EQ(s.ReadFile("notes.bak"), "older\r\n");
    s.Keys("<Down>X<F2>"s + end + "<Enter>Y");
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_EQ(s.ReadFile("notes.bak"), end == "end"sv ? kOld : "older\r\n");
    EXPECT_EQ(Names(s.dir()), (std::set<std::string>{"notes.bak", "notes.txt"}));
  }
}

// a NAME.TMP found at start may be the only copy an earlier crash left
TEST(SaveSafety, AForeignTmpIsKeptInTheSavSeries) {
  struct Case {
    std::set<std::string> existing;
    const char* kept;
  };
  for (const Case& c : {Case{{}, "notes.sav"}, Case{{"notes.sav"}, "notes.sa1"}}) {
    SCOPED_TRACE(c.kept);
    Session s;
    s.WriteFile("notes.txt", kOld);
    s.WriteFile("notes.tmp", "the only copy\r\n");
    for (const std::string& name : c.existing) s.WriteFile(name, "mine");
    StartOn(s, false);
    const std::string told = "Earlier file NOTES.TMP kept as "s +
                             (c.kept == "notes.sav"sv ? "NOTES.SAV" : "NOTES.SA1") + ".\r\n";
    EXPECT_NE(s.StandardOutput().find(told), std::string::npos) << s.StandardOutput();
    EXPECT_EQ(s.ReadFile(c.kept), "the only copy\r\n");
    s.Keys("<F2>quit<Enter>");
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_EQ(s.ReadFile(c.kept), "the only copy\r\n");
    EXPECT_FALSE(s.FileExists("notes.tmp"));
    for (const std::string& name : c.existing) EXPECT_EQ(s.ReadFile(name), "mine");
  }
}

// with every name of the series taken the TMP cannot be kept: the run
// ends before it could empty it
TEST(SaveSafety, AForeignTmpThatCannotBeKeptIsNeverEmptied) {
  Session s;
  s.WriteFile("notes.txt", kOld);
  s.WriteFile("notes.tmp", "the only copy\r\n");
  for (int i = 0; i < 100; ++i) {
    const std::string n = std::to_string(i);
    s.WriteFile(i == 0 ? "notes.sav" : i < 10 ? "notes.sa" + n : "notes.s" + n, "taken");
  }
  s.Start({"notes.txt"});
  EXPECT_EQ(s.Finish(), kExitFatal);
  EXPECT_NE(s.StandardOutput().find("Error accessing file. Edit Terminated.\r\n"),
            std::string::npos)
      << s.StandardOutput();
  EXPECT_EQ(s.ReadFile("notes.tmp"), "the only copy\r\n");
  EXPECT_EQ(s.ReadFile("notes.txt"), kOld);
}

// a run that ends without saving leaves no empty file it created
TEST(SaveSafety, NoEmptyFileIsLeftBehind) {
  struct Case {
    const char* what;
    bool existing;
    const char* keys;  // then the keys run out
    int status;
  };
  const Case cases[] = {
      {"a new file, keys ran out", false, "", kExitKeysRanOut},
      {"a new file, text typed, keys ran out", false, "abc<Enter>", kExitKeysRanOut},
      {"an existing file, keys ran out", true, "<Down>X", kExitKeysRanOut},
      {"an existing file, QUIT", true, "<Down>X<F2>quit<Enter>Y", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    if (c.existing) s.WriteFile("notes.txt", kOld);
    s.SetEnv("SCRIVON_EOL", "crlf");
    s.Start({"notes.txt"});
    if (*c.keys != '\0') s.Keys(c.keys);
    EXPECT_EQ(s.Finish(), c.status);
    EXPECT_EQ(Names(s.dir()),
              c.existing ? std::set<std::string>{"notes.txt"} : std::set<std::string>{});
    if (c.existing) {
      EXPECT_EQ(s.ReadFile("notes.txt"), kOld);
    }
  }
}

// a hang-up saves the text as NAME.SAV; the empty NAME.TMP goes
TEST(SaveSafety, AHangUpLeavesNoEmptyTmp) {
  Session s;
  s.WriteFile("notes.txt", kOld);
  StartOn(s, false);
  s.Keys("<Down>X");
  s.console().HangUp(SIGHUP);
  EXPECT_EQ(s.Finish(), kExitSignalled + SIGHUP);
  EXPECT_EQ(Names(s.dir()), (std::set<std::string>{"notes.sav", "notes.txt"}));
  EXPECT_EQ(s.ReadFile("notes.sav"), kNew);
}

TEST(SaveSafety, ANameThatIsNoRegularFileCannotBeEdited) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, {"thing"}},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, {"thing"}},
      {"a FIFO as the output",
       [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       {"notes.txt", "thing"}},
      {"a device", [](const std::string&) {}, {"/dev/zero"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.WriteFile("notes.txt", kOld);
    c.make(s.dir() + "/thing");
    s.Start(c.arguments);
    EXPECT_EQ(s.Finish(), kExitFatal);
    EXPECT_NE(s.StandardOutput().find("Error accessing file. Edit Terminated.\r\n"),
              std::string::npos)
        << s.StandardOutput();
    std::set<std::string> expected{"notes.txt"};
    if (c.arguments[0] != "/dev/zero") expected.insert("thing");
    EXPECT_EQ(Names(s.dir()), expected);
  }
}

TEST(SaveSafety, AnInputOf4GiBOrMoreIsRefused) {
  Session s;
  const std::string path = s.dir() + "/big.txt";
  {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // sparse: no space is taken
    if (ftruncate(fd, off_t{1} << 32) != 0) {
      close(fd);
      GTEST_SKIP() << "the file system holds no 4 GiB file";
    }
    close(fd);
  }
  s.Start({"big.txt"});
  EXPECT_EQ(s.Finish(), kExitFatal);
  EXPECT_NE(s.StandardOutput().find("File is TOO LARGE (4 GB or more). Edit Terminated.\r\n"),
            std::string::npos)
      << s.StandardOutput();
  EXPECT_EQ(Names(s.dir()), std::set<std::string>{"big.txt"});
}

// the input is read through one descriptor: another version renamed over
// it is asked about and never mixed in
TEST(SaveSafety, AnInputReplacedBetweenSegmentsIsAskedAboutAndNeverMixed) {
  Session s;
  s.SetEnv("SCRIVON_MEMORY_KB", "16");
  const std::string first = Lines(800);
  const std::string second = Lines(800, 5000);
  s.WriteFile("notes.txt", first);
  StartOn(s, false);
  s.Keys("<F2>put 50<Enter>");
  WriteHostFile(s.dir() + "/other", second);
  fs::rename(s.dir() + "/other", s.dir() + "/notes.txt");
  const std::string before = BufferText(s);
  s.Keys("get 10<Enter>");
  EXPECT_EQ(s.RowTrimmed(25).substr(0, 59),
            "Input file REPLACED by another program. Continue?  {Y or N}")
      << s.Screen();
  s.Keys("N");
  EXPECT_TRUE(BufferText(s) == before);
  s.Keys("get 10<Enter>Y");
  EXPECT_TRUE(BufferText(s) == first.substr(50 * 42, before.size() + 10 * 42)) << s.Screen();
  // answered: END asks no more and saves the version the session began with
  s.Keys("end<Enter>Y");
  EXPECT_EQ(s.Finish(), 0) << s.Screen();
  EXPECT_TRUE(s.ReadFile("notes.txt") == first + "\x1a");
}

TEST(SaveSafety, AnInputChangedInPlaceIsAskedAboutBeforeGetAndEnd) {
  struct Case {
    const char* what;
    bool whole;  // the file is wholly in the buffer
    const char* command;
  };
  for (const Case& c :
       {Case{"truncated, GET", false, "get"}, Case{"appended to, END", true, "end"}}) {
    SCOPED_TRACE(c.what);
    Session s;
    s.SetEnv("SCRIVON_MEMORY_KB", "16");
    const std::string text = c.whole ? kOld : Lines(800);
    s.WriteFile("notes.txt", text);
    StartOn(s, false);
    s.Keys("<Down>X");
    {
      const std::string path = s.dir() + "/notes.txt";
      if (c.whole) {
        WriteHostFile(path, text + "more\r\n");
      } else {
        ASSERT_EQ(truncate(path.c_str(), 100), 0);
      }
    }
    s.Keys("<F2>"s + c.command + "<Enter>");
    EXPECT_EQ(s.RowTrimmed(25).substr(0, 58),
              "Input file CHANGED by another program. Continue?  {Y or N}")
        << s.Screen();
    s.Keys("N");
    EXPECT_EQ(s.editor().session.edit_mode, EditMode::Command) << s.Screen();
    if (c.whole) {
      s.Keys("end<Enter>Y");
      EXPECT_EQ(s.Finish(), 0) << s.Screen();
      EXPECT_EQ(s.ReadFile("notes.txt"), kNew);
    }
  }
}

}  // namespace
}  // namespace scrivon::testing

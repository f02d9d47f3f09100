/*
 * Checks Dos by making real files in a fresh temporary directory, sending requests through file
 * control blocks, and comparing the results with what the host then holds. A test first adjusts
 * the process context, then builds the Dos object, since the object is constructed from that
 * context; only after that can names be parsed, because the fixture's helpers go through the
 * object. A block then passes through open or create, block transfers at its random record, and
 * close. Device errors reach a handler that records them and answers give up or retry, and fault
 * plans provoke such errors without a failing device. Later tests cover what lasts between
 * requests: directory listings, aliases, gathered writes, bytes read ahead, held files and their
 * locks.
 */
#include "platform/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/harness.h"
#include "platform/process_context.h"

namespace scrivon {
namespace {

namespace fs = std::filesystem;
using testing::ReadHostFile;
using testing::WriteHostFile;

// Takes the entries of one directory without descending, subdirectories included. A set makes the
// comparison independent of the order in which the host lists them.
std::set<std::string> HostNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The entry keeps name and extension apart, 8 and 3 characters, while DosNameText takes the 11 as
// one DosName, so they are joined here in order.
std::string EntryName(const DirectoryEntry& e) {
  return DosNameText(DosName{e.name[0], e.name[1], e.name[2], e.name[3], e.name[4], e.name[5],
                             e.name[6], e.name[7], e.extension[0], e.extension[1], e.extension[2]});
}

// records each call of the critical-error handler and answers as told
struct Handler final : CriticalErrorHandler {
  // Holds copies of the errors, but the file member in each is still a pointer to the caller's
  // block, so it may be compared only while that block exists.
  std::vector<DeviceError> calls;
  // Giving up is the default so that an error a test did not expect ends the request instead of
  // repeating it. A test that wants a retry replaces this function, and the replacement may repair
  // the cause before it answers.
  std::function<DeviceAnswer(const DeviceError&)> answer = [](const DeviceError&) {
    return DeviceAnswer::GiveUp;
  };
  // The error is recorded before the answer is worked out, so the call is counted whatever the
  // answer function does to the host files.
  DeviceAnswer OnCriticalError(const DeviceError& error) override {
    calls.push_back(error);
    return answer(error);
  }
};

// GoogleTest builds a new fixture object for each test, so the directory, context, handler and Dos
// object are not shared between tests. Dos itself is not built in SetUp, which leaves a test free
// to change drives, arguments or the start directory first.
class DosTest : public ::testing::Test {
 protected:
  // mkdtemp writes the unique name into the X characters, so the pattern has to be a writable
  // array and not a pointer to a literal. The start directory becomes drive C, number 3 in a
  // control block. HOME is only named here; the test that uses it creates the directory.
  void SetUp() override {
    char pattern[] = "/tmp/scrivon-dos-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    process_.start_directory = root_.string();
    process_.environment["HOME"] = (root_ / "home").string();
  }
  // The Dos object goes first, so that what it holds open is let go before the directory is
  // removed. Owner permissions are then added back, because the write-protection test takes write
  // access away from the root and its entries could not be removed without it.
  void TearDown() override {
    dos_.reset();
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }

  // The new object is complete before the assignment destroys the old one, and a reference from an
  // earlier call is invalid afterwards. Drives, arguments and the start directory have to be in
  // process_ before this call.
  Dos& MakeDos() {
    dos_ = std::make_unique<Dos>(process_);
    dos_->SetCriticalErrorHandler(&handler_);
    return *dos_;
  }

  // Needs a Dos object to exist. The parse result is dropped, so a name with an invalid drive or
  // with wildcards is noticed only by the request that uses the block. The block comes back
  // unopened, with drive 0 when the text names no drive.
  FileControlBlock Named(const std::string& text, TypedSpelling spelling = TypedSpelling::Ignore) {
    FileControlBlock fcb;
    dos_->ParseFileName(text, fcb, spelling);
    return fcb;
  }

  // Reads from the block's current random record, not from the start, so a caller who wants the
  // whole file must be at 0. Bytes are appended before the result is tested, since a partial read
  // still brings some. With 700 bytes the reads give 512 and 188, and the second, being Partial,
  // ends the loop; with exactly 512 a further read of 0 bytes ends it. A failed read ends it too.
  std::string ReadAll(FileControlBlock& fcb) {
    std::string out;
    uint8_t block[512];
    for (;;) {
      const BlockRead r = dos_->RandomBlockRead(fcb, block, sizeof block);
      out.append(reinterpret_cast<char*>(block), r.count);
      if (r.result != ReadResult::Complete) return out;
    }
  }

  // The size is passed as 16 bits, so bytes must be shorter than 65536. The typed spelling is
  // ignored, so without a model a new NEW.TXT appears as new.txt on the host. A failed create is
  // returned at once and nothing is written; the result of the write itself is not looked at.
  DosResult WriteFile(const std::string& name, const std::string& bytes,
                      const FileControlBlock* model = nullptr) {
    FileControlBlock fcb = Named(name);
    if (model) DeriveSpelling(fcb, *model);
    const DosResult created = dos_->Create(fcb);
    if (created != DosResult::Ok) return created;
    dos_->RandomBlockWrite(fcb, reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<uint16_t>(bytes.size()));
    return dos_->Close(fcb);
  }

  // SearchNext is given no pattern, so the position of the search lives in the Dos object, and it
  // has to follow its SearchFirst. Any result but Ok ends the loop, so a device error looks like
  // the end of the list here; tests that care look at the handler.
  std::vector<std::string> Search(const std::string& pattern) {
    std::vector<std::string> names;
    FileControlBlock fcb = Named(pattern);
    DirectoryEntry e;
    for (DosResult r = dos_->SearchFirst(fcb, e); r == DosResult::Ok; r = dos_->SearchNext(e)) {
      names.push_back(EntryName(e));
    }
    return names;
  }

  // Host directory behind drive C unless a test sets another start directory. Everything a test
  // creates inside it is removed in TearDown; what is put beside it the test must remove itself.
  fs::path root_;
  ProcessContext process_;
  // Dos is given a pointer to this handler. It is declared before dos_ and therefore destroyed
  // after it, so the pointer stays valid for the life of the Dos object.
  Handler handler_;
  std::unique_ptr<Dos> dos_;
};

TEST_F(DosTest, OpensHostFilesWithoutRegardToCase) {
  WriteHostFile(root_ / "Notes.txt", "hello");
  Dos& dos = MakeDos();
  for (const char* typed : {"NOTES.TXT", "notes.txt", "nOtEs.TxT"}) {
    FileControlBlock fcb = Named(typed);
    ASSERT_EQ(dos.Open(fcb), DosResult::Ok) << typed;
    EXPECT_EQ(fcb.drive, 3);  // the real drive replaces 0
    EXPECT_EQ(fcb.file_size, 5u);
    // With records of one byte, the counts of block calls and the random record are both byte
    // counts, which the arithmetic in these tests relies on.
    EXPECT_EQ(fcb.record_size, 1);
    EXPECT_EQ(ReadAll(fcb), "hello");
    EXPECT_EQ(dos.Close(fcb), DosResult::Ok);
  }
  FileControlBlock missing = Named("other.txt");
  EXPECT_EQ(dos.Open(missing), DosResult::NotFound);
  // A missing file is an ordinary answer, not a device error: the handler is not called and the
  // last error stays 0.
  EXPECT_TRUE(handler_.calls.empty());
  EXPECT_EQ(dos.LastDeviceError(), 0);
}

// the drive's directory is the one its path leads to at each request, even
// when the directory met before is still there under another name
TEST_F(DosTest, ADirectoryReplacedAtItsPathIsTheOneUsed) {
  Dos& dos = MakeDos();
  ASSERT_EQ(WriteFile("one.txt", "1"), DosResult::Ok);
  // The new place is a sibling of the root, not inside it, so that a new directory can be made at
  // the old path. The write before has already led Dos to the directory being moved.
  const fs::path moved = root_.string() + "-moved";
  fs::rename(root_, moved);
  fs::create_directory(root_);
  ASSERT_EQ(WriteFile("two.txt", "2"), DosResult::Ok);
  EXPECT_EQ(HostNames(root_), std::set<std::string>{"two.txt"});
  EXPECT_EQ(HostNames(moved), std::set<std::string>{"one.txt"});
  // gone altogether: the drive is not ready
  fs::remove_all(root_);
  FileControlBlock fcb = Named("three.txt");
  EXPECT_EQ(dos.Create(fcb), DosResult::DeviceError);
  ASSERT_FALSE(handler_.calls.empty());
  EXPECT_EQ(handler_.calls.back().code, device_error::kDriveNotReady);
  // The root is made again because TearDown changes its permissions, and that call throws when the
  // path does not exist.
  fs::create_directory(root_);
  fs::remove_all(moved);
}

// a listing read again after a change by another program holds every file,
// the ones seen before as well as the new one
TEST_F(DosTest, AListingReadAgainHoldsEveryFile) {
  WriteHostFile(root_ / "a.txt", "a");
  WriteHostFile(root_ / "b.txt", "b");
  MakeDos();
  // This search takes the first listing. The second must add C.TXT without losing the two names
  // already known, and the open below checks that an older name still leads to its file.
  EXPECT_EQ(Search("*.TXT"), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  // past the directory's time granularity, so that the change shows
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  WriteHostFile(root_ / "c.txt", "c");
  EXPECT_EQ(Search("*.TXT"), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
  FileControlBlock fcb = Named("a.txt");
  EXPECT_EQ(dos_->Open(fcb), DosResult::Ok);
  EXPECT_EQ(dos_->Close(fcb), DosResult::Ok);
}

// a name that is no regular file is told apart however often the directory
// has been read before
TEST_F(DosTest, ADirectoryNamedAsAFileIsNoFileAfterEarlierListings) {
  WriteHostFile(root_ / "notes.txt", "n");
  fs::create_directory(root_ / "thing");
  MakeDos();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Search("*.*"), (std::vector<std::string>{"NOTES.TXT"}));
    FileControlBlock fcb = Named("thing");
    // NotFound alone does not tell a missing name from a directory of that name; the kind in the
    // facts does. The second pass asks again when the name has already been met.
    HostFacts facts;
    EXPECT_EQ(dos_->Examine(fcb, facts), DosResult::NotFound);
    EXPECT_EQ(facts.kind, HostFacts::Kind::Other) << i;
  }
}

// a name found before is found again after the listing has changed around it
TEST_F(DosTest, ANameFoundAgainAfterTheListingChanged) {
  WriteHostFile(root_ / "m.txt", "m");
  WriteHostFile(root_ / "M.TXT", "M");
  WriteHostFile(root_ / "z.txt", "z");
  Dos& dos = MakeDos();
  const auto read = [&](const std::string& name) {
    FileControlBlock fcb = Named(name);
    EXPECT_EQ(dos.Open(fcb), DosResult::Ok) << name;
    const std::string text = ReadAll(fcb);
    dos.Close(fcb);
    return text;
  };
  // M.TXT and m.txt differ only in case, so this name could open either. The test does not presume
  // which: it keeps the text it got and demands the same one after the listing has changed.
  const std::string m = read("m.txt");
  EXPECT_EQ(read("z.txt"), "z");
  // new names before and between the others move the entries
  ASSERT_EQ(WriteFile("a.txt", "a"), DosResult::Ok);
  ASSERT_EQ(WriteFile("n.txt", "n"), DosResult::Ok);
  EXPECT_EQ(read("z.txt"), "z");
  EXPECT_EQ(read("m.txt"), m);
  FileControlBlock gone = Named("z.txt");
  ASSERT_EQ(dos.Delete(gone), DosResult::Ok);
  FileControlBlock z = Named("z.txt");
  EXPECT_EQ(dos.Open(z), DosResult::NotFound);
  EXPECT_EQ(read("a.txt"), "a");
}

// An alias has to stay with its file for the run, since a user may type one seen in an earlier
// listing. The contents, not just the names, are compared at the end to show that each alias still
// leads to the same host file.
TEST_F(DosTest, LongHostNamesHaveStableAliases) {
  WriteHostFile(root_ / "my long letter.txt", "letter");
  WriteHostFile(root_ / "mylongish notes.txt", "notes");
  WriteHostFile(root_ / "archive.tar.gz", "gz");
  WriteHostFile(root_ / ".bashrc", "rc");
  WriteHostFile(root_ / "plain.txt", "plain");
  Dos& dos = MakeDos();
  // "my long letter" loses its blanks and "mylongish notes" is cut to six characters, and both
  // give MYLONG, so the number tells them apart. Of several dots only the last starts the
  // extension, and the dot that begins ".bashrc" starts none.
  const std::vector<std::string> expected = {"ARCHIV~1.GZ", "BASHRC~1", "MYLONG~1.TXT",
                                             "MYLONG~2.TXT", "PLAIN.TXT"};
  std::vector<std::string> first = Search("*.*");
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, expected);

  // a name that lists before the others does not take their numbers
  WriteHostFile(root_ / "my long answer.txt", "answer");
  // "my long answer.txt" sorts before "my long letter.txt", yet it gets the next free number, 3.
  // Were the numbers dealt out afresh from the sorted names, MYLONG~1 would now open another file.
  std::vector<std::string> second = Search("*.*");
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, (std::vector<std::string>{"ARCHIV~1.GZ", "BASHRC~1", "MYLONG~1.TXT",
                                              "MYLONG~2.TXT", "MYLONG~3.TXT", "PLAIN.TXT"}));
  FileControlBlock letter = Named("mylong~1.txt");
  ASSERT_EQ(dos.Open(letter), DosResult::Ok);
  EXPECT_EQ(ReadAll(letter), "letter");
  dos.Close(letter);
  FileControlBlock answer = Named("MYLONG~3.TXT");
  ASSERT_EQ(dos.Open(answer), DosResult::Ok);
  EXPECT_EQ(ReadAll(answer), "answer");
  dos.Close(answer);
}

TEST(HostNames, ValidNamesAndAliases) {
  struct Case {
    const char* host;
    const char* own;  // its own 8.3 name, or nullptr
    // The base is shortened so that base, tilde and digits fit in eight characters: "my file" with
    // number 12 leaves five letters, MYFIL~12, while a single digit leaves six. Bytes outside
    // ASCII are dropped, so the accented name keeps only its T.
    unsigned number;
    const char* alias;
  } cases[] = {
      {"Notes.txt", "NOTES.TXT", 1, "NOTES~1.TXT"},
      {"README", "README", 1, "README~1"},
      {"a.b.c", nullptr, 1, "AB~1.C"},
      {"trailing.", nullptr, 1, "TRAILI~1"},
      {"my file.text", nullptr, 12, "MYFIL~12.TEX"},
      {"\xc3\xa9t\xc3\xa9.txt", nullptr, 1, "T~1.TXT"},
      {"ninechars.txt", nullptr, 1, "NINECH~1.TXT"},
      {"x.html", nullptr, 1, "X~1.HTM"},
  };
  for (const Case& c : cases) {
    DosName own;
    // own is meaningful only when this returns true, hence the condition around its comparison.
    const bool valid = HostNameAsDosName(c.host, own);
    EXPECT_EQ(valid, c.own != nullptr) << c.host;
    if (valid) {
      EXPECT_EQ(DosNameText(own), c.own) << c.host;
    }
    // The alias is checked for valid names as well, because a file whose plain name is already
    // taken by another spelling needs one too.
    EXPECT_EQ(DosNameText(AliasName(c.host, c.number)), c.alias) << c.host;
  }
}

TEST_F(DosTest, NamesThatDifferOnlyInCaseAreBothReachable) {
  WriteHostFile(root_ / "notes.txt", "lower");
  WriteHostFile(root_ / "NOTES.TXT", "upper");
  Dos& dos = MakeDos();
  std::vector<std::string> names = Search("*.*");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NOTES.TXT", "NOTES~1.TXT"}));
  // the holder of the plain name keeps it when others join in
  WriteHostFile(root_ / "Notes.txt", "mixed");
  // The contents show which host file each name reaches. Two passes show that looking the names up
  // does not itself shift them.
  for (int pass = 0; pass < 2; ++pass) {
    FileControlBlock plain = Named("NOTES.TXT");
    ASSERT_EQ(dos.Open(plain), DosResult::Ok);
    EXPECT_EQ(ReadAll(plain), "upper");
    dos.Close(plain);
    FileControlBlock alias = Named("NOTES~1.TXT");
    ASSERT_EQ(dos.Open(alias), DosResult::Ok);
    EXPECT_EQ(ReadAll(alias), "lower");
    dos.Close(alias);
  }
  // Three spellings must give three separate entries, so the newcomer is neither hidden nor merged
  // with another.
  EXPECT_EQ(Search("*.*").size(), 3u);
}

TEST_F(DosTest, LongNamedFileIsRewrittenUnderItsOwnName) {
  // the way END replaces a file: NAME.TMP written, NAME.EXT -> NAME.BAK,
  // NAME.TMP -> NAME.EXT
  WriteHostFile(root_ / "my long letter.txt", "old");
  Dos& dos = MakeDos();
  FileControlBlock input = Named("MYLONG~1.TXT");
  ASSERT_EQ(dos.Open(input), DosResult::Ok);
  dos.Close(input);
  // The block is copied after the close, so the two blocks share no open file. The copy still
  // carries the names found by the open, and that is how a file created as MYLONG~1.TMP ends up
  // with the long host name once it is renamed.
  FileControlBlock output = input;
  std::memcpy(output.extension, "TMP", 3);
  ASSERT_EQ(dos.Create(output), DosResult::Ok);
  dos.RandomBlockWrite(output, reinterpret_cast<const uint8_t*>("new"), 3);
  ASSERT_EQ(dos.Close(output), DosResult::Ok);
  // The old file has to move away first: Rename refuses a name that is taken, so the new text can
  // become the TXT only after the old one has become the BAK. The alias stem MYLONG~1 stands for
  // the long host stem in both renames.
  std::memcpy(input.new_name, "MYLONG~1", 8);
  std::memcpy(input.new_extension, "BAK", 3);
  ASSERT_EQ(dos.Rename(input), DosResult::Ok);
  std::memcpy(output.new_name, "MYLONG~1", 8);
  std::memcpy(output.new_extension, "TXT", 3);
  ASSERT_EQ(dos.SyncAndRenameIntoPlace(output), DosResult::Ok);
  EXPECT_EQ(HostNames(root_), (std::set<std::string>{"my long letter.txt", "my long letter.bak"}));
  EXPECT_EQ(ReadHostFile(root_ / "my long letter.txt"), "new");
  EXPECT_EQ(ReadHostFile(root_ / "my long letter.bak"), "old");
}

// END through NAME.TMP of a file with an alias: the new text takes the
// long host name, the old one its BAK, and the alias keeps leading there
TEST_F(DosTest, ReplaceBySavedKeepsTheHostNames) {
  WriteHostFile(root_ / "my long letter.txt", "old");
  Dos& dos = MakeDos();
  FileControlBlock input = Named("MYLONG~1.TXT");
  ASSERT_EQ(dos.Open(input), DosResult::Ok);
  ASSERT_EQ(dos.Close(input), DosResult::Ok);
  FileControlBlock output = input;
  DeriveSpelling(output, input);
  std::memcpy(output.extension, "TMP", 3);
  ASSERT_EQ(dos.Create(output), DosResult::Ok);
  dos.RandomBlockWrite(output, reinterpret_cast<const uint8_t*>("new"), 3);
  ASSERT_EQ(dos.Close(output), DosResult::Ok);
  // One call does the work of the two renames in the test above and must leave the same two host
  // names. The output has to be closed by then, with its data written.
  ASSERT_EQ(dos.ReplaceBySaved(output, input, true), SaveResult::Saved);
  EXPECT_EQ(HostNames(root_), (std::set<std::string>{"my long letter.txt", "my long letter.bak"}));
  EXPECT_EQ(ReadHostFile(root_ / "my long letter.txt"), "new");
  EXPECT_EQ(ReadHostFile(root_ / "my long letter.bak"), "old");
  // The host reads above settle which text is where; this shows that the alias, parsed afresh,
  // still opens a file of three bytes.
  FileControlBlock again = Named("MYLONG~1.TXT");
  ASSERT_EQ(dos.Open(again), DosResult::Ok);
  EXPECT_EQ(again.file_size, 3u);
  dos.Close(again);
}

// the positions of a control block end below 4 GiB: a block that would
// reach it meets a full disk, and nothing is read from there
TEST_F(DosTest, AFileStopsShortOf4GiB) {
  Dos& dos = MakeDos();
  FileControlBlock out = Named("BIG.DAT");
  ASSERT_EQ(dos.Create(out), DosResult::Ok);
  uint8_t block[512] = {};
  // 0xFFFFFF00 plus 512 is 0x100000100, past what a 32-bit position can hold. The block is refused
  // whole: count 0 and the random record unmoved, so nothing wraps round to the start of the file.
  out.random_record = 0xFFFFFF00u;
  const BlockWrite crossing = dos.RandomBlockWrite(out, block, 512);
  EXPECT_EQ(crossing.result, WriteResult::DiskFull);
  EXPECT_EQ(crossing.count, 0);
  EXPECT_EQ(out.random_record, 0xFFFFFF00u);
  // 255 more bytes end at 0xFFFFFFFF, the largest position a block can express. The bytes before
  // them are never written, so on a file system with sparse files the test needs little space.
  const BlockWrite fits = dos.RandomBlockWrite(out, block, 255);
  if (fits.result != WriteResult::Complete) GTEST_SKIP() << "the file system holds no 4 GiB file";
  EXPECT_EQ(out.random_record, 0xFFFFFFFFu);
  // A single byte would end at 0x100000000, so even the smallest write is refused here. The read
  // below starts at the end of the file and finds nothing.
  EXPECT_EQ(dos.RandomBlockWrite(out, block, 1).result, WriteResult::DiskFull);
  const BlockRead read = dos.RandomBlockRead(out, block, 512);
  EXPECT_EQ(read.result, ReadResult::EndOfFile);
  dos.Close(out);
  EXPECT_EQ(fs::file_size(root_ / "big.dat"), 0xFFFFFFFFu);
}

TEST_F(DosTest, SearchMatchesWildcardsAndReportsDosDateAndTime) {
  for (const char* name : {"a.txt", "b.TXT", "c.doc", "Dee.txt", "longer.txt"}) {
    WriteHostFile(root_ / name, "12345");
  }
  // The directory's name matches *.txt, but a search lists regular files only, so it is absent
  // from the expected names.
  fs::create_directory(root_ / "sub.txt");
  // 13:07:10 on 4 March 2021, local time
  struct tm t {};
  // tm_year counts from 1900 and tm_mon from 0, so 121 and 2 mean March 2021.
  t.tm_year = 121;
  t.tm_mon = 2;
  t.tm_mday = 4;
  t.tm_hour = 13;
  t.tm_min = 7;
  t.tm_sec = 10;
  // A negative value lets mktime decide whether daylight saving time applies, so the test holds in
  // any time zone.
  t.tm_isdst = -1;
  const timespec when[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root_ / "c.doc").c_str(), when, 0), 0);
  struct tm old {};
  old.tm_year = 75;
  old.tm_mon = 5;
  old.tm_mday = 1;
  old.tm_hour = 12;
  old.tm_isdst = -1;
  const timespec then[2] = {{mktime(&old), 0}, {mktime(&old), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root_ / "a.txt").c_str(), then, 0), 0);
  Dos& dos = MakeDos();

  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*.txt", {"A.TXT", "B.TXT", "DEE.TXT", "LONGER.TXT"}},
      {"?.*", {"A.TXT", "B.TXT", "C.DOC"}},
      {"???.TXT", {"A.TXT", "B.TXT", "DEE.TXT"}},
      {"c.doc", {"C.DOC"}},
      {"*.bak", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got = Search(c.pattern);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.names) << c.pattern;
  }
  FileControlBlock doc = Named("C.DOC");
  DirectoryEntry e;
  ASSERT_EQ(dos.SearchFirst(doc, e), DosResult::Ok);
  EXPECT_EQ(e.size, 5u);
  // The year is stored from 1980 in the upper bits: 2021 gives 41, shifted by 9; the month, 3, is
  // shifted by 5 and the day takes the lowest bits.
  EXPECT_EQ(e.date, (41 << 9) | (3 << 5) | 4);
  // Hours are shifted by 11 and minutes by 5. The five bits left for seconds count steps of two,
  // so 10 seconds become 5.
  EXPECT_EQ(e.time, (13 << 11) | (7 << 5) | 5);
  EXPECT_EQ(dos.SearchNext(e), DosResult::NotFound);
  FileControlBlock a = Named("A.TXT");
  ASSERT_EQ(dos.SearchFirst(a, e), DosResult::Ok);
  EXPECT_EQ(e.date >> 9, 0);  // 1975 shows as 1980
  EXPECT_EQ((e.date >> 5) & 0x0F, 6);
}

TEST_F(DosTest, RenameNeverReplacesAFile) {
  WriteHostFile(root_ / "a.txt", "A");
  WriteHostFile(root_ / "B.TXT", "B");
  Dos& dos = MakeDos();
  FileControlBlock fcb = Named("A.TXT");
  // The name fields are fixed in width and padded with blanks, with no terminating zero, so
  // exactly eight characters are copied.
  std::memcpy(fcb.new_name, "B       ", 8);
  std::memcpy(fcb.new_extension, "TXT", 3);
  EXPECT_EQ(dos.Rename(fcb), DosResult::AlreadyExists);
  EXPECT_EQ(dos.SyncAndRenameIntoPlace(fcb), DosResult::AlreadyExists);
  EXPECT_EQ(ReadHostFile(root_ / "a.txt"), "A");
  EXPECT_EQ(ReadHostFile(root_ / "B.TXT"), "B");
  std::memcpy(fcb.new_name, "C       ", 8);
  // Only the new name was changed, so TXT is still the new extension from above. The result is
  // spelled c.txt, in the lower case of the file renamed.
  EXPECT_EQ(dos.Rename(fcb), DosResult::Ok);
  EXPECT_EQ(HostNames(root_), (std::set<std::string>{"c.txt", "B.TXT"}));
  EXPECT_EQ(dos.Rename(fcb), DosResult::NotFound);  // A.TXT is gone
  EXPECT_TRUE(handler_.calls.empty());
}

TEST_F(DosTest, DeleteTakesWildcards) {
  for (const char* name : {"a.bak", "B.BAK", "a.txt"}) WriteHostFile(root_ / name, "x");
  Dos& dos = MakeDos();
  // One delete removes every match and succeeds if there was at least one. The same block used
  // again finds none left and gets NotFound. The match ignores the host's case, so B.BAK goes too.
  FileControlBlock baks = Named("*.BAK");
  EXPECT_EQ(dos.Delete(baks), DosResult::Ok);
  EXPECT_EQ(HostNames(root_), (std::set<std::string>{"a.txt"}));
  EXPECT_EQ(dos.Delete(baks), DosResult::NotFound);
}

TEST_F(DosTest, MissingDriveDirectoryIsDriveNotReady) {
  // A names a directory that does not exist yet and B names none at all; both must behave like a
  // drive with no diskette in it. C is the start directory as usual, which makes three drives.
  process_.environment["SCRIVON_DRIVES"] = "A=" + (root_ / "floppy").string() + ";B=";
  Dos& dos = MakeDos();
  EXPECT_EQ(dos.DriveCount(), 3);

  // give up: the request fails and the error is kept
  FileControlBlock fcb = Named("A:LETTER.TXT");
  EXPECT_EQ(dos.Open(fcb), DosResult::DeviceError);
  ASSERT_EQ(handler_.calls.size(), 1u);
  EXPECT_EQ(handler_.calls[0].code, device_error::kDriveNotReady);
  EXPECT_EQ(handler_.calls[0].drive, 1);
  EXPECT_FALSE(handler_.calls[0].writing);
  EXPECT_EQ(handler_.calls[0].area, DiskArea::Directory);
  // The handler must be given the caller's own block, not a copy, so the addresses are compared.
  EXPECT_EQ(handler_.calls[0].file, &fcb);
  // The high byte holds the flags of the failed request and the low byte its code. The create
  // below differs only in the writing bit, giving 0x0502 for the same code.
  EXPECT_EQ(dos.LastDeviceError(), 0x0402);

  // a letter without a directory at all, while writing
  FileControlBlock b = Named("B:X.TXT");
  EXPECT_EQ(dos.Create(b), DosResult::DeviceError);
  EXPECT_EQ(handler_.calls.back().code, device_error::kDriveNotReady);
  EXPECT_EQ(dos.LastDeviceError(), 0x0502);

  // retry after the diskette is in: the same request succeeds
  handler_.calls.clear();
  handler_.answer = [&](const DeviceError&) {
    // The handler itself mends the drive before it answers. The repeated request then succeeds, so
    // there is exactly one call, and the success clears the error kept from the create above.
    fs::create_directory(root_ / "floppy");
    WriteHostFile(root_ / "floppy" / "LETTER.TXT", "dear");
    return DeviceAnswer::Retry;
  };
  EXPECT_EQ(dos.Open(fcb), DosResult::Ok);
  EXPECT_EQ(handler_.calls.size(), 1u);
  EXPECT_EQ(dos.LastDeviceError(), 0);
  EXPECT_EQ(ReadAll(fcb), "dear");
  dos.Close(fcb);

  // a directory that disappears between segments
  handler_.answer = [](const DeviceError&) { return DeviceAnswer::GiveUp; };
  fs::remove_all(root_ / "floppy");
  // The block was opened before and has been closed, but that earlier success does not spare it
  // the look at the drive: with the directory gone, opening it again is a device error.
  EXPECT_EQ(dos.Open(fcb), DosResult::DeviceError);
  EXPECT_EQ(handler_.calls.back().code, device_error::kDriveNotReady);

  // a letter past the last drive is no device error
  handler_.calls.clear();
  FileControlBlock z;
  // The parse reports the bad drive but still stores its number in the block, so the open that
  // follows refuses it as well, without asking the handler.
  EXPECT_EQ(dos.ParseFileName("Z:X.TXT", z).result, ParseResult::InvalidDrive);
  EXPECT_EQ(dos.Open(z), DosResult::InvalidDrive);
  EXPECT_TRUE(handler_.calls.empty());
}

// Each host error is turned into a device code and flags, first with give up and then with retry.
// In the flags, bit 0 is set for writing and bit 1 for file data as against the directory: a read
// of data gives 0x06, a create 0x05. The code depends on the operation too, since EIO is a read
// fault in an open and a write fault in a close.
TEST_F(DosTest, FaultsBecomeTheDevicesErrors) {
  WriteHostFile(root_ / "in.txt", "input");
  struct Case {
    const char* what;
    FaultOp op;
    int error;
    uint8_t code;
    uint8_t flags;
  } cases[] = {
      {"open EIO", FaultOp::Open, EIO, device_error::kReadFault, 0x04},
      {"open ENXIO", FaultOp::Open, ENXIO, device_error::kDriveNotReady, 0x04},
      {"create EROFS", FaultOp::Create, EROFS, device_error::kWriteProtected, 0x05},
      {"create other", FaultOp::Create, EINVAL, device_error::kGeneralFailure, 0x05},
      {"read EIO", FaultOp::Read, EIO, device_error::kReadFault, 0x06},
      {"write EIO", FaultOp::Write, EIO, device_error::kWriteFault, 0x07},
      {"write EACCES", FaultOp::Write, EACCES, device_error::kWriteProtected, 0x07},
      {"close EIO", FaultOp::Close, EIO, device_error::kWriteFault, 0x05},
      {"rename EIO", FaultOp::Rename, EIO, device_error::kWriteFault, 0x05},
      {"delete EPERM", FaultOp::Delete, EPERM, device_error::kWriteProtected, 0x05},
      {"search EIO", FaultOp::Search, EIO, device_error::kReadFault, 0x04},
  };
  Dos& dos = MakeDos();
  // the operation each kind of fault is met in; true when it succeeded
  const auto run = [&](FaultOp op) {
    // The steps that lead up to the operation are left unchecked where they are not what is
    // tested. The fault plan matches only the operation named by the case, so they do not meet it.
    uint8_t block[16];
    FileControlBlock in = Named("IN.TXT");
    FileControlBlock out = Named("OUT.TXT");
    switch (op) {
      case FaultOp::Open: return dos.Open(in) == DosResult::Ok && dos.Close(in) == DosResult::Ok;
      case FaultOp::Create:
        return dos.Create(out) == DosResult::Ok && dos.Close(out) == DosResult::Ok;
      case FaultOp::Read: {
        dos.Open(in);
        const bool ok = dos.RandomBlockRead(in, block, 5).result == ReadResult::Complete;
        dos.Close(in);
        return ok;
      }
      case FaultOp::Write: {
        dos.Create(out);
        const bool ok = dos.RandomBlockWrite(out, block, 4).result == WriteResult::Complete;
        dos.Close(out);
        return ok;
      }
      case FaultOp::Close: dos.Create(out); return dos.Close(out) == DosResult::Ok;
      case FaultOp::Rename:
        // The file is written anew on each run, because a run that succeeds takes it away.
        WriteHostFile(root_ / "ren.txt", "r");
        in = Named("REN.TXT");
        std::memcpy(in.new_name, "REN2    ", 8);
        std::memcpy(in.new_extension, "TXT", 3);
        // After a successful rename the new file is removed, or the next rename to that name would
        // be refused as taken. The comma expression makes the whole condition true once the file
        // is gone.
        return dos.Rename(in) == DosResult::Ok && (fs::remove(root_ / "ren2.txt"), true);
      case FaultOp::Delete:
        WriteHostFile(root_ / "del.txt", "d");
        in = Named("DEL.TXT");
        return dos.Delete(in) == DosResult::Ok;
      case FaultOp::Search: {
        DirectoryEntry e;
        return dos.SearchFirst(in, e) == DosResult::Ok;
      }
      default: break;  // the steps of a save have tests of their own
    }
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (DeviceAnswer answer : {DeviceAnswer::GiveUp, DeviceAnswer::Retry}) {
      handler_.calls.clear();
      handler_.answer = [answer](const DeviceError&) { return answer; };
      // The arguments are the operation, the drive, which matching call is to fail, counted from
      // 1, and the host error. The plan is set again for each run so that its counting starts
      // afresh.
      dos.SetFaultPlan(FaultPlan().Fail(c.op, 3, 1, c.error));
      const bool ok = run(c.op);
      // Exactly one call in both passes: giving up does not ask twice, and a retry repeats a host
      // call that the plan no longer fails.
      ASSERT_EQ(handler_.calls.size(), 1u);
      EXPECT_EQ(handler_.calls[0].code, c.code);
      EXPECT_EQ(handler_.calls[0].Flags(), c.flags);
      EXPECT_EQ(handler_.calls[0].drive, 3);
      // retry repeats the host call, which now succeeds
      EXPECT_EQ(ok, answer == DeviceAnswer::Retry);
    }
  }
  EXPECT_EQ(ReadHostFile(root_ / "in.txt"), "input");
}

TEST_F(DosTest, FaultPlanCountsMatchingCallsOnItsDrive) {
  WriteHostFile(root_ / "in.txt", "input");
  Dos& dos = MakeDos();
  // The first rule fails the third open on drive 3. The second waits for drive 1, which is never
  // used here; if calls were counted without regard to the drive, the very first open would fail.
  dos.SetFaultPlan(FaultPlan().Fail(FaultOp::Open, 3, 3, EIO).Fail(FaultOp::Open, 1, 1, EIO));
  for (int i = 1; i <= 4; ++i) {
    FileControlBlock in = Named("IN.TXT");
    EXPECT_EQ(dos.Open(in), i == 3 ? DosResult::DeviceError : DosResult::Ok) << i;
    dos.Close(in);
  }
  EXPECT_EQ(handler_.calls.size(), 1u);
}

TEST_F(DosTest, FullDiskIsTheWritesResultNotADeviceError) {
  Dos& dos = MakeDos();
  // Leaves room for 10 bytes on drive 3. The first write takes 6, so of the second 6 only 4 fit.
  dos.SetFaultPlan(FaultPlan().SpaceLeft(3, 10));
  FileControlBlock out = Named("OUT.TXT");
  ASSERT_EQ(dos.Create(out), DosResult::Ok);
  const uint8_t bytes[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b'};
  BlockWrite w = dos.RandomBlockWrite(out, bytes, 6);
  EXPECT_EQ(w.result, WriteResult::Complete);
  w = dos.RandomBlockWrite(out, bytes + 6, 6);
  EXPECT_EQ(w.result, WriteResult::DiskFull);
  EXPECT_EQ(w.count, 4);
  // The random record moves on by the 4 bytes that were written, not by the 6 asked for, so the
  // caller knows where to go on.
  EXPECT_EQ(out.random_record, 10u);
  dos.Close(out);
  EXPECT_EQ(ReadHostFile(root_ / "out.txt"), "0123456789");

  // A user's exhausted quota is treated as a full disk, although the host reports it with another
  // error.
  dos.SetFaultPlan(FaultPlan().Fail(FaultOp::Write, 3, 1, EDQUOT));
  ASSERT_EQ(dos.Create(out), DosResult::Ok);
  EXPECT_EQ(dos.RandomBlockWrite(out, bytes, 4).result, WriteResult::DiskFull);
  dos.Close(out);

  // The same host error has another meaning in a create, where it is the directory that has no
  // room. None of the three cases in this test calls the handler or leaves a device error behind.
  dos.SetFaultPlan(FaultPlan().Fail(FaultOp::Create, 3, 1, ENOSPC));
  FileControlBlock other = Named("OTHER.TXT");
  EXPECT_EQ(dos.Create(other), DosResult::DirectoryFull);
  EXPECT_TRUE(handler_.calls.empty());
  EXPECT_EQ(dos.LastDeviceError(), 0);
}

// root may write any file: a test of what an ordinary user meets runs this
// test binary again, for that test alone, as the user nobody
void RunAsOrdinaryUser() {
  // Skips and failed assertions below return only from this function, so the caller has to return
  // on its own after calling it. The result is found in the outcome recorded for the current test.
  auto shell = [](const std::string& command) { return std::system(command.c_str()) == 0; };
  if (!shell("command -v setpriv >/dev/null 2>&1"))
    GTEST_SKIP() << "root, and no setpriv to drop it";
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  // An executable bit is not enough, since a directory on the way may be closed to that user.
  // Trying it as the user covers both.
  if (!shell(as_user + "test -x '" + self + "' 2>/dev/null"))
    GTEST_SKIP() << "the test binary is not reachable by an unprivileged user: " << self;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  char log[] = "/tmp/scrivon-as-user-XXXXXX";
  const int fd = mkstemp(log);
  ASSERT_GE(fd, 0);
  close(fd);
  // Suite and test name together select just the calling test, which in the new process is no
  // longer root and so takes the ordinary path.
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  // The redirection is carried out by the shell before setpriv drops the privileges, so the log
  // can be written although it belongs to root.
  const int status = std::system(
      (as_user + "'" + self + "' --gtest_filter=" + filter + " >'" + log + "' 2>&1").c_str());
  const std::string output = ReadHostFile(log);
  fs::remove(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  // The exit status alone would also be 0 if the test had been skipped or the filter had matched
  // nothing, so the line counting one passed test is required too.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST_F(DosTest, ReadOnlyFileIsWriteProtected) {
  if (geteuid() == 0) {
    RunAsOrdinaryUser();
    return;
  }
  WriteHostFile(root_ / "ro.txt", "keep");
  fs::permissions(root_ / "ro.txt", fs::perms::owner_read);
  Dos& dos = MakeDos();
  FileControlBlock fcb = Named("RO.TXT");
  ASSERT_EQ(dos.Open(fcb), DosResult::Ok);
  // held and locked, as an edit session holds its input
  dos.Hold(fcb);
  ASSERT_EQ(dos.Lock(fcb), FileLock::Held);
  EXPECT_EQ(ReadAll(fcb), "keep");
  // Reading the file moved the random record to its end, 4. It is set back so that the write aims
  // at the first byte.
  fcb.random_record = 0;
  EXPECT_EQ(dos.RandomBlockWrite(fcb, reinterpret_cast<const uint8_t*>("x"), 1).result,
            WriteResult::Failed);
  ASSERT_EQ(handler_.calls.size(), 1u);
  EXPECT_EQ(handler_.calls[0].code, device_error::kWriteProtected);
  EXPECT_EQ(ReadHostFile(root_ / "ro.txt"), "keep");

  // retry after the file was made writable: the write goes through
  handler_.answer = [&](const DeviceError&) {
    // A descriptor keeps the access mode it was opened with, so adding the permission helps only
    // because the retry gets a writable descriptor for the file.
    fs::permissions(root_ / "ro.txt", fs::perms::owner_write, fs::perm_options::add);
    return DeviceAnswer::Retry;
  };
  EXPECT_EQ(dos.RandomBlockWrite(fcb, reinterpret_cast<const uint8_t*>("K"), 1).result,
            WriteResult::Complete);
  dos.Close(fcb);
  EXPECT_EQ(ReadHostFile(root_ / "ro.txt"), "Keep");
  {
    // the writable descriptor that took over left the lock where it was
    Dos other(process_);
    // A second Dos object stands for another run. It must find the file still locked, though the
    // first run now writes through another descriptor.
    FileControlBlock same = Named("RO.TXT");
    EXPECT_EQ(other.LockOf(same), FileLock::Busy);
  }
  // Closing the block did not end the hold, as the lock just seen shows; this lets the file go.
  dos.Forget(fcb);

  // a directory that may not be written
  fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
  handler_.calls.clear();
  handler_.answer = [](const DeviceError&) { return DeviceAnswer::GiveUp; };
  FileControlBlock fresh = Named("NEW.TXT");
  EXPECT_EQ(dos.Create(fresh), DosResult::DeviceError);
  ASSERT_EQ(handler_.calls.size(), 1u);
  EXPECT_EQ(handler_.calls[0].code, device_error::kWriteProtected);
  EXPECT_EQ(dos.LastDeviceError(), 0x0500);
}

TEST_F(DosTest, BlockTransfersAtTheRandomRecord) {
  WriteHostFile(root_ / "data.bin", std::string(700, 'x'));
  Dos& dos = MakeDos();
  FileControlBlock fcb = Named("DATA.BIN");
  ASSERT_EQ(dos.Open(fcb), DosResult::Ok);
  uint8_t block[512];
  struct Step {
    ReadResult result;
    uint16_t count;
    uint32_t record_after;
  } steps[] = {
      {ReadResult::Complete, 512, 512},
      {ReadResult::Partial, 188, 700},
      {ReadResult::EndOfFile, 0, 700},
  };
  // 700 bytes are read in blocks of 512: a full one, then the 188 that are left, then none. The
  // random record advances by the count received, so it stops at 700 and stays there.
  for (const Step& s : steps) {
    const BlockRead r = dos.RandomBlockRead(fcb, block, sizeof block);
    EXPECT_EQ(r.result, s.result);
    EXPECT_EQ(r.count, s.count);
    EXPECT_EQ(fcb.random_record, s.record_after);
  }
  // a write of 0 bytes sets the length to the random record
  fcb.random_record = 40;
  EXPECT_EQ(dos.RandomBlockWrite(fcb, block, 0).result, WriteResult::Complete);
  EXPECT_EQ(dos.Close(fcb), DosResult::Ok);
  EXPECT_EQ(fs::file_size(root_ / "data.bin"), 40u);
  // FileSize answers through the random record, in records, which here are bytes. It works on a
  // block that has been closed.
  ASSERT_EQ(dos.FileSize(fcb), DosResult::Ok);
  EXPECT_EQ(fcb.random_record, 40u);
}

// Covers how the host spelling of a new file is chosen: from the typed text when that is kept,
// from a model file when there is one, and lower case otherwise. Name and extension are judged
// apart, so draft.TXT gives draft.TMP. README has no extension to copy from, so the capitals of
// its name decide, and a name unlike the model's takes lower case from Letter.txt.
TEST_F(DosTest, CreatedFilesAreSpelledAsAPersonExpects) {
  WriteHostFile(root_ / "Notes.txt", "n");
  WriteHostFile(root_ / "draft.TXT", "d");
  WriteHostFile(root_ / "README", "r");
  WriteHostFile(root_ / "Letter.txt", "l");
  WriteHostFile(root_ / "OLD.TXT", "o");
  Dos& dos = MakeDos();
  struct Case {
    const char* model;  // opened first; nullptr: typed name only
    const char* name;   // as typed
    const char* host;   // what appears
    TypedSpelling typed = TypedSpelling::Ignore;
  } cases[] = {
      {nullptr, "Typed.Txt", "Typed.Txt", TypedSpelling::Keep},
      {nullptr, "NEWFILE.TXT", "NEWFILE.TXT", TypedSpelling::Keep},
      {nullptr, "Other.Txt", "other.txt"},
      {"NOTES.TXT", "NOTES.BAK", "Notes.bak"},
      {"NOTES.TXT", "NOTES.TMP", "Notes.tmp"},
      {"DRAFT.TXT", "DRAFT.TMP", "draft.TMP"},
      {"README", "README.BAK", "README.BAK"},
      {"LETTER.TXT", "$TXT$$$$.PRF", "$txt$$$$.prf"},
      {"OLD.TXT", "old.txt", "OLD.TXT"},  // an existing file keeps its spelling
  };
  for (const Case& c : cases) {
    FileControlBlock model;
    if (c.model) {
      model = Named(c.model);
      ASSERT_EQ(dos.Open(model), DosResult::Ok) << c.model;
      dos.Close(model);
    }
    FileControlBlock fcb = Named(c.name, c.typed);
    // The spelling has to be settled before the create, since that is when the name appears on the
    // host.
    if (c.model) DeriveSpelling(fcb, model);
    ASSERT_EQ(dos.Create(fcb), DosResult::Ok) << c.name;
    dos.Close(fcb);
    EXPECT_TRUE(fs::exists(root_ / c.host)) << c.name << " -> " << c.host;
  }
  // a name given field by field, with no spelling, is lower case
  FileControlBlock plain;
  std::memcpy(plain.name, "PLAIN   ", 8);
  std::memcpy(plain.extension, "DOC", 3);
  ASSERT_EQ(dos.Create(plain), DosResult::Ok);
  dos.Close(plain);
  EXPECT_TRUE(fs::exists(root_ / "plain.doc"));
  // The last case created old.txt while OLD.TXT was there. It must have reused that file, leaving
  // no second one that differs only in case.
  EXPECT_FALSE(fs::exists(root_ / "old.txt"));
}

TEST_F(DosTest, ParseFileNameFollowsDosRules) {
  process_.environment["SCRIVON_DRIVES"] = "B=" + root_.string();
  Dos& dos = MakeDos();  // drives A to C
  struct Case {
    const char* text;
    ParseResult result;
    uint8_t drive;
    const char* name;  // 11 bytes
    // Counts the characters the parser used, so that a caller can go on behind the name. Leading
    // blanks count, as in the first case with 11, and so do characters that no longer fit:
    // "verylongname.text" uses 17 though only VERYLONG and TEX are kept. A slash or a semicolon
    // stops it.
    size_t length;
  } cases[] = {
      {"  notes.txt", ParseResult::Plain, 0, "NOTES   TXT", 11},
      {"b:Letter", ParseResult::Plain, 2, "LETTER     ", 8},
      {"a:*.c", ParseResult::Wildcards, 1, "????????C  ", 5},
      {"ab*.*", ParseResult::Wildcards, 0, "AB?????????", 5},
      {"a?c.d", ParseResult::Wildcards, 0, "A?C     D  ", 5},
      {"d:x.txt", ParseResult::InvalidDrive, 4, "X       TXT", 7},
      {"verylongname.text more", ParseResult::Plain, 0, "VERYLONGTEX", 17},
      {"c:", ParseResult::Plain, 3, "           ", 2},
      {"", ParseResult::Plain, 0, "           ", 0},
      {"x/y.txt", ParseResult::Plain, 0, "X          ", 1},
      {"name.ext;next", ParseResult::Plain, 0, "NAME    EXT", 8},
  };
  for (const Case& c : cases) {
    FileControlBlock fcb;
    const ParsedName parsed = dos.ParseFileName(c.text, fcb);
    EXPECT_EQ(parsed.result, c.result) << c.text;
    EXPECT_EQ(parsed.length, c.length) << c.text;
    EXPECT_EQ(fcb.drive, c.drive) << c.text;
    // The fields carry no terminating zero, so their lengths are given. An asterisk has been
    // spread into question marks up to the end of its field, so ab*.* reads AB followed by nine of
    // them.
    EXPECT_EQ(std::string(fcb.name, 8) + std::string(fcb.extension, 3), c.name) << c.text;
  }
}

TEST_F(DosTest, NamesNeverLeaveTheirDrive) {
  // The drive is placed one level below the root, so that there is something outside it to reach.
  fs::create_directory(root_ / "drive");
  fs::create_directory(root_ / "drive" / "Sub");
  WriteHostFile(root_ / "outside.txt", "secret");
  process_.environment["SCRIVON_DRIVES"] = "A=" + (root_ / "drive").string();
  Dos& dos = MakeDos();
  // These go straight into the field, past the parser, so the requests themselves have to refuse
  // them. Each literal is exactly eight characters long, as the copy takes eight, including the
  // one that begins with a zero byte.
  for (const char* bad : {"..      ", "A/B     ", "\0ABC    ", " X      "}) {
    FileControlBlock fcb;
    fcb.drive = 1;
    std::memcpy(fcb.name, bad, 8);
    EXPECT_EQ(dos.Create(fcb), DosResult::InvalidName);
    EXPECT_EQ(dos.Open(fcb), DosResult::InvalidName);
  }
  EXPECT_EQ(HostNames(root_ / "drive"), (std::set<std::string>{"Sub"}));

  char where[128];
  EXPECT_EQ(dos.ChangeDirectory("A:\\.."), DosResult::NotFound);
  EXPECT_EQ(dos.ChangeDirectory("A:sub/../.."), DosResult::InvalidName);
  ASSERT_EQ(dos.ChangeDirectory("A:sub"), DosResult::Ok);
  ASSERT_EQ(dos.GetCurrentDirectory(1, where, sizeof where), DosResult::Ok);
  EXPECT_STREQ(where, "Sub");
  // From Sub the first step up reaches the top of the drive and the second would leave it. The
  // whole change is refused, not carried out halfway, so the current directory is still Sub.
  EXPECT_EQ(dos.ChangeDirectory("A:..\\.."), DosResult::NotFound);
  ASSERT_EQ(dos.GetCurrentDirectory(1, where, sizeof where), DosResult::Ok);
  EXPECT_STREQ(where, "Sub");
  // A name with a drive and no path belongs to that drive's current directory, so the file has to
  // appear inside Sub.
  FileControlBlock inside = Named("A:IN.TXT");
  ASSERT_EQ(dos.Create(inside), DosResult::Ok);
  dos.Close(inside);
  EXPECT_TRUE(fs::exists(root_ / "drive" / "Sub" / "in.txt"));
  ASSERT_EQ(dos.ChangeDirectory("A:\\"), DosResult::Ok);
  ASSERT_EQ(dos.GetCurrentDirectory(1, where, sizeof where), DosResult::Ok);
  EXPECT_STREQ(where, "");
}

TEST_F(DosTest, ACopyOfAClosedBlockReachesNoOtherFile) {
  Dos& dos = MakeDos();
  FileControlBlock first = Named("FIRST.TXT");
  ASSERT_EQ(dos.Create(first), DosResult::Ok);
  // The copy is taken while the file is open, so it holds whatever ties a block to an open file.
  // The host may give the descriptor number freed by the close to the next file, so the old copy
  // must not be taken for a block of the second one.
  const FileControlBlock stale = first;
  dos.Close(first);
  FileControlBlock second = Named("SECOND.TXT");
  ASSERT_EQ(dos.Create(second), DosResult::Ok);
  FileControlBlock copy = stale;
  EXPECT_FALSE(dos.IsOpen(copy));
  EXPECT_EQ(dos.RandomBlockWrite(copy, reinterpret_cast<const uint8_t*>("x"), 1).result,
            WriteResult::Failed);
  dos.Close(second);
  // The failed write must have left the other file untouched, hence the length of 0.
  EXPECT_EQ(fs::file_size(root_ / "second.txt"), 0u);
}

TEST_F(DosTest, DrivesAndCommandLinePaths) {
  fs::create_directories(root_ / "home" / "letters");
  fs::create_directories(root_ / "docs");
  WriteHostFile(root_ / "home" / "letters" / "Mother.txt", "mum");
  process_.environment["SCRIVON_DRIVES"] = "A=" + root_.string();
  process_.start_directory = (root_ / "docs").string();
  // Host paths are turned into names a control block can hold. A file in another directory gets a
  // drive letter of its own, D; one that leads back into the start directory loses its path; a
  // long name becomes an alias even though no such file exists yet; and the option passes through
  // unchanged.
  process_.arguments = {"~/letters/Mother.txt", "/R", "Notes.txt", "my long name.txt",
                        "../docs/x.txt"};
  Dos& dos = MakeDos();
  // A holds the start directory and comes first; C is the start directory
  EXPECT_EQ(dos.CurrentDrive(), 0);
  char where[64];
  ASSERT_EQ(dos.GetCurrentDirectory(0, where, sizeof where), DosResult::Ok);
  EXPECT_STREQ(where, "docs");
  EXPECT_EQ(dos.Arguments(),
            (std::vector<std::string>{"D:Mother.txt", "/R", "Notes.txt", "MYLONG~1.TXT", "x.txt"}));
  // The tail begins with a blank and has one between arguments, and it holds the converted names,
  // not the host paths.
  EXPECT_EQ(dos.CommandTail(), " D:Mother.txt /R Notes.txt MYLONG~1.TXT x.txt");
  EXPECT_EQ(dos.DriveCount(), 4);

  FileControlBlock mother;
  dos.ParseFileName(dos.Arguments()[0], mother, TypedSpelling::Keep);
  ASSERT_EQ(dos.Open(mother), DosResult::Ok);
  EXPECT_EQ(ReadAll(mother), "mum");
  dos.Close(mother);
  // a new file named on the command line keeps its long name
  FileControlBlock created;
  dos.ParseFileName(dos.Arguments()[3], created);
  ASSERT_EQ(dos.Create(created), DosResult::Ok);
  dos.Close(created);
  EXPECT_TRUE(fs::exists(root_ / "docs" / "my long name.txt"));
  FileControlBlock notes;
  dos.ParseFileName(dos.Arguments()[2], notes, TypedSpelling::Keep);
  ASSERT_EQ(dos.Create(notes), DosResult::Ok);
  dos.Close(notes);
  EXPECT_TRUE(fs::exists(root_ / "docs" / "Notes.txt"));

  // Drives count from 0 here, whereas a control block counts from 1 and uses 0 for the current
  // drive. The return value is the number of drives in either case; a number out of range changes
  // nothing.
  EXPECT_EQ(dos.SelectDrive(2), 4);
  EXPECT_EQ(dos.CurrentDrive(), 2);
  EXPECT_EQ(dos.SelectDrive(20), 4);
  EXPECT_EQ(dos.CurrentDrive(), 2);
}

// ---------------------------------------------------------------------------
// the listings kept for the run

TEST_F(DosTest, KeptListingsSeeWhatOtherProgramsDoBetweenCalls) {
  WriteHostFile(root_ / "a.txt", "a");
  Dos& dos = MakeDos();
  const auto opens = [&](const char* name) {
    FileControlBlock fcb = Named(name);
    const bool ok = dos.Open(fcb) == DosResult::Ok;
    dos.Close(fcb);
    return ok;
  };
  // at once after the listing was taken, and after the directory was quiet
  // for a while (its listing is then taken without reading it again)
  for (const int pause_ms : {0, 30}) {
    SCOPED_TRACE(pause_ms);
    // The step is 0 in the first pass and 30 milliseconds in the second, so that each change is
    // met both right after the listing and after a quiet time.
    const auto pause = [&] { usleep(static_cast<useconds_t>(pause_ms) * 1000); };
    EXPECT_EQ(Search("*.*"), std::vector<std::string>{"A.TXT"});
    pause();
    WriteHostFile(root_ / "b.txt", "b");
    EXPECT_TRUE(opens("B.TXT"));
    pause();
    fs::rename(root_ / "b.txt", root_ / "c.txt");
    EXPECT_FALSE(opens("B.TXT"));
    EXPECT_TRUE(opens("C.TXT"));
    pause();
    fs::remove(root_ / "a.txt");
    EXPECT_EQ(Search("*.*"), std::vector<std::string>{"C.TXT"});
    pause();
    // Puts the directory back to a single a.txt, the state the next pass expects at its start.
    fs::rename(root_ / "c.txt", root_ / "a.txt");
  }
}

TEST_F(DosTest, TheRunsOwnChangesUpdateTheKeptListing) {
  WriteHostFile(root_ / "quarterly report one.txt", "1");
  Dos& dos = MakeDos();
  EXPECT_EQ(Search("*.*"), std::vector<std::string>{"QUARTE~1.TXT"});
  ASSERT_EQ(WriteFile("NEW.TXT", "n"), DosResult::Ok);
  EXPECT_EQ(Search("*.*"), (std::vector<std::string>{"NEW.TXT", "QUARTE~1.TXT"}));
  FileControlBlock rename = Named("NEW.TXT");
  // The new name goes through the parser and is set as a whole, which saves padding the fields by
  // hand.
  rename.SetNewName(Named("OLD.TXT").Name());
  ASSERT_EQ(dos.Rename(rename), DosResult::Ok);
  EXPECT_EQ(Search("*.*"), (std::vector<std::string>{"OLD.TXT", "QUARTE~1.TXT"}));
  FileControlBlock gone = Named("QUARTE~1.TXT");
  ASSERT_EQ(dos.Delete(gone), DosResult::Ok);
  EXPECT_EQ(Search("*.*"), std::vector<std::string>{"OLD.TXT"});
  // the alias stays with its host name: written again, it is the same file
  ASSERT_EQ(WriteFile("QUARTE~1.TXT", "again"), DosResult::Ok);
  EXPECT_EQ(ReadHostFile(root_ / "quarterly report one.txt"), "again");
  EXPECT_EQ(HostNames(root_), (std::set<std::string>{"old.txt", "quarterly report one.txt"}));
}

TEST_F(DosTest, AnAliasNamedFirstIsTheFileItStandsFor) {
  // no search has listed the aliases yet: the name typed is looked up all
  // the same, as a create and a delete of it
  WriteHostFile(root_ / "quarterly report one.txt", "1");
  WriteHostFile(root_ / "quarterly report two.txt", "2");
  MakeDos();
  ASSERT_EQ(WriteFile("QUARTE~2.TXT", "again"), DosResult::Ok);
  EXPECT_EQ(ReadHostFile(root_ / "quarterly report two.txt"), "again");
  // A wildcard has to match aliases as well, since the two long host names can match Q*.* only
  // through them. An empty directory shows that both files were found.
  FileControlBlock gone = Named("Q*.*");
  ASSERT_EQ(dos_->Delete(gone), DosResult::Ok);
  EXPECT_TRUE(HostNames(root_).empty());
}

TEST_F(DosTest, AReopenGoesToTheHostFileFoundBefore) {
  WriteHostFile(root_ / "Notes.txt", "mine");
  Dos& dos = MakeDos();
  FileControlBlock fcb = Named("NOTES.TXT");
  ASSERT_EQ(dos.Open(fcb), DosResult::Ok);
  dos.Close(fcb);
  // another spelling of the name comes, listing before the one found
  WriteHostFile(root_ / "NOTES.TXT", "theirs");
  fcb.random_record = 0;
  // The newcomer's host name is spelled exactly like the name in the block, but the block must
  // still lead to the file it opened before. Otherwise a user's text could change under the same
  // name in the middle of a session.
  ASSERT_EQ(dos.Open(fcb), DosResult::Ok);
  EXPECT_EQ(ReadAll(fcb), "mine");
  dos.Close(fcb);
  // and the listing agrees: the newcomer has the alias
  std::vector<std::string> names = Search("*.*");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NOTES.TXT", "NOTES~1.TXT"}));
  FileControlBlock other = Named("NOTES~1.TXT");
  ASSERT_EQ(dos.Open(other), DosResult::Ok);
  EXPECT_EQ(ReadAll(other), "theirs");
  dos.Close(other);
  // the file found is gone: the name is looked up again
  fs::remove(root_ / "Notes.txt");
  fs::remove(root_ / "NOTES.TXT");
  WriteHostFile(root_ / "notes.txt", "renamed");
  // The open must not insist on a host name that no longer exists. Both old spellings are gone, so
  // the lookup starts again and finds the third.
  fcb.random_record = 0;
  ASSERT_EQ(dos.Open(fcb), DosResult::Ok);
  EXPECT_EQ(ReadAll(fcb), "renamed");
  dos.Close(fcb);
}

// ---------------------------------------------------------------------------
// larger host transfers under the block calls

std::string Pattern(size_t size, int seed) {
  std::string bytes(size, ' ');
  // The letter changes every 7 bytes and the text repeats after 182, which does not divide 512, so
  // neighbouring blocks differ and one written in the wrong place shows. The seed shifts the
  // letters: byte 0 is a with seed 0 and f with seed 5.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i / 7 + seed) % 26);
  return bytes;
}

// Small writes may be collected into larger ones, but that must not be visible. A string models
// the file, and after each kind of interruption the size, another block's reads or the host file
// are compared with it.
TEST_F(DosTest, GatheredBlocksAreInTheFileWhereverItIsLookedAt) {
  Dos& dos = MakeDos();
  FileControlBlock out = Named("OUT.TXT");
  ASSERT_EQ(dos.Create(out), DosResult::Ok);
  std::string model = Pattern(300 * 512, 0);
  const auto put = [&](uint32_t at, const std::string& bytes) {
    out.random_record = at;
    const BlockWrite w = dos.RandomBlockWrite(out, reinterpret_cast<const uint8_t*>(bytes.data()),
                                              static_cast<uint16_t>(bytes.size()));
    EXPECT_EQ(w.result, WriteResult::Complete);
    EXPECT_EQ(w.count, bytes.size());
    // The model has to grow first, since replacing text beyond its end would be out of range. Thus
    // model.size() is the end of the file after each write.
    if (model.size() < at + bytes.size()) model.resize(at + bytes.size());
    model.replace(at, bytes.size(), bytes);
  };
  for (uint32_t at = 0; at < 300 * 512; at += 512) put(at, model.substr(at, 512));
  // the size of the named file, and the bytes through another block of it
  FileControlBlock size = Named("OUT.TXT");
  ASSERT_EQ(dos.FileSize(size), DosResult::Ok);
  EXPECT_EQ(size.random_record, model.size());
  put(70000, Pattern(300, 5));  // back into the middle: the run so far goes out first
  // 70000 plus 300 is 70300, so this write continues the one before and the two together form one
  // new run inside the file.
  put(70300, Pattern(212, 9));
  FileControlBlock reader = Named("OUT.TXT");
  ASSERT_EQ(dos.Open(reader), DosResult::Ok);
  // Compared as a condition, so that a failure does not print some 150 KB of text.
  EXPECT_TRUE(ReadAll(reader) == model);
  put(static_cast<uint32_t>(model.size()), Pattern(100, 3));
  // The write just above has lengthened the model, so this is where its 100 new bytes begin. The
  // reader was opened before they were written and must see them all the same.
  reader.random_record = static_cast<uint32_t>(model.size()) - 100;
  uint8_t tail[512];
  EXPECT_EQ(dos.RandomBlockRead(reader, tail, sizeof tail).count, 100);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(tail), 100), Pattern(100, 3));
  dos.Close(reader);
  // a new length, a commit, a close
  put(static_cast<uint32_t>(model.size()), Pattern(512, 4));
  out.random_record = 100000;
  // A write of no bytes cuts the file at the random record, and with no bytes to take a null area
  // is allowed. What was gathered beyond 100000 must not come back later, which the host's length
  // checks at once.
  ASSERT_EQ(dos.RandomBlockWrite(out, nullptr, 0).result, WriteResult::Complete);
  model.resize(100000);
  EXPECT_EQ(fs::file_size(root_ / "out.txt"), 100000u);
  put(100000, Pattern(512, 6));
  ASSERT_EQ(dos.Commit(out), DosResult::Ok);
  EXPECT_TRUE(ReadHostFile(root_ / "out.txt") == model);
  put(100512, Pattern(512, 7));
  ASSERT_EQ(dos.Close(out), DosResult::Ok);
  EXPECT_TRUE(ReadHostFile(root_ / "out.txt") == model);
  // the space reserved past the end is given back by the next request
  Search("*.*");
  struct stat info {};
  ASSERT_EQ(stat((root_ / "out.txt").c_str(), &info), 0);
  // Blocks are counted in units of 512 bytes. The size is rounded up to whole 4096-byte pages with
  // one page of slack: 101024 bytes may take 102400 plus 4096, so space still reserved in larger
  // amounts would show.
  EXPECT_LE(info.st_blocks * 512, (info.st_size + 4095) / 4096 * 4096 + 4096);
  EXPECT_TRUE(handler_.calls.empty());
}

TEST_F(DosTest, BytesReadAheadAreDroppedWhenTheFileChanged) {
  const std::string text = Pattern(200 * 1024, 0);
  WriteHostFile(root_ / "in.txt", text);
  Dos& dos = MakeDos();
  FileControlBlock in = Named("IN.TXT");
  ASSERT_EQ(dos.Open(in), DosResult::Ok);
  uint8_t block[512];
  ASSERT_EQ(dos.RandomBlockRead(in, block, sizeof block).count, 512);
  // another program rewrites bytes in place while the reading waits
  {
    // Opening for both input and output does not truncate, so the length stays the same and only
    // the content changes. The place written, 1024, lies beyond the 512 bytes the caller has
    // received so far.
    std::fstream f(root_ / "in.txt", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1024);
    f.write("CHANGED", 7);
  }
  usleep(30 * 1000);
  in.random_record = 1024;
  ASSERT_EQ(dos.RandomBlockRead(in, block, sizeof block).count, 512);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 7), "CHANGED");
  dos.Close(in);
}

TEST_F(DosTest, AHeldFileClosedBetweenReadsMeetsAChangeMadeMeanwhile) {
  const std::string text = Pattern(200 * 1024, 0);
  WriteHostFile(root_ / "in.txt", text);
  Dos& dos = MakeDos();
  FileControlBlock in = Named("IN.TXT");
  ASSERT_EQ(dos.Open(in), DosResult::Ok);
  // A held file stays with the run through a close, until Forget. Its bytes could therefore
  // outlive the close as well, which is why the next open has to notice the change.
  dos.Hold(in);
  uint8_t block[512];
  ASSERT_EQ(dos.RandomBlockRead(in, block, sizeof block).count, 512);
  ASSERT_EQ(dos.Close(in), DosResult::Ok);
  // another program rewrites bytes in place while the file is closed, and
  // the reading goes on at once
  {
    std::fstream f(root_ / "in.txt", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1024);
    f.write("CHANGED", 7);
  }
  ASSERT_EQ(dos.Open(in), DosResult::Ok);
  in.random_record = 1024;
  ASSERT_EQ(dos.RandomBlockRead(in, block, sizeof block).count, 512);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 7), "CHANGED");
  // unchanged bytes further on are read as they are
  in.random_record = 100 * 1024;
  ASSERT_EQ(dos.RandomBlockRead(in, block, sizeof block).count, 512);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 512), text.substr(100 * 1024, 512));
  dos.Close(in);
  dos.Forget(in);
}

// two runs on one file: the lock of the first holds on its one descriptor
// through closes and reopens between segments, and the first never takes
// its own lock, under any name, for another run's
TEST_F(DosTest, AnEditSessionsLockLastsUntilItsFileIsLetGo) {
  WriteHostFile(root_ / "notes.txt", Pattern(100 * 1024, 0));
  // The hard link gives the same file a second name. A lock belongs to the file, so both names
  // have to give the same answer.
  ASSERT_EQ(link((root_ / "notes.txt").c_str(), (root_ / "other.txt").c_str()), 0);
  Dos& first = MakeDos();
  // A separate object with descriptors of its own plays the other run, though it lives in the same
  // process.
  Dos second(process_);
  FileControlBlock in = Named("NOTES.TXT");
  ASSERT_EQ(first.Open(in), DosResult::Ok);
  EXPECT_EQ(first.Lock(in), FileLock::Unsupported) << "only a held file is locked";
  first.Hold(in);
  ASSERT_EQ(first.Lock(in), FileLock::Held);
  EXPECT_EQ(first.Lock(in), FileLock::Held) << "taking it again is no conflict";
  for (const char* name : {"NOTES.TXT", "OTHER.TXT"}) {
    SCOPED_TRACE(name);
    FileControlBlock fcb = Named(name);
    EXPECT_EQ(first.LockOf(fcb), FileLock::Held);
    EXPECT_EQ(second.LockOf(fcb), FileLock::Busy);
    ASSERT_EQ(second.Open(fcb), DosResult::Ok);
    second.Hold(fcb);
    EXPECT_EQ(second.Lock(fcb), FileLock::Busy);
    second.Forget(fcb);
  }
  // closed between segments and taken up again
  uint8_t block[512];
  for (int segment = 0; segment < 3; ++segment) {
    ASSERT_EQ(first.Close(in), DosResult::Ok);
    FileControlBlock fcb = Named("NOTES.TXT");
    // Closing alone must not free the lock, or another run could take the file between two
    // segments of an edit.
    EXPECT_EQ(second.LockOf(fcb), FileLock::Busy);
    ASSERT_EQ(first.Open(in), DosResult::Ok);
    in.random_record = static_cast<uint32_t>(segment * 4096);
    ASSERT_EQ(first.RandomBlockRead(in, block, sizeof block).count, 512);
    EXPECT_EQ(second.LockOf(fcb), FileLock::Busy);
  }
  FileControlBlock missing = Named("NONE.TXT");
  EXPECT_EQ(second.LockOf(missing), FileLock::Free);
  first.Close(in);
  // Only now is the lock let go: the loop above has shown that the close before this does not do
  // it.
  first.Forget(in);
  FileControlBlock fcb = Named("NOTES.TXT");
  EXPECT_EQ(second.LockOf(fcb), FileLock::Free) << "let go with its file";
}

// a file system without locks: the lock is neither held nor refused
TEST_F(DosTest, AFileSystemWithoutLocksLeavesTheFileUnlocked) {
  WriteHostFile(root_ / "notes.txt", "one\r\n");
  for (const int error : {ENOLCK, EOPNOTSUPP, EINVAL}) {
    SCOPED_TRACE(error);
    Dos& dos = MakeDos();
    // The last argument makes the fault last for two calls in a row. The first is the Lock and the
    // second the first LockOf; the third reaches the real file system and finds the file free.
    dos.SetFaultPlan(FaultPlan().Fail(FaultOp::Lock, FaultPlan::kAnyDrive, 1, error, 2));
    FileControlBlock in = Named("NOTES.TXT");
    ASSERT_EQ(dos.Open(in), DosResult::Ok);
    dos.Hold(in);
    EXPECT_EQ(dos.Lock(in), FileLock::Unsupported);
    EXPECT_EQ(dos.LockOf(in), FileLock::Unsupported);
    EXPECT_EQ(dos.LockOf(in), FileLock::Free) << "the next test finds no lock";
    dos.Forget(in);
  }
}

TEST_F(DosTest, UnderAFaultPlanEveryBlockCallMeetsItsOwnFault) {
  Dos& dos = MakeDos();
  const std::string bytes = Pattern(512, 1);
  const auto* area = reinterpret_cast<const uint8_t*>(bytes.data());
  // the fifth block call fails, whatever larger writes would have done
  dos.SetFaultPlan(FaultPlan().Fail(FaultOp::Write, 3, 5, EIO));
  FileControlBlock out = Named("OUT.TXT");
  ASSERT_EQ(dos.Create(out), DosResult::Ok);
  // Only the fifth write may fail, and the sixth to eighth succeed again. If blocks were gathered
  // under a plan, the fault would be reported for some other block or for several.
  for (int i = 1; i <= 8; ++i) {
    const size_t calls = handler_.calls.size();
    const BlockWrite w = dos.RandomBlockWrite(out, area, 512);
    EXPECT_EQ(w.result, i == 5 ? WriteResult::Failed : WriteResult::Complete) << i;
    EXPECT_EQ(handler_.calls.size(), calls + (i == 5 ? 1 : 0)) << i;
  }
  dos.Close(out);
  // the space runs out inside the fourth block
  dos.SetFaultPlan(FaultPlan().SpaceLeft(3, 3 * 512 + 100));
  out = Named("OUT.TXT");
  ASSERT_EQ(dos.Create(out), DosResult::Ok);
  // Three blocks of 512 fit and leave 100 bytes, so the fourth is told DiskFull with a count of
  // 100. The create emptied the longer file from the first part, so the final size of 1636 comes
  // from these writes alone.
  for (int i = 1; i <= 4; ++i) {
    const BlockWrite w = dos.RandomBlockWrite(out, area, 512);
    EXPECT_EQ(w.result, i == 4 ? WriteResult::DiskFull : WriteResult::Complete) << i;
    EXPECT_EQ(w.count, i == 4 ? 100 : 512) << i;
  }
  dos.Close(out);
  EXPECT_EQ(fs::file_size(root_ / "out.txt"), 3u * 512 + 100);
}

// a real file system that fills up: the block that meets the full disk is
// the one told so, and every block told complete is in the file
TEST_F(DosTest, ATinyFileSystemFillsAtTheBlockThatMeetsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: no mounts can be made";
  const fs::path small = root_ / "small";
  fs::create_directory(small);
  const std::string mount = "mount -t tmpfs -o size=256k tmpfs '" + small.string() + "'";
  if (std::system((mount + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "mount refused";
  // The destructor unmounts on whatever way the test ends, a failed assertion included, and before
  // TearDown removes the directory. The unmount is lazy because the Dos object may still have a
  // file open there.
  struct Unmount {
    fs::path path;
    ~Unmount() { std::system(("umount -l '" + path.string() + "' 2>/dev/null").c_str()); }
  } unmount{small};
  // Takes 100 KB of the 256 KB, both to bring the full disk sooner and to have something to remove
  // when room is needed again.
  WriteHostFile(small / "filler", std::string(100 * 1024, 'f'));
  process_.environment["SCRIVON_DRIVES"] = "B=" + small.string();
  Dos& dos = MakeDos();
  FileControlBlock out = Named("B:OUT.TXT");
  ASSERT_EQ(dos.Create(out), DosResult::Ok);
  std::string written;
  std::string bytes;
  BlockWrite w;
  // 2000 blocks are about 1 MB, several times what the file system holds, so the loop is left
  // through the full disk. bytes and w then still describe the block that met it.
  for (int i = 0; i < 2000; ++i) {
    bytes = Pattern(512, i);
    w = dos.RandomBlockWrite(out, reinterpret_cast<const uint8_t*>(bytes.data()), 512);
    written += bytes.substr(0, w.count);
    if (w.result != WriteResult::Complete) break;
  }
  ASSERT_EQ(w.result, WriteResult::DiskFull);
  EXPECT_GT(written.size(), 64u * 1024);
  EXPECT_LT(written.size(), 256u * 1024);
  // room made: the rest of that block goes out, and the file holds it all
  fs::remove(small / "filler");
  // The count tells how much of that block went out and the random record already stands behind
  // it, so writing the remainder leaves neither a gap nor a repeat.
  const std::string rest = bytes.substr(w.count);
  ASSERT_EQ(dos.RandomBlockWrite(out, reinterpret_cast<const uint8_t*>(rest.data()),
                                 static_cast<uint16_t>(rest.size()))
                .result,
            WriteResult::Complete);
  written += rest;
  ASSERT_EQ(dos.Close(out), DosResult::Ok);
  EXPECT_TRUE(ReadHostFile(small / "out.txt") == written);
  EXPECT_TRUE(handler_.calls.empty());
}

// a stop asked for at the nth question (from 1), never when 0
struct StopAt final : TransferStop {
  int nth = 0;
  int asked = 0;
  // The counter is raised before it is compared, so the first question is number 1 and an nth of 0
  // is never reached.
  bool StopNow() override { return ++asked == nth; }
};

TEST_F(DosTest, ABlockCopyIsKeptWholeOrNotAtAll) {
  Dos& dos = MakeDos();
  // more than two pieces between stop checks
  std::string source(2 * Dos::kCopyPiece + 12345, '\0');
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('a' + i % 23);
  WriteHostFile(root_ / "in.txt", source);
  FileControlBlock in = Named("IN.TXT");
  ASSERT_EQ(dos.Open(in), DosResult::Ok);
  dos.Hold(in);
  // With the start at 7, this length ends three bytes before the end of the source, so a copy that
  // ignored the start or the length would show.
  const uint64_t count = source.size() - 10;
  // each copy goes after a prefix that is already there
  const auto copy = [&](const FaultPlan& plan, TransferStop* stop, uint64_t n = 0) {
    // Each copy starts with a fresh target holding only "head", so that a rollback has something
    // to preserve. The plan is set after that write and cleared before the close, which leaves
    // only the copy itself to meet the faults.
    FileControlBlock out = Named("OUT.TXT");
    EXPECT_EQ(dos.Create(out), DosResult::Ok);
    EXPECT_EQ(dos.RandomBlockWrite(out, reinterpret_cast<const uint8_t*>("head"), 4).count, 4);
    dos.SetFaultPlan(plan);
    in.random_record = 7;
    const BlockCopy copied = dos.RandomBlockCopy(in, out, n != 0 ? n : count, stop);
    dos.SetFaultPlan(FaultPlan());
    // Both positions move by the count reported. A copy that was undone reports 0, so both must
    // then stand where they were.
    EXPECT_EQ(out.random_record, 4 + copied.count);
    EXPECT_EQ(in.random_record, 7 + copied.count);
    dos.Close(out);
    return copied;
  };
  const std::string copied_text = "head" + source.substr(7, count);

  StopAt never;
  EXPECT_EQ(copy(FaultPlan(), &never).result, CopyResult::Complete);
  EXPECT_EQ(never.asked, 3) << "once before each piece";
  EXPECT_TRUE(ReadHostFile(root_ / "out.txt") == copied_text);
  // without a kernel copy between the files
  EXPECT_EQ(copy(FaultPlan().Fail(FaultOp::BlockCopy, 3, 1, EXDEV), nullptr).count, count);
  // With the kernel's copy refused, the bytes have to travel another way, and the target must come
  // out the same.
  EXPECT_TRUE(ReadHostFile(root_ / "out.txt") == copied_text);
  // past the end of the source: what there is
  EXPECT_EQ(copy(FaultPlan(), nullptr, count + 100).count, source.size() - 7);

  struct Case {
    const char* what;
    FaultPlan plan;
    int stop_at;
    CopyResult result;
    size_t boxes;
  };
  // The faults strike after some work has been done, or with one byte too little room, so that
  // there is something to undo or to foresee. Only the device errors are shown to the user; a stop
  // and a full disk are results, with no call of the handler.
  const Case cases[] = {
      {"a stop after the first piece", FaultPlan(), 2, CopyResult::Stopped, 0},
      {"no room for all of it", FaultPlan().SpaceLeft(3, count - 1), 0, CopyResult::DiskFull, 0},
      {"a full disk after the first piece", FaultPlan().Fail(FaultOp::BlockCopy, 3, 2, ENOSPC), 0,
       CopyResult::DiskFull, 0},
      {"a device error given up", FaultPlan().Fail(FaultOp::BlockCopy, 3, 2, EIO), 0,
       CopyResult::Failed, 1},
      {"a read error given up, without a kernel copy",
       FaultPlan()
           .Fail(FaultOp::BlockCopy, 3, 1, EOPNOTSUPP)
           .Fail(FaultOp::Read, 3, 3, EIO)
           .AtHostCalls(),
       0, CopyResult::Failed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    handler_.calls.clear();
    StopAt stop;
    stop.nth = c.stop_at;
    const BlockCopy copied = copy(c.plan, &stop);
    EXPECT_EQ(copied.result, c.result);
    EXPECT_EQ(copied.count, 0u);
    // In several cases a piece had already reached the target. It has to be taken back, down to
    // the prefix written before the copy.
    EXPECT_EQ(ReadHostFile(root_ / "out.txt"), "head") << "the target as it was";
    EXPECT_EQ(handler_.calls.size(), c.boxes);
  }

  // a file may not reach 4 GiB
  FileControlBlock out = Named("OUT.TXT");
  ASSERT_EQ(dos.Create(out), DosResult::Ok);
  out.random_record = 0xFFFFFF00u;
  in.random_record = 0;
  EXPECT_EQ(dos.RandomBlockCopy(in, out, 512, nullptr).result, CopyResult::DiskFull);
  // a held source changed by another program is not copied from
  WriteHostFile(root_ / "in.txt", source + "more");
  out.random_record = 0;
  EXPECT_EQ(dos.RandomBlockCopy(in, out, 512, nullptr).result, CopyResult::Changed);
  // The change is refused until the caller accepts it. After that the same request, with both
  // positions unmoved by the refusal, goes through.
  dos.AcceptChange(in);
  EXPECT_EQ(dos.RandomBlockCopy(in, out, 512, nullptr).result, CopyResult::Complete);
  dos.Close(out);
  dos.Close(in);
}

}  // namespace
}  // namespace scrivon

// The DOS file services on the host: file control blocks naming host files
// through drive letters and 8.3 names, record-size-1 random block transfers
// (each one call to the callers, read ahead and gathered into larger host
// transfers underneath: platform/block_transfer.h), directory search over
// the listings kept for the run (platform/directory_cache.h), name parsing,
// drives and their current directories, and device failures handed to the
// installed critical-error handler.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/block_transfer.h"
#include "platform/directory_cache.h"
#include "platform/drive_map.h"
#include "platform/fault_plan.h"
#include "platform/host_names.h"

namespace scrivon {

struct ProcessContext;

inline constexpr size_t kMaxHostName = 255;

// the host name that a file created under this control block is spelled
// after: the name as the user typed it, or the host name of the file it is
// derived from (see SpellNewName)
struct HostSpelling {
  DosName name = kBlankDosName;      // the 8.3 name `host` belongs to
  char host[kMaxHostName + 1] = {};  // empty: spell in lower case
  // `host` is the file found under `name` by an open or a create: a reopen
  // goes to it without looking the name up again
  bool found = false;
};

struct FileControlBlock {
  uint8_t drive = 0;  // 0 = default drive, 1 = A ...
  char name[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  char extension[3] = {' ', ' ', ' '};
  uint16_t current_block = 0;
  uint16_t record_size = 1;
  uint32_t file_size = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  uint8_t current_record = 0;
  uint32_t random_record = 0;
  // the second half: the new name of a rename
  char new_name[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  char new_extension[3] = {' ', ' ', ' '};
  // kept by Dos: the open host file (a copy of an open block that outlives
  // its close refers to nothing, never to another file)
  int16_t handle = -1;
  uint32_t handle_serial = 0;
  HostSpelling spelling;

  DosName Name() const;
  void SetName(const DosName& n);
  DosName NewName() const;
  void SetNewName(const DosName& n);
  // zero the fields from current block to random record, record size 1
  void ResetTransfer();
};

// files created under `fcb` are spelled as `typed` (the name part as the user
// typed it) when that is its name in any case
void UseTypedSpelling(FileControlBlock& fcb, std::string_view typed);
// files created under `fcb` are spelled after the file of `source` (its host
// name once it has been opened, created or found): NAME.TMP and NAME.BAK of
// Notes.txt become Notes.tmp and Notes.bak
void DeriveSpelling(FileControlBlock& fcb, const FileControlBlock& source);

// a directory entry found by SearchFirst / SearchNext
struct DirectoryEntry {
  uint8_t drive = 0;  // 1 = A
  char name[8] = {};
  char extension[3] = {};
  uint32_t size = 0;
  uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day, local time
  uint16_t time = 0;  // hour << 11 | minute << 5 | second / 2
};

enum class DosResult : uint8_t {
  Ok,
  NotFound,       // no such file (or no match)
  AlreadyExists,  // rename target exists; create blocked by a non-file
  DirectoryFull,  // create: the host said no space (ENOSPC, EDQUOT)
  InvalidName,    // not a name that can stand for a host file
  InvalidDrive,   // a letter beyond the last drive
  NotOpen,        // the block names no open file
  TooManyOpen,
  DeviceError,  // the critical-error handler gave the request up
  Failed,       // close: the host reported an error after all
};

enum class ReadResult : uint8_t { Complete, Partial, EndOfFile, Failed };
struct BlockRead {
  ReadResult result = ReadResult::Failed;
  uint16_t count = 0;  // bytes placed in the area
};

enum class WriteResult : uint8_t { Complete, DiskFull, Failed };
struct BlockWrite {
  WriteResult result = WriteResult::Failed;
  uint16_t count = 0;  // bytes written
};

// how a copy from one open file into another went (RandomBlockCopy)
enum class CopyResult : uint8_t {
  Complete,  // every byte asked for, or fewer where the source ended
  DiskFull,  // no room for it (or it would reach 4 GiB): nothing copied
  Changed,   // the held source is not as last seen or accepted: nothing copied
  Stopped,   // the stop check asked for it: nothing kept
  Failed     // a device error given up: nothing kept
};
struct BlockCopy {
  CopyResult result = CopyResult::Failed;
  uint64_t count = 0;  // bytes copied
};

// asked between the pieces of a long copy whether to stop it
class TransferStop {
 public:
  virtual bool StopNow() = 0;

 protected:
  TransferStop() = default;
  TransferStop(const TransferStop&) = default;
  TransferStop& operator=(const TransferStop&) = default;
  ~TransferStop() = default;
};

enum class ParseResult : uint8_t { Plain = 0, Wildcards = 1, InvalidDrive = 0xFF };
// whether a parsed name keeps the spelling typed, for a file created under it
// (names from the program's command line), or leaves it to lower case
enum class TypedSpelling : uint8_t { Ignore, Keep };
struct ParsedName {
  ParseResult result = ParseResult::Plain;
  size_t length = 0;  // characters of the text taken, leading blanks included
};

// disk areas of the critical-error flags
enum class DiskArea : uint8_t { System = 0, Fat = 1, Directory = 2, Data = 3 };

namespace device_error {
inline constexpr uint8_t kWriteProtected = 0;
inline constexpr uint8_t kDriveNotReady = 2;
inline constexpr uint8_t kPrinterOutOfPaper = 9;
inline constexpr uint8_t kWriteFault = 10;
inline constexpr uint8_t kReadFault = 11;
inline constexpr uint8_t kGeneralFailure = 12;
}  // namespace device_error

// what the critical-error handler is told about a failing disk request
struct DeviceError {
  bool writing = false;
  DiskArea area = DiskArea::Data;
  uint8_t code = 0;
  uint8_t drive = 0;  // 1 = A
  const FileControlBlock* file = nullptr;
  // not a disk: a character device such as a printer
  bool character_device = false;

  // bit 0 write, bits 1-2 the area, bit 7 not a disk
  uint8_t Flags() const {
    return static_cast<uint8_t>((character_device ? 0x80 : 0) | static_cast<uint8_t>(area) << 1 |
                                (writing ? 1 : 0));
  }
  // flags in the high byte, code in the low byte, as LastDeviceError keeps it
  uint16_t Word() const { return static_cast<uint16_t>(Flags() << 8 | code); }
};

enum class DeviceAnswer : uint8_t { Retry, GiveUp };

// a host file as the host knows it: two blocks with the same identity name
// the same file, whatever drive letters and names led to it
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// the program's answer to a device error (its critical-error box)
class CriticalErrorHandler {
 public:
  virtual DeviceAnswer OnCriticalError(const DeviceError& error) = 0;

 protected:
  CriticalErrorHandler() = default;
  CriticalErrorHandler(const CriticalErrorHandler&) = default;
  CriticalErrorHandler& operator=(const CriticalErrorHandler&) = default;
  ~CriticalErrorHandler() = default;
};

// what the host says about a named file, a symbolic link followed
struct HostFacts {
  enum class Kind : uint8_t { Missing, Regular, Other };
  Kind kind = Kind::Missing;  // Other: a directory, a FIFO, a device ...
  uint64_t size = 0;
  bool writable = false;            // the user may write the file
  bool directory_writable = false;  // and the directory that holds it
  bool link = false;                // the name is a symbolic link
  FileIdentity identity;            // the file it leads to, when Regular
};

// how END's replacement of a file went; the new text is in NAME.TMP
// unless Saved
enum class SaveResult : uint8_t {
  Saved,          // the name holds the new text
  BackupFailed,   // no BAK could be made: the old file is as it was
  ReplaceFailed,  // the new text could not take the name
  DeviceError,    // given up in the critical-error box
};

// what another program did to a file held open since it was opened (or
// since a change was last accepted)
enum class FileChange : uint8_t {
  None,
  Changed,   // its size or modification time differ
  Replaced,  // its name leads to another file now
  Gone,      // nothing has its name any more
};

// the exclusive lock an edit session holds on the file it edits, so that
// a second session on the same file knows it is being edited
enum class FileLock : uint8_t {
  Held,         // this run holds it (taken now, or before)
  Free,         // (LockOf) no session holds it
  Busy,         // another session holds it
  Unsupported,  // the file system has no locks (ENOLCK, EOPNOTSUPP ...)
};

// errno of a failed host call as the PC's error code
uint8_t DeviceErrorCode(int error, bool writing);

class Dos {
 public:
  // drives from SCRIVON_DRIVES and the start directory; host paths among the
  // arguments are given drive letters (see Arguments)
  explicit Dos(const ProcessContext& process);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // the arguments as DOS sees them: a host path ("~/letters/Mother.txt")
  // becomes LETTER:NAME.EXT with its directory on a drive from D: on (no
  // letter for the start directory), a host name that is no 8.3 name becomes
  // its alias; switches and everything else stay as typed
  const std::vector<std::string>& Arguments() const { return arguments_; }
  // those arguments, each after a blank
  std::string CommandTail() const;

  // installed once at start-up; without one every device error is given up
  void SetCriticalErrorHandler(CriticalErrorHandler* handler);
  // the device error of the request last given up (flags << 8 | code); each
  // operation clears it when it starts
  uint16_t LastDeviceError() const { return last_device_error_; }
  // test faults; replaces any plan set before
  void SetFaultPlan(const FaultPlan& plan) { faults_ = plan; }

  // opens an existing file for reading and writing (reading only when the
  // host refuses writing: a later write then meets "Write Protected"); fills
  // in the real drive, the file size, date and time; record size 1
  DosResult Open(FileControlBlock& fcb);
  // creates the file, or empties an existing one of that name
  DosResult Create(FileControlBlock& fcb);
  // creates the file only when none of that name exists (AlreadyExists)
  DosResult CreateNew(FileControlBlock& fcb);
  // which host file an open block refers to (a held one closed between
  // segments too); nullopt when it holds none
  std::optional<FileIdentity> Identity(const FileControlBlock& fcb);
  // with verify on, a file that was written reaches the disk first
  DosResult Close(FileControlBlock& fcb);
  // the blocks written through an open block and gathered so far reach the
  // file (a close, a new length, a rename and a file size do this too)
  DosResult Commit(FileControlBlock& fcb);
  // every file that matches the name (which may hold "?")
  DosResult Delete(FileControlBlock& fcb);
  // to the name in the block's second half; fails when that exists
  DosResult Rename(FileControlBlock& fcb);
  // Rename, for the saved file: its data has reached the disk before the
  // rename, and the directory entry after it
  DosResult SyncAndRenameIntoPlace(FileControlBlock& fcb);

  // END's replacement of `file` (on the drive and in the directory of
  // `saved`) by the complete new text in `saved` (closed): the new text
  // takes the old file's permission bits, owner and group (as far as the
  // user may set them) and reaches the disk first; then the old file
  // becomes NAME.BAK (with `backup`: a second name, or a copy where links
  // are refused) and the new text takes the name in one rename, so the
  // name holds the old text or the new one at every moment. A file with
  // other hard links is rewritten in place from `saved` instead (its BAK a
  // copy made first), and `saved` is removed only after that. An old BAK
  // is replaced only here.
  SaveResult ReplaceBySaved(FileControlBlock& saved, const FileControlBlock& file, bool backup);

  // what the host says about the named file; NotFound is no failure here
  // (facts.kind Missing)
  DosResult Examine(const FileControlBlock& fcb, HostFacts& facts);
  // an open file just created for the text of `model` may be read by no
  // one that may not read the model: it takes the model's permission bits
  void ShareModeOf(const FileControlBlock& created, const FileControlBlock& model);
  // an open file that this run's create made (no file had its name) and
  // that is still empty is removed by a crash while it stays empty; one
  // file at a time, until Unwatch (the file is the user's, or gone)
  void WatchWhileEmpty(const FileControlBlock& created);
  void Unwatch();
  // the file a symbolic link leads to, as a drive (its directory is given
  // a letter when none has it yet) and a name with its host spelling; false
  // when the name is no link or its target cannot be named
  bool LinkTarget(const FileControlBlock& fcb, FileControlBlock& target);

  // the open file stays one file for the whole session: closing the block
  // keeps its descriptor, and opening the block again takes that same
  // descriptor (after checking that the name is still there), so that a
  // rename over the name cannot mix two versions
  void Hold(const FileControlBlock& fcb);
  // a held file closed for good (nothing when the block holds none)
  void Forget(FileControlBlock& fcb);
  // what another program has done to a held file; the editor's own writes
  // through the block do not count
  FileChange ChangeOf(const FileControlBlock& fcb);
  // the file as it is now becomes the one compared with
  void AcceptChange(const FileControlBlock& fcb);

  // takes the edit session's exclusive lock on the held file of the block,
  // without waiting: Busy when another session holds it. The lock lasts
  // while the block holds the file (until Forget), on the one descriptor
  // that every later transfer of the file goes through.
  FileLock Lock(const FileControlBlock& fcb);
  // whether another session holds the lock of the named file (a symbolic
  // link followed), without taking it; a file this run holds locked, under
  // whatever name, is Held
  FileLock LockOf(const FileControlBlock& fcb);

  // the first / next file whose name matches the pattern ("?" matches any
  // byte); NotFound when no more; a search sees the directory as it was at
  // SearchFirst
  DosResult SearchFirst(const FileControlBlock& pattern, DirectoryEntry& found);
  DosResult SearchNext(DirectoryEntry& found);

  // the size of the named file in the random record field (a test fault of
  // kind Open applies)
  DosResult FileSize(FileControlBlock& fcb);

  // transfers at the random record of an open block, which advances by the
  // bytes moved; the caller passes the transfer area. A read that meets the
  // end of the file is Partial when it got bytes, EndOfFile when none. A
  // write of 0 bytes sets the file length to the random record.
  BlockRead RandomBlockRead(FileControlBlock& fcb, uint8_t* area, uint16_t count);
  BlockWrite RandomBlockWrite(FileControlBlock& fcb, const uint8_t* area, uint16_t count);
  // up to `count` bytes of the open file of `from` from its random record
  // into the open file of `to` at its random record, both of which advance
  // by the bytes copied: one block operation in large host transfers
  // (copy_file_range where the file system offers it, reads and writes of
  // a megabyte where it does not). Its space is reserved first; a full disk
  // or the 4 GiB limit copies nothing; a device error goes to the
  // critical-error handler. All or nothing: a full disk met on the way, a
  // request given up, or a stop asked for by `stop` (looked at every
  // kCopyPiece bytes) cuts `to` back to its length before the copy.
  static constexpr uint64_t kCopyPiece = 8 * 1024 * 1024;
  BlockCopy RandomBlockCopy(FileControlBlock& from, FileControlBlock& to, uint64_t count,
                            TransferStop* stop);
  // up to `count` bytes of an open file from `offset`, for a look at what it
  // holds before it is read: no DOS request (no test fault, no device error
  // box, the random record stays). The bytes placed; 0 at the end or when
  // the host fails, which the real read then meets.
  size_t Look(const FileControlBlock& fcb, uint64_t offset, uint8_t* area, size_t count) const;

  // DOS's parse: leading blanks skipped, an optional drive letter and colon,
  // up to 8 name and 3 extension characters in upper case, "*" filling its
  // part with "?"; the block's spelling is reset, or set to the text typed
  ParsedName ParseFileName(std::string_view text, FileControlBlock& fcb,
                           TypedSpelling spelling = TypedSpelling::Ignore) const;

  uint8_t CurrentDrive() const { return static_cast<uint8_t>(current_drive_ - 1); }  // 0 = A
  // makes `drive` (0 = A) the default when it exists; returns the drive count
  uint8_t SelectDrive(uint8_t drive);
  uint8_t DriveCount() const { return drives_.DriveCount(); }

  void SetVerify(bool on) { verify_ = on; }
  bool Verify() const { return verify_; }

  // the current directory of a drive (0 = default, 1 = A) below its root,
  // host names joined by "\", empty at the root; Failed when it does not fit
  DosResult GetCurrentDirectory(uint8_t drive, char* out, size_t capacity) const;
  // "X:" for another drive's directory, "\" from the root, names joined by
  // "\" ("." and ".." as usual); never above the root; NotFound when no such
  // directory
  DosResult ChangeDirectory(std::string_view path);

  bool IsOpen(const FileControlBlock& fcb) const;

 private:
  // a held file's size and modification time as last seen
  struct Stamp {
    int64_t size = -1;
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct OpenFile {
    int fd = -1;
    uint32_t serial = 0;
    uint8_t drive = 0;
    bool written = false;
    bool made = false;  // created by this run: no file had the name
    bool read_only = false;
    bool held = false;    // Close keeps the descriptor
    bool parked = false;  // held and closed: only Open or Forget reach it
    bool locked = false;  // the edit session's lock is on it
    // the descriptor first opened, kept open while a writable one stands in
    // for it (closing it would give up a lock)
    int first_fd = -1;
    Stamp stamp;
    FileIdentity name_identity;  // the file its name led to
    FileIdentity identity;
  };

  // dos.cpp: the critical-error handler
  // asks the handler about a failed request; true to try it again
  bool AskRetry(uint8_t code, bool writing, DiskArea area, uint8_t drive,
                const FileControlBlock* fcb);

  // dos_drives.cpp: drives and the arguments
  uint8_t RealDrive(uint8_t code) const;
  void MapArguments(const ProcessContext& process);
  std::string MapArgument(const std::string& argument, const std::string& start,
                          const std::string& home);
  std::string AliasFor(const std::string& directory, const std::string& host);

  // dos_files.cpp: the open files behind the blocks
  // the start of an open or a create: the drive, the name, and a free handle
  // (a file the block already had is released first)
  DosResult BeginFileRequest(FileControlBlock& fcb, uint8_t& drive, DosName& name, OpenFile*& file);
  DosResult CreateFile(FileControlBlock& fcb, bool replace);
  // Open of a held file closed between segments
  DosResult ReopenHeld(OpenFile& held, FileControlBlock& fcb);
  // the open file of a block (not a parked one)
  OpenFile* FileOf(const FileControlBlock& fcb);
  const OpenFile* FileOf(const FileControlBlock& fcb) const;
  // the open or parked file of a block
  OpenFile* HeldOf(const FileControlBlock& fcb);
  OpenFile* FreeFile();
  void Release(OpenFile& file, FileControlBlock& fcb);
  // `known`: the file's status, when the caller has just read it
  void Fill(FileControlBlock& fcb, OpenFile& file, int fd, uint8_t drive, const DosName& name,
            std::string_view host, const struct stat* known = nullptr);

  // dos_random_blocks.cpp: the transfers of the open files
  // the blocks read ahead and gathered of an open file
  BlockTransfer& TransferOf(const OpenFile& file) {
    return transfers_[static_cast<size_t>(&file - files_.data())];
  }
  // writes the file's gathered blocks, asking the critical-error handler
  // about a failure; false when it was given up
  bool FlushGathered(OpenFile& file, const FileControlBlock* fcb);
  // the gathered blocks of every open file that is `identity`
  bool FlushGatheredOf(const FileIdentity& identity, const FileControlBlock* fcb);
  // the same for the host file `host` in the directory `dir_fd`
  bool FlushGatheredOf(int dir_fd, const std::string& host, const FileControlBlock* fcb);
  bool AnyGathered() const;
  // a write to `file` changed bytes that other open blocks of the same host
  // file may hold read ahead
  void ForgetReadAheadOfOthers(const OpenFile& file);
  // whether two open blocks are one host file (then each block call looks
  // at the other's transfers)
  void NoteSharedFiles();
  // a close: gathered blocks written; the space reserved past the end is
  // given back when the file is not opened again next (see kept_reserve_)
  bool FinishTransfers(OpenFile& file, const FileControlBlock* fcb);
  // gives back the space a closed file keeps reserved past its end
  void ReleaseKeptReserve();
  // whether the space of a run of gathered blocks from `start` is reserved
  // (the host, or a test's plan of host calls, may refuse it)
  bool ReserveRun(OpenFile& file, off_t start);
  // a file the host opened only for reading, opened again for writing
  // when that is allowed now
  void ReopenForWriting(OpenFile& file);
  BlockWrite GatheredWrite(OpenFile& file, FileControlBlock& fcb, const uint8_t* area,
                           uint16_t count, bool& taken);

  // dos_block_copy.cpp: copies between open files
  // the state of one RandomBlockCopy
  struct CopyRun;
  // one host transfer of a copy, up to `most` bytes: the bytes moved (0
  // when the source has ended), or nullopt with the copy's result
  std::optional<uint64_t> CopyStretch(CopyRun& run, uint64_t most);
  // a stretch through the copy buffer, for a file system without an
  // in-kernel copy between these files
  std::optional<uint64_t> CopyByReads(CopyRun& run, uint64_t most);
  // what a copy that is not kept leaves: `to` as long as before it
  BlockCopy AbandonCopy(CopyRun& run, CopyResult result);

  // dos_directory.cpp: listings, host names and aliases, search, rename
  // a new descriptor of the directory at `path` (the drive's), or -1 with
  // errno set
  int OpenDirectoryPath(uint8_t drive, const std::string& path) const;
  DosResult OpenDirectory(uint8_t drive, const std::string& below, bool writing,
                          const FileControlBlock* fcb, int& fd);
  // the listing of the drive's current directory, open as `fd`
  DosResult LoadDirectory(uint8_t drive, bool writing, const FileControlBlock* fcb, int& fd,
                          bool search);
  std::string NewHostName(int dir_fd, const DirectoryListing& listing, const DosName& name,
                          const DosName& model_name, std::string_view model_host);
  void RecordHostName(const DirectoryListing& listing, const std::string& host,
                      const DosName& name);
  DosResult RenameFile(FileControlBlock& fcb, bool durable);
  DosResult NextMatch(DirectoryEntry& found);

  // host_save.cpp: END's replacement of a file, held files
  static Stamp StampOf(int fd);
  // the drive's directory, listed into lookup_, without the critical-error
  // box: its descriptor, or -1
  int ListQuietly(uint8_t drive);
  // the drive's directory, opened without the critical-error box, or -1
  int DirectoryQuietly(uint8_t drive) const;
  // the identity of the file a listed name leads to; nullopt when none
  static std::optional<FileIdentity> NameIdentity(int dir_fd, const std::string& host);
  // how one step of a save went: Refused is a failure the step expects
  // (the caller tells it), GivenUp a device error given up in the
  // critical-error box
  enum class Step : uint8_t { Done, Refused, GivenUp };
  // the directory, the names and the new text of one save
  struct SaveFiles;
  // one host step of a save: the test plan may fail it or stop the run
  // before it; EINTR and a retry in the critical-error box repeat it; an
  // errno of `expected` is Refused
  template <class Call>
  Step SaveStep(FaultOp op, uint8_t drive, const FileControlBlock* fcb,
                std::initializer_list<int> expected, Call call);
  // copies the whole of `from` into `to` (cut to its length)
  Step CopyFile(int from, int to, uint8_t drive, const FileControlBlock* fcb);
  // the directory and names of END's replacement, the new text open and the
  // old file looked at; nullopt when all are there
  std::optional<SaveResult> FindSaveFiles(SaveFiles& files, FileControlBlock& saved,
                                          const FileControlBlock& file);
  // a descriptor of the old file for `flags`: the held one, or one opened
  // into `opened`
  int OldFile(const SaveFiles& files, int& opened, int flags);
  // the one place a save gives a file the old file's owner, group and
  // permission bits (as they are at END); Refused when the bits were refused
  Step GiveOwnerAndMode(int fd, const SaveFiles& files);
  Step RemoveName(const SaveFiles& files, const std::string& host);
  Step SyncToDisk(const SaveFiles& files, int fd);
  // the steps of END's replacement
  Step BackupByCopy(const SaveFiles& files);
  Step BackupByLink(const SaveFiles& files);
  Step RewriteInPlace(const SaveFiles& files);
  Step RenameOver(const SaveFiles& files);
  // the held file that is `identity`, or nullptr
  const OpenFile* HeldFile(const FileIdentity& identity) const;

  // dos_locks.cpp: the lock of an edit session
  // flock without waiting, or the test plan's error instead; 0 or an errno
  int TryLock(int fd, int operation, uint8_t drive);

  DriveMap drives_;
  std::array<std::string, DriveMap::kLetters + 1> current_directories_{};
  uint8_t current_drive_ = 3;
  bool verify_ = false;
  uint16_t last_device_error_ = 0;
  CriticalErrorHandler* handler_ = nullptr;
  FaultPlan faults_;
  DirectoryCache directories_;
  // the directory each drive opened last, kept open with the path it was
  // opened by, its identity and its mount
  struct KeptDirectory {
    std::string path;
    int fd = -1;
    FileIdentity identity;
    uint64_t mount = 0;
  };
  mutable std::array<KeptDirectory, DriveMap::kLetters + 1> kept_directories_{};
  std::array<OpenFile, 16> files_{};
  std::array<BlockTransfer, 16> transfers_{};
  // what a copy between files goes through where the kernel cannot copy
  std::vector<uint8_t> copy_buffer_;
  // a file closed between segments keeps the space reserved past its end
  // until another request than a reopen of it comes (giving it back costs a
  // truncation): its descriptor, identity and reservation
  int kept_reserve_fd_ = -1;
  FileIdentity kept_reserve_identity_;
  BlockTransfer kept_reserve_;
  // which file was read last, and when (a monotonic clock, nanoseconds):
  // bytes read ahead are checked against the file when reading resumes
  // after anything else
  bool files_shared_ = false;
  int last_read_file_ = -1;
  int64_t last_read_at_ = 0;
  uint32_t next_serial_ = 1;
  // the listing LoadDirectory gave last (kept by directories_)
  const DirectoryListing* lookup_ = nullptr;
  // what a search walks: the directory as it was at SearchFirst
  DirectoryListing search_listing_;
  int search_fd_ = -1;
  size_t search_index_ = 0;
  bool search_active_ = false;
  FileControlBlock search_pattern_;
  std::vector<std::string> arguments_;
};

}  // namespace scrivon

#include "files/session_files.h"

#include <algorithm>
#include <cstring>

#include "files/device_errors.h"
#include "files/file_slot.h"
#include "files/files_context.h"
#include "files/hangup_save.h"
#include "platform/dos.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr std::string_view kReadOnlyNotice = "File is WRITE PROTECTED. Read Only option is on.\n"sv;
constexpr std::string_view kInPlaceNotice =
    "Directory is WRITE PROTECTED. File is edited in place.\n"sv;

constexpr std::string_view kLinkInPlaceNotice =
    "Link target has NO drive letter. File is edited in place.\n"sv;

constexpr std::string_view kEditedNotice =
    "File is being EDITED in another session. Read Only option is on.\n"sv;
constexpr std::string_view kOutputEditedNotice =
    "Output file is being EDITED in another session. Read Only option is on.\n"sv;

// A size of 4294967295 bytes still passes; 4294967296 is already TooLarge.
constexpr uint64_t kPositionLimit = uint64_t{1} << 32;

// the file is another session's: nothing of it is changed, nothing made
void ReadOnlyWhileEdited(FilesContext& ed, std::string_view notice) {
  ed.profile.SetFileOption(file_option::kReadOnly, true);
  ed.profile.SetFileOption(file_option::kEditInPlace, false);
  SetStartNotice(ed.files, notice);
}

}  // namespace

NamedFile ExamineNamedFile(FilesContext& ed, const FileControlBlock& fcb) {
  HostFacts facts;
  ActivateFile(ed, fcb);
  const DosResult r = ed.dos.Examine(fcb, facts);
  // RequestGivenUp stands first so that it is called even when r alone would decide.
  if (RequestGivenUp(ed) || r == DosResult::DeviceError) return NamedFile::DeviceError;
  if (facts.kind == HostFacts::Kind::Other) return NamedFile::NotAFile;
  if (facts.size >= kPositionLimit) return NamedFile::TooLarge;
  return NamedFile::Usable;
}

void ApplyInputAccess(FilesContext& ed) {
  FilesState& files = ed.files;
  Profile& profile = ed.profile;
  HostFacts facts;
  ActivateFile(ed, files.Input().fcb);
  const DosResult r = ed.dos.Examine(files.Input().fcb, facts);
  RequestGivenUp(ed);
  if (r != DosResult::Ok || facts.kind != HostFacts::Kind::Regular) return;
  // Read Only wins over the checks below: the return leaves edit in place off and keeps the later
  // notice from replacing this one.
  if (!facts.writable) {
    profile.SetFileOption(file_option::kReadOnly, true);
    profile.SetFileOption(file_option::kEditInPlace, false);
    SetStartNotice(ed.files, kReadOnlyNotice);
    return;
  }
  // the TMP and BAK of a link are made beside the file it leads to: where
  // that cannot be named, nor can they, and the link must not be replaced
  FileControlBlock target;
  // LinkTarget is asked only for a link, and just its success counts here; the target's name is
  // not used.
  const bool unreachable = facts.link && !ed.dos.LinkTarget(files.Input().fcb, target);
  RequestGivenUp(ed);
  if (!facts.directory_writable || unreachable) {
    profile.SetFileOption(file_option::kEditInPlace, true);
    profile.SetFileOption(file_option::kBackupFile, false);
    SetStartNotice(ed.files, unreachable ? kLinkInPlaceNotice : kInPlaceNotice);
  }
}

bool LockEditedFile(FilesContext& ed, SlotId id) {
  const FileSlot& slot = ed.files.Slot(id);
  // a new file's output is held for the session like an input, so that
  // its one descriptor keeps the lock
  ed.dos.Hold(slot.fcb);
  if (ed.dos.Lock(slot.fcb) != FileLock::Busy) return true;
  // a file created a moment ago may be another session's new file by now:
  // this run removes nothing of it
  if (id == SlotId::Output) ed.files.OutputCreated = false;
  ReadOnlyWhileEdited(ed, kEditedNotice);
  return false;
}

bool OutputEditedElsewhere(FilesContext& ed) {
  if (ed.dos.LockOf(ed.files.Output().fcb) != FileLock::Busy) return false;
  ReadOnlyWhileEdited(ed, kOutputEditedNotice);
  return true;
}

void UseInterimName(FilesContext& ed) {
  FilesState& files = ed.files;
  FileSlot& out = files.Output();
  const FileSlot& in = files.Input();
  out.fcb = in.fcb;
  out.fcb.handle = -1;
  // the spelling of the input as it stands on the disk, whatever case the
  // name was typed in: the open input has it
  DeriveSpelling(out.fcb, in.fcb);
  // a symbolic link stays a link: its target is the file saved
  FileControlBlock target;
  ActivateFile(ed, in.fcb);
  if (ed.dos.LinkTarget(in.fcb, target)) {
    out.fcb.drive = target.drive;
    out.fcb.SetName(target.Name());
    out.fcb.spelling = target.spelling;
  }
  RequestGivenUp(ed);
  std::memcpy(out.kept_extension.data(), out.fcb.extension, 3);
  std::memcpy(out.fcb.extension, "TMP", 3);
}

std::string KeepForeignInterim(FilesContext& ed) {
  FileSlot& out = ed.files.Output();
  HostFacts facts;
  ActivateFile(ed, out.fcb);
  ed.dos.Examine(out.fcb, facts);
  RequestGivenUp(ed);
  if (facts.kind != HostFacts::Kind::Regular) return {};
  if (facts.size == 0) {
    // it holds nothing: a start that died before writing to it
    FileControlBlock empty = out.fcb;
    empty.handle = -1;
    ActivateFile(ed, empty);
    ed.dos.Delete(empty);
    RequestGivenUp(ed);
    return {};
  }
  for (int attempt = 0; attempt < kSaveNameTries; ++attempt) {
    FileControlBlock rename = out.fcb;
    rename.handle = -1;
    DosName kept = out.fcb.Name();
    SaveExtension(attempt, kept.data() + 8);
    rename.SetNewName(kept);
    ActivateFile(ed, rename);
    const DosResult r = ed.dos.Rename(rename);
    RequestGivenUp(ed);
    if (r == DosResult::AlreadyExists) continue;
    if (r != DosResult::Ok) return {};
    return "Earlier file " + DosNameText(out.fcb.Name()) + " kept as " + DosNameText(kept) +
           ".\r\n";
  }
  return {};
}

std::optional<CreatedOutputFile> CreatedOutput(const FilesState& files) {
  const FileSlot& out = files.Output();
  if (!files.OutputCreated) return std::nullopt;
  CreatedOutputFile created;
  created.name.drive = out.fcb.drive;
  created.name.SetName(out.fcb.Name());
  created.name.spelling = out.fcb.spelling;
  created.written = out.WritePosition != 0 || out.write_pointer != 0;
  return created;
}

void RemoveFile(FilesContext& ed, FileControlBlock fcb) {
  const bool unattended = ed.files.Unattended;
  // nobody answers a dialog any more
  ed.files.Unattended = true;
  ActivateFile(ed, fcb);
  ed.dos.Delete(fcb);
  RequestGivenUp(ed);
  // fcb is this function's own copy and ends with it, so ActiveFile must not go on pointing there.
  ed.files.ActiveFile = nullptr;
  ed.files.Unattended = unattended;
}

void RemoveEmptyOutput(FilesContext& ed) {
  const std::optional<CreatedOutputFile> created = CreatedOutput(ed.files);
  ed.files.OutputCreated = false;
  ed.dos.Unwatch();
  if (!created || created->written) return;
  CloseSlot(ed, SlotId::Output);
  RemoveFile(ed, created->name);
}

void SetStartNotice(FilesState& files, std::string_view notice) {
  const size_t n = std::min(notice.size(), files.start_notice.size());
  std::copy_n(notice.begin(), n, files.start_notice.begin());
  // The size is kept in eight bits, so start_notice must not grow beyond 255 characters.
  files.start_notice_size = static_cast<uint8_t>(n);
}

std::string_view TakeStartNotice(FilesState& files) {
  // The view points into files.start_notice: taking it resets only the size, and the next
  // SetStartNotice overwrites the characters.
  const std::string_view notice(files.start_notice.data(), files.start_notice_size);
  files.start_notice_size = 0;
  return notice;
}

}  // namespace scrivon

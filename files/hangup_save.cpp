// The save on the way out. The SAV file is written through the OUTPUT slot
// with the machinery END uses, so it holds exactly what END would have
// produced: it starts with what the file being written already holds (the
// lines PUT wrote, read back from it), then the block not yet written, the
// buffer, and the input not yet read. The output file itself (NAME.TMP, or
// the input under Edit-in-Place) is left as it is. After a disk-full
// recovery the text before the new file stays in the file on the full
// diskette, as it would after END.

#include "files/hangup_save.h"

#include <algorithm>
#include <array>
#include <optional>

#include "files/device_errors.h"
#include "files/file_slot.h"
#include "files/files_context.h"
#include "files/session_files.h"
#include "platform/console.h"
#include "screen/text_bytes.h"
#include "text/text_buffer.h"
#include "text/window.h"

namespace scrivon {
namespace {

FileSlot& SlotOf(FilesContext& ed, SlotId id) { return ed.files.Slot(id); }

bool InEditSession(const FilesContext& ed) {
  switch (ed.session.edit_mode) {
    case EditMode::Text:
    case EditMode::Input:
    case EditMode::Line:
    case EditMode::Command:
    case EditMode::View: return true;
    default: return false;
  }
}

bool WindowChanged(const FilesContext& ed) {
  for (const Row& row : ed.text.RowTable) {
    if (IsTextLine(row.line) && row.line->IsChanged()) return true;
  }
  return false;
}

bool TextDiffersFromFiles(const FilesContext& ed) {
  if (ed.text.buffer.TextModified() || WindowChanged(ed)) return true;
  // a rewrite in place has begun: the input file alone no longer holds it
  const FileSlot& input = ed.files.Input();
  return WriteTarget(ed) == SlotId::Input && (input.WritePosition != 0 || input.write_pointer != 0);
}

// the new file, as NAME.SAV or the next free name, on the drive of `model`
// or else on the default drive
bool CreateSaveFile(FilesContext& ed, const FileControlBlock& model, FileControlBlock& file) {
  const uint8_t home = model.drive != 0 ? model.drive : ed.dos.CurrentDrive() + 1;
  const uint8_t fallback = ed.dos.CurrentDrive() + 1;
  const int drive_count = home == fallback ? 1 : 2;
  for (int d = 0; d < drive_count; ++d) {
    for (int attempt = 0; attempt < kSaveNameTries; ++attempt) {
      file = FileControlBlock{};
      file.drive = d == 0 ? home : fallback;
      DosName name = model.Name();
      SaveExtension(attempt, name.data() + 8);
      file.SetName(name);
      DeriveSpelling(file, model);
      ActivateFile(ed, file);
      const DosResult created = ed.dos.CreateNew(file);
      RequestGivenUp(ed);
      if (created == DosResult::Ok) {
        file.record_size = 1;
        // the saved text is no easier to read than the file it comes from
        ed.dos.ShareModeOf(file, ed.files.Input().fcb);
        return true;
      }
      if (created != DosResult::AlreadyExists) break;
    }
  }
  return false;
}

// copies the first `length` bytes of `source` (by name) into the open file;
// returns the bytes copied
uint32_t CopyPrefix(FilesContext& ed, const FileControlBlock& source, FileControlBlock& file,
                    uint32_t length, std::array<uint8_t, kBlockSize>& area) {
  if (length == 0) return 0;
  FileControlBlock from;
  from.drive = source.drive;
  from.SetName(source.Name());
  ActivateFile(ed, from);
  if (ed.dos.Open(from) != DosResult::Ok) {
    ed.files.ActiveFile = nullptr;
    return 0;
  }
  uint32_t done = 0;
  while (done < length) {
    const uint16_t want = static_cast<uint16_t>(std::min<uint32_t>(kBlockSize, length - done));
    from.random_record = done;
    ActivateFile(ed, from);
    const BlockRead read = ed.dos.RandomBlockRead(from, area.data(), want);
    if (read.count == 0) break;
    file.random_record = done;
    ActivateFile(ed, file);
    const BlockWrite written = ed.dos.RandomBlockWrite(file, area.data(), read.count);
    done += written.count;
    if (written.result != WriteResult::Complete || read.result != ReadResult::Complete) break;
  }
  ActivateFile(ed, from);
  ed.dos.Close(from);
  RequestGivenUp(ed);
  ed.files.ActiveFile = nullptr;
  return done;
}

// the window's changes go into the buffer; when they do not fit, the text
// in front of the window is written out first to make room
bool CommitAll(FilesContext& ed) {
  TextState& text = ed.text;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (CommitWindow(ed)) return true;
    std::optional<TextPos> first;
    for (const Row& row : text.RowTable) {
      if (IsTextLine(row.line)) {
        first = row.line->text_position;
        break;
      }
    }
    if (!first || *first == kTextStart) return false;
    const uint16_t before = text.buffer.text_end;
    if (!WriteOutputLines(ed, *first)) return false;
    const uint16_t removed = static_cast<uint16_t>(before - text.buffer.text_end);
    if (removed == 0) return false;
    for (Row& row : text.RowTable) {
      if (IsTextLine(row.line))
        row.line->text_position = static_cast<TextPos>(row.line->text_position - removed);
    }
  }
  return false;
}

// END's copy of the rest of the file, into the OUTPUT slot
bool WriteEverything(FilesContext& ed) {
  TextBuffer& buf = ed.text.buffer;
  const FileSlot& input = ed.files.Input();
  const uint16_t reserve = FinalReserve(ed.session.line_marks);
  buf.ReadLimit = buf.size > reserve ? static_cast<uint16_t>(buf.size - reserve) : 0;
  for (;;) {
    if (!WriteOutputLines(ed, std::nullopt)) return false;
    if (!input.Has(FileSlot::Assigned) || input.Has(FileSlot::NewFile) ||
        input.Has(FileSlot::AtEnd)) {
      return true;
    }
    const uint32_t position = input.ReadPosition;
    const uint16_t left = input.read_left;
    const uint16_t text_end = buf.text_end;
    const uint8_t flags = input.flags;
    try {
      ReadInputLines(ed, kAllLines);
    } catch (const KeysRanOut&) {
      // the warning about split lines waits for a key nobody can press; the
      // lines are in the buffer by then
    }
    if (input.ReadPosition == position && input.read_left == left && buf.text_end == text_end &&
        input.flags == flags) {
      return false;
    }
  }
}

// nothing, or no more than an end mark
bool HoldsNoText(FilesContext& ed, const FileControlBlock& file) {
  FileControlBlock named;
  named.drive = file.drive;
  named.SetName(file.Name());
  named.record_size = 1;
  ActivateFile(ed, named);
  const DosResult sized = ed.dos.FileSize(named);
  RequestGivenUp(ed);
  ed.files.ActiveFile = nullptr;
  return sized == DosResult::Ok && named.random_record <= 1;
}

}  // namespace

void SaveExtension(int attempt, char extension[3]) {
  if (attempt <= 0) {
    extension[0] = 'S';
    extension[1] = 'A';
    extension[2] = 'V';
  } else if (attempt < 10) {
    extension[0] = 'S';
    extension[1] = 'A';
    extension[2] = static_cast<char>('0' + attempt);
  } else {
    extension[0] = 'S';
    extension[1] = static_cast<char>('0' + attempt / 10 % 10);
    extension[2] = static_cast<char>('0' + attempt % 10);
  }
}

HangUpSave SaveOnHangUp(FilesContext& ed) {
  ed.files.Unattended = true;
  HangUpSave outcome;
  if (!InEditSession(ed) || ed.profile.ReadOnly()) return outcome;
  if (!TextDiffersFromFiles(ed)) return outcome;

  // what the file being written holds so far, and its block not yet written
  const SlotId target = WriteTarget(ed);
  FileSlot& from = SlotOf(ed, target);
  const FileControlBlock model = from.fcb;
  const uint32_t prefix = from.WritePosition;
  std::array<uint8_t, kBlockSize> pending{};
  uint16_t pending_size = from.write_pointer;
  std::copy_n(from.WriteBlock.begin(), pending_size, pending.begin());
  // a block that was being closed may end in its end mark already
  if (pending_size > 0 && pending[pending_size - 1] == kEndMark) --pending_size;
  from.write_pointer = 0;

  FileSlot& out = SlotOf(ed, SlotId::Output);
  CloseSlot(ed, SlotId::Output);
  FileControlBlock file;
  if (!CreateSaveFile(ed, model, file)) {
    ed.files.ActiveFile = nullptr;
    outcome.result = HangUpResult::Failed;
    outcome.file = file;
    return outcome;
  }
  out = FileSlot{};
  out.fcb = file;
  out.flags = FileSlot::Assigned | FileSlot::IsOpen;
  out.WritePosition = CopyPrefix(ed, model, out.fcb, prefix, out.WriteBlock);
  bool complete = out.WritePosition == prefix;
  outcome.holds_written = complete;
  out.WriteBlock.fill(kEndMark);
  std::copy_n(pending.begin(), pending_size, out.WriteBlock.begin());
  out.write_pointer = pending_size;

  // from here on everything goes to the new file, END's way
  ed.profile.SetFileOption(file_option::kEditInPlace, false);
  ed.files.WriterCaughtUp = false;
  // the data reaches the disk before the run ends
  ed.dos.SetVerify(true);
  complete = CommitAll(ed) && complete;
  complete = WriteEverything(ed) && complete;
  if (!(EnsureOpen(ed, SlotId::Output) && CloseWithEndMark(ed, SlotId::Output))) {
    complete = false;
    CloseSlot(ed, SlotId::Output);
  }
  // lines already given to the extract file are kept too
  if (ed.files.Extract().Has(FileSlot::Assigned) && EnsureOpen(ed, SlotId::Extract)) {
    CloseWithEndMark(ed, SlotId::Extract);
  }
  CloseSlot(ed, SlotId::Input);
  ed.files.ActiveFile = nullptr;
  outcome.file = out.fcb;
  if (!complete && HoldsNoText(ed, out.fcb)) {
    // a full disk took even the first block: an empty file helps nobody
    RemoveFile(ed, out.fcb);
    outcome.result = HangUpResult::Failed;
    return outcome;
  }
  outcome.result = complete ? HangUpResult::Saved : HangUpResult::Partial;
  return outcome;
}

HangUpSave SaveAndTidy(FilesContext& ed) {
  // an output this run created holds nothing that is not elsewhere when it
  // is still empty, or once the SAV file holds all it held (an END cut
  // short on a full disk leaves a part of the text in it alone)
  const std::optional<CreatedOutputFile> created = CreatedOutput(ed.files);
  HangUpSave saved = SaveOnHangUp(ed);
  if (!created) return saved;
  if (!created->written || saved.result == HangUpResult::Saved ||
      (saved.result == HangUpResult::Partial && saved.holds_written)) {
    RemoveFile(ed, created->name);
  } else {
    saved.kept_output = created->name;
  }
  return saved;
}

bool KeepGivenUpText(FilesContext& ed) {
  const bool unattended = ed.files.Unattended;
  const bool verify = ed.dos.Verify();
  const bool in_place = ed.profile.FileOption(file_option::kEditInPlace);
  const HangUpSave saved = SaveAndTidy(ed);
  ed.files.Unattended = unattended;
  ed.dos.SetVerify(verify);
  ed.profile.SetFileOption(file_option::kEditInPlace, in_place);
  if (saved.result == HangUpResult::NothingToSave) return false;
  FilesState& files = ed.files;
  if (files.kept_text_count < files.kept_texts.size())
    files.kept_texts[files.kept_text_count] = saved;
  if (files.kept_text_count < UINT8_MAX) ++files.kept_text_count;
  return true;
}

}  // namespace scrivon

#include "files/file_slot.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "files/device_errors.h"
#include "files/files_context.h"
#include "files/recovery.h"
#include "platform/console.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/text_bytes.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr Template kDiskFull = "Diskette on Drive  : is FULL!!\n"sv;
constexpr Template kDirectoryError = "Directory ERROR on Drive   File may be LOST!!\n"sv;
constexpr Template kInputChanged =
    "Input file CHANGED by another program. Continue?  {Y or N} \x10 \n"sv;
constexpr Template kInputReplaced =
    "Input file REPLACED by another program. Continue?  {Y or N} \x10 \n"sv;

FileSlot& SlotOf(FilesContext& ed, SlotId id) { return ed.files.Slot(id); }

// the slot's file named for the critical-error box
void Activate(FilesContext& ed, const FileSlot& slot) { ActivateFile(ed, slot.fcb); }

void DriveError(FilesContext& ed, const FileSlot& slot, Template message) {
  MessageBuffer text(message);
  text.Fill("Drive  ", "Drive "s + DriveLetter(ed, slot));
  ErrorMessage(ed, text.text());
}

void EmptyWriteBlock(FileSlot& slot) {
  slot.write_pointer = 0;
  slot.WriteBlock.fill(kEndMark);
}

bool OpenOrCreate(FilesContext& ed, SlotId id, bool create) {
  FileSlot& slot = SlotOf(ed, id);
  if (!slot.Has(FileSlot::Assigned) || slot.Has(FileSlot::IsOpen)) return false;
  slot.fcb.ResetTransfer();
  slot.Clear(FileSlot::LastBlock | FileSlot::AtEnd | FileSlot::BlockLoaded);
  slot.read_pointer = 0;
  slot.read_left = 0;
  slot.ReadPosition = 0;
  slot.surveyed = false;
  slot.settled_left = 0;
  slot.cr_pending = false;
  slot.drop_told = false;
  slot.pieces_told = false;
  slot.first_end_read = false;
  EmptyWriteBlock(slot);
  slot.WritePosition = 0;
  // a fresh start: a file the block still holds from before goes
  ed.dos.Forget(slot.fcb);
  Activate(ed, slot);
  // NAME.TMP is never made over a file of that name this run did not make
  // (start-up keeps one it finds; one it could not keep stays as it is)
  const bool interim = id == SlotId::Output && slot.Has(FileSlot::InterimOutput);
  const DosResult result = !create   ? ed.dos.Open(slot.fcb)
                           : interim ? ed.dos.CreateNew(slot.fcb)
                                     : ed.dos.Create(slot.fcb);
  if (result == DosResult::Ok) {
    slot.fcb.record_size = 1;
    slot.Set(FileSlot::IsOpen);
    // the input is one file for the whole session
    if (id == SlotId::Input && !create) ed.dos.Hold(slot.fcb);
    if (id == SlotId::Output && create) {
      ed.files.OutputCreated = true;
      ed.dos.WatchWhileEmpty(slot.fcb);
      // the interim copy of the text is no easier to read than the file
      if (slot.Has(FileSlot::InterimOutput))
        ed.dos.ShareModeOf(slot.fcb, SlotOf(ed, SlotId::Input).fcb);
    }
    return true;
  }
  if (RequestGivenUp(ed) || result == DosResult::DeviceError) return false;
  if (create) {
    DriveError(ed, slot, kDirectoryFullMessage);
  } else {
    ErrorMessage(ed, kFileNotFoundMessage);
  }
  return false;
}

// one block write of the WriteBlock at WritePosition, the disk-full dialog
// included; `id` becomes the slot the text continues in
bool WriteBlockOut(FilesContext& ed, SlotId& id) {
  for (;;) {
    FileSlot& slot = SlotOf(ed, id);
    slot.fcb.random_record = slot.WritePosition;
    Activate(ed, slot);
    const BlockWrite written =
        ed.dos.RandomBlockWrite(slot.fcb, slot.WriteBlock.data(), slot.write_pointer);
    if (written.result == WriteResult::Complete) {
      slot.WritePosition += written.count;
      EmptyWriteBlock(slot);
      return true;
    }
    if (written.result == WriteResult::Failed) {
      RequestGivenUp(ed);
      return false;
    }
    if (id != SlotId::Input && id != SlotId::Output) {
      DriveError(ed, slot, kDiskFull);
      return false;
    }
    if (!DiskFullRecovery(ed, id)) return false;
    if (id == SlotId::Input) {
      // the in-place rewrite goes on in a new file through OUTPUT: the
      // block that failed is the first one written there
      FileSlot& output = SlotOf(ed, SlotId::Output);
      output.WriteBlock = slot.WriteBlock;
      output.write_pointer = slot.write_pointer;
      EmptyWriteBlock(slot);
      ed.profile.SetFileOption(file_option::kEditInPlace, false);
      id = SlotId::Output;
    }
  }
}

// FlushWriteBlock; `id` becomes the slot the text continues in
bool FlushAndFollow(FilesContext& ed, SlotId& id) {
  FileSlot& slot = SlotOf(ed, id);
  if (slot.write_pointer == 0) return true;
  // rewriting in place: a block that would reach the input not yet read
  // waits until more has been read (the check allows for blocks that do not
  // start on a 512-byte boundary)
  if (HoldsUnreadInput(slot) && slot.WritePosition + slot.write_pointer > slot.ReadPosition) {
    ed.files.WriterCaughtUp = true;
    return true;
  }
  if (!WriteBlockOut(ed, id)) return false;
  const FileSlot& written = SlotOf(ed, id);
  if (HoldsUnreadInput(written) && written.ReadPosition <= written.WritePosition) {
    ed.files.WriterCaughtUp = true;
  }
  return true;
}

}  // namespace

void ChooseLineEnds(FilesContext& ed, std::string_view setting) {
  FilesState& files = ed.files;
  const auto is = [setting](std::string_view word) {
    return std::equal(setting.begin(), setting.end(), word.begin(), word.end(),
                      [](char a, char b) { return (a | 0x20) == b; });
  };
  const bool crlf = is("crlf");
  const bool lf = is("lf");
  files.line_ends_follow_input = !crlf && !lf;
  files.line_ends = crlf ? LineEnds::CrLf : LineEnds::Lf;
  files.end_mark = crlf;
  ed.session.line_marks = crlf ? LineMarks::Plain : lf ? LineMarks::Pieces : LineMarks::Own;
}

bool HoldsUnreadInput(const FileSlot& slot) {
  return slot.Has(FileSlot::KeptOpen) && !slot.Has(FileSlot::LastBlock) &&
         !slot.Has(FileSlot::AtEnd);
}

char DriveLetter(const FilesContext& ed, const FileSlot& slot) {
  const uint8_t drive = slot.fcb.drive != 0 ? slot.fcb.drive : ed.dos.CurrentDrive() + 1;
  return static_cast<char>('A' + drive - 1);
}

bool OpenSlot(FilesContext& ed, SlotId id) { return OpenOrCreate(ed, id, false); }

bool OpenSlotInPlace(FilesContext& ed, SlotId id) {
  FileSlot& slot = SlotOf(ed, id);
  if (!slot.Has(FileSlot::Assigned) || slot.Has(FileSlot::IsOpen)) return false;
  slot.Set(FileSlot::KeptOpen);
  if (OpenOrCreate(ed, id, false)) return true;
  slot.Clear(FileSlot::KeptOpen);
  return false;
}

bool CreateSlot(FilesContext& ed, SlotId id) { return OpenOrCreate(ed, id, true); }

void CloseSlot(FilesContext& ed, SlotId id) {
  FileSlot& slot = SlotOf(ed, id);
  const bool open = slot.Has(FileSlot::IsOpen) || ed.dos.IsOpen(slot.fcb);
  slot.Clear(FileSlot::IsOpen);
  if (!open) return;
  Activate(ed, slot);
  ed.dos.Close(slot.fcb);
  RequestGivenUp(ed);
}

bool EnsureOpen(FilesContext& ed, SlotId id) {
  FileSlot& slot = SlotOf(ed, id);
  if (slot.Has(FileSlot::IsOpen) && ed.dos.IsOpen(slot.fcb)) return true;
  // a read slot past its last block needs no file
  if (!slot.Has(FileSlot::KeptOpen) && slot.Has(FileSlot::LastBlock | FileSlot::AtEnd)) {
    return true;
  }
  for (;;) {
    Activate(ed, slot);
    // the open leaves the slot's positions alone: the transfer continues
    // where it stopped
    if (ed.dos.Open(slot.fcb) == DosResult::Ok) {
      slot.fcb.record_size = 1;
      slot.Set(FileSlot::IsOpen);
      if (id == SlotId::Input) ed.dos.Hold(slot.fcb);
      return true;
    }
    RequestGivenUp(ed);
    if (ReopenDialog(ed, id) != ReopenReply::Retry) return false;
  }
}

bool CloseBetweenSegments(FilesContext& ed, SlotId id) {
  if (!FlushWriteBlock(ed, id)) return false;
  FileSlot& slot = SlotOf(ed, id);
  if (!slot.Has(FileSlot::KeptOpen)) {
    CloseSlot(ed, id);
    return true;
  }
  // a file kept open holds every block written so far between segments
  Activate(ed, slot);
  if (ed.dos.Commit(slot.fcb) == DosResult::Ok) return true;
  RequestGivenUp(ed);
  return false;
}

bool CloseWithEndMark(FilesContext& ed, SlotId id) {
  if (!SlotOf(ed, id).Has(FileSlot::IsOpen)) return true;
  // a block held back would cover input not yet read: only a caller that
  // ends an in-place rewrite before the input's end gets there, and nothing
  // is cut off then
  if (SlotOf(ed, id).WriteSpace() == 0 &&
      (!FlushAndFollow(ed, id) || SlotOf(ed, id).WriteSpace() == 0)) {
    return false;
  }
  const SlotId started = id;
  FileSlot* slot = &SlotOf(ed, id);
  const bool end_mark = ed.files.WrittenEndMark();
  if (end_mark) slot->WriteBlock[slot->write_pointer++] = kEndMark;
  const bool flushed = FlushAndFollow(ed, id);
  slot = &SlotOf(ed, id);
  if (!flushed || slot->write_pointer != 0) {
    // the end mark comes out again, so that a later attempt does not leave
    // one inside the text
    if (end_mark && slot->write_pointer != 0 &&
        slot->WriteBlock[slot->write_pointer - 1] == kEndMark) {
      --slot->write_pointer;
    }
    return false;
  }
  if (id != started) {
    // the in-place rewrite went on in a new file: the input keeps its length
    FileSlot& input = SlotOf(ed, started);
    input.Clear(FileSlot::BlockLoaded | FileSlot::LastBlock | FileSlot::KeptOpen);
    CloseSlot(ed, started);
  }
  if (slot->Has(FileSlot::KeptOpen)) {
    // a text rewritten in place that became shorter loses its old tail
    slot->fcb.random_record = slot->WritePosition;
    Activate(ed, *slot);
    const BlockWrite cut = ed.dos.RandomBlockWrite(slot->fcb, slot->WriteBlock.data(), 0);
    if (cut.result != WriteResult::Complete) {
      if (!RequestGivenUp(ed)) DriveError(ed, *slot, kDirectoryError);
      return false;
    }
  }
  slot->Clear(FileSlot::IsOpen | FileSlot::BlockLoaded | FileSlot::LastBlock | FileSlot::KeptOpen);
  Activate(ed, *slot);
  const DosResult closed = ed.dos.Close(slot->fcb);
  if (closed == DosResult::Ok) return true;
  if (!RequestGivenUp(ed) && closed != DosResult::DeviceError)
    DriveError(ed, *slot, kDirectoryError);
  return false;
}

BlockLoad LoadReadBlock(FilesContext& ed, SlotId id) {
  FileSlot& slot = SlotOf(ed, id);
  slot.Clear(FileSlot::BlockLoaded);
  if (slot.Has(FileSlot::LastBlock)) {
    slot.Clear(FileSlot::LastBlock);
    slot.Set(FileSlot::AtEnd);
    return BlockLoad::EndOfFile;
  }
  if (slot.Has(FileSlot::AtEnd)) return BlockLoad::EndOfFile;
  // bytes not yet taken (a character cut by the block's end) go in front
  const uint16_t kept = slot.read_left;
  if (kept != 0)
    std::memmove(slot.ReadBlock.data(), slot.ReadBlock.data() + slot.read_pointer, kept);
  slot.read_pointer = 0;
  slot.fcb.random_record = slot.ReadPosition;
  Activate(ed, slot);
  const BlockRead read =
      ed.dos.RandomBlockRead(slot.fcb, slot.ReadBlock.data() + kept, kBlockSize - kept);
  if (read.result == ReadResult::Failed) {
    RequestGivenUp(ed);
    if (kept != 0) slot.Set(FileSlot::BlockLoaded);
    return BlockLoad::Failed;
  }
  slot.read_left = static_cast<uint16_t>(kept + read.count);
  slot.ReadPosition += read.count;
  if (read.result != ReadResult::Complete) {
    if (!slot.Has(FileSlot::KeptOpen)) CloseSlot(ed, id);
    if (slot.read_left == 0) {
      slot.Set(FileSlot::AtEnd);
      return BlockLoad::EndOfFile;
    }
    // the bytes are taken first; the end of the file follows them
    slot.Set(FileSlot::LastBlock);
  }
  slot.Set(FileSlot::BlockLoaded);
  return BlockLoad::Loaded;
}

bool FlushWriteBlock(FilesContext& ed, SlotId id) { return FlushAndFollow(ed, id); }

bool StopPending(FilesContext& ed) { return !ed.files.Unattended && ed.console.StopSignal() != 0; }

void StopIfSignalled(FilesContext& ed) {
  if (StopPending(ed)) throw TerminalSignalled(ed.console.StopSignal());
}

void ResetSlot(FilesContext& ed, SlotId id) {
  CloseSlot(ed, id);
  ed.dos.Forget(SlotOf(ed, id).fcb);
  if (id == SlotId::Output) {
    ed.files.OutputCreated = false;
    ed.dos.Unwatch();
  }
  SlotOf(ed, id) = FileSlot{};
}

bool ConfirmInputUnchanged(FilesContext& ed) {
  FileSlot& in = SlotOf(ed, SlotId::Input);
  if (!in.Has(FileSlot::Assigned) || in.Has(FileSlot::NewFile)) return true;
  Activate(ed, in);
  const FileChange change = ed.dos.ChangeOf(in.fcb);
  RequestGivenUp(ed);
  // a name that has gone is the reopen dialog of the open that follows
  if (change == FileChange::None || change == FileChange::Gone) return true;
  // END asks before it begins and again before it replaces the file; in
  // between it reads on from the file held
  if (ed.files.SavingAll) return true;
  if (!ed.files.Unattended &&
      !AskYesNo(ed, change == FileChange::Replaced ? kInputReplaced : kInputChanged)) {
    return false;
  }
  // the text goes on from the file held, the version the session began with
  Activate(ed, in);
  ed.dos.AcceptChange(in.fcb);
  in.unchanged_known = false;
  RequestGivenUp(ed);
  return true;
}

}  // namespace scrivon

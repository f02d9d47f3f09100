#include "files/unread_copy.h"

#include "files/byte_runs.h"
#include "files/device_errors.h"
#include "files/file_charset.h"
#include "files/file_slot.h"
#include "files/files_context.h"
#include "screen/text_bytes.h"
#include "text/text_buffer.h"

namespace scrivon {
namespace {

// the stop signals, looked at between the pieces of the copy
class SignalStop final : public TransferStop {
 public:
  explicit SignalStop(FilesContext& ed) : ed_(ed) {}
  bool StopNow() override { return StopPending(ed_); }

 private:
  FilesContext& ed_;
};

// the input's bytes from..to come back from reading as they are: as the
// survey of the whole file found them, or else looked at a piece at a time
// through the survey block
bool ReadsBackExactly(FilesContext& ed, const FileSlot& in, uint32_t from, uint32_t to) {
  if (in.unchanged_known) return in.changed_until <= from;
  uint8_t* block = ed.files.survey_block.data();
  UnchangedBytes unchanged;
  for (uint32_t at = from; at < to;) {
    const size_t want = std::min<size_t>(to - at, kSurveyBlockSize);
    const size_t got = ed.dos.Look(in.fcb, at, block, want);
    if (got != want) return false;
    unchanged.Take(block, got);
    if (unchanged.ChangedUntil() != 0) return false;
    at += static_cast<uint32_t>(got);
  }
  return unchanged.ChangedUntil() == 0;
}

// whether the rest of the input may be copied now: the text is written out
// to OUTPUT, and the input is read in its own form
bool MayCopy(FilesContext& ed) {
  const FilesState& files = ed.files;
  const FileSlot& in = files.Input();
  if (ed.session.line_marks != LineMarks::Own) return false;
  if (WriteTarget(ed) != SlotId::Output || ed.text.buffer.text_end != kTextStart) return false;
  // the rest in the ReadBlock alone (the last block loaded, the file
  // closed) is short, and goes the buffer's way
  if (!in.Has(FileSlot::Assigned) || in.Has(FileSlot::NewFile) || in.Has(FileSlot::AtEnd) ||
      in.Has(FileSlot::LastBlock)) {
    return false;
  }
  // a line given back after a failed read is text already
  if (!in.surveyed || in.settled_left != 0) return false;
  // a file that is not valid UTF-8 where UTF-8 could be read
  return !(Utf8Allowed(files) && in.charset != Charset::Utf8);
}

// the input's end to copy up to: its length, short of a final 0x1A, which
// the output's end mark writes again
uint32_t CopyEnd(FilesContext& ed, const FileSlot& in) {
  const uint32_t size = in.fcb.file_size;
  uint8_t last = 0;
  if (size != 0 && ed.dos.Look(in.fcb, size - 1, &last, 1) == 1 && last == kEndMark) {
    return size - 1;
  }
  return size;
}

UnreadCopy CopyRange(FilesContext& ed, uint32_t from, uint32_t to) {
  FileSlot& in = ed.files.Input();
  if (!EnsureOpen(ed, SlotId::Output)) return UnreadCopy::Failed;
  FileSlot& out = ed.files.Output();
  if (out.write_pointer != 0 && !FlushWriteBlock(ed, SlotId::Output)) return UnreadCopy::Failed;
  in.fcb.random_record = from;
  out.fcb.random_record = out.WritePosition;
  // the critical-error box names the file that failed, the input or OUTPUT
  ActivateFile(ed, out.fcb);
  ed.files.ActiveFile = nullptr;
  SignalStop stop(ed);
  const BlockCopy copied = ed.dos.RandomBlockCopy(in.fcb, out.fcb, to - from, &stop);
  if (copied.result == CopyResult::Failed) {
    RequestGivenUp(ed);
    return UnreadCopy::Failed;
  }
  if (copied.result != CopyResult::Complete) return UnreadCopy::NotCopied;
  out.WritePosition += static_cast<uint32_t>(copied.count);
  // the reading goes on after the bytes copied, with nothing held
  in.ReadPosition = from + static_cast<uint32_t>(copied.count);
  in.read_pointer = 0;
  in.read_left = 0;
  in.cr_pending = false;
  in.Clear(FileSlot::BlockLoaded | FileSlot::LastBlock);
  // the copy went on with any line the output had left open, to its end
  ed.files.output_line_open = false;
  ed.text.continues_output = false;
  return CloseBetweenSegments(ed, SlotId::Output) ? UnreadCopy::Copied : UnreadCopy::Failed;
}

}  // namespace

void UnchangedBytes::Take(const uint8_t* p, size_t n) {
  size_t i = 0;
  if (cr_open_ && n != 0) {
    cr_open_ = false;
    if (p[0] == kLineFeed) {
      i = 1;
    } else {
      Changed(taken_);
    }
  }
  while (i < n) {
    i += byte_runs::RunOf<byte_runs::Unchanged>(p + i, n - i);
    if (i == n) break;
    if (p[i] == kCarriageReturn && i + 1 == n) {
      cr_open_ = true;
    } else if (p[i] == kCarriageReturn && p[i + 1] == kLineFeed) {
      ++i;
    } else {
      Changed(taken_ + i + 1);
    }
    ++i;
  }
  taken_ += n;
}

UnreadCopy CopyUnreadInput(FilesContext& ed) {
  if (!MayCopy(ed)) return UnreadCopy::NotCopied;
  FileSlot& in = ed.files.Input();
  // the first byte not yet read: what the ReadBlock still holds, and a CR
  // taken whose line feed is still to come, are in front of ReadPosition
  const uint32_t held = in.read_left + (in.cr_pending ? 1u : 0u);
  if (in.ReadPosition < held) return UnreadCopy::NotCopied;
  const uint32_t from = in.ReadPosition - held;
  // as a further read would: a change refused, or a reopen given up in its
  // dialog, ends the writing
  if (!ConfirmInputUnchanged(ed) || !EnsureOpen(ed, SlotId::Input)) return UnreadCopy::Failed;
  const uint32_t to = CopyEnd(ed, in);
  UnreadCopy result = UnreadCopy::NotCopied;
  if (from < to && ReadsBackExactly(ed, in, from, to)) result = CopyRange(ed, from, to);
  if (!in.Has(FileSlot::KeptOpen)) CloseSlot(ed, SlotId::Input);
  if (result == UnreadCopy::NotCopied) StopIfSignalled(ed);
  return result;
}

}  // namespace scrivon

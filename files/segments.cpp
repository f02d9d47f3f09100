// Moving the text between the files and the buffer, a segment at a time:
// file bytes become buffer lines on the way in (UTF-8 characters with a
// code page 437 form becoming that byte in a UTF-8 text), buffer lines become
// CR LF or LF lines in the file's form on the way out, and END walks the rest
// of the file through.
//
// Rewriting in place: a block is written into the input file only when it
// ends at or below the offset of the next block to read, so nothing unread
// is ever written over (the check allows for blocks that a flush between
// segments left short). The writer looks ahead a whole line: a line that
// would fill the WriteBlock while that block may not yet be written is left
// in the buffer, the block keeps what it holds, and WriterCaughtUp is set.
// Reading then has to move the input on. When the buffer is already past
// ReadLimit, END reads into the reserve one line at a time until a further
// block has come in; only when no room for another line is left does END
// give up, with every line not yet written still in the buffer.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "files/file_charset.h"
#include "files/file_slot.h"
#include "files/files_context.h"
#include "files/line_decoder.h"
#include "files/text_encoding.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/text_bytes.h"
#include "text/text_buffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "text/undo.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr Template kReadingBanner =
    "                         \x1b\x07READING DATA FROM INPUT FILE\n"sv;
constexpr Template kWritingBanner =
    "                         \x1b\x07WRITING DATA TO OUTPUT FILE\n"sv;

// a line holds at most 254 characters and its line feed
constexpr int kLineCounter = kMostLineBytes;
// room a read needs before it starts a line: the longest line, or a last
// piece of one and the line feed added after it
constexpr uint16_t kLineRoom = kMostLineBytes;

enum class ReadMode : uint8_t {
  Normal,      // up to ReadLimit
  IntoReserve  // past ReadLimit, until one more block has come in
};

FileSlot& SlotOf(FilesContext& ed, SlotId id) { return ed.files.Slot(id); }

uint16_t Room(const TextBuffer& buf) { return static_cast<uint16_t>(buf.size - buf.text_end); }

// whether a line may start at `end`, the text's end
bool MayStartLineAt(const TextBuffer& buf, TextPos end, ReadMode mode) {
  if (buf.size - end < kLineRoom) return false;
  return mode == ReadMode::IntoReserve || end <= buf.ReadLimit;
}

bool MayStartLine(const TextBuffer& buf, ReadMode mode) {
  return MayStartLineAt(buf, buf.text_end, mode);
}

// one segment's read: the decoder and where the read stands
struct SegmentRead {
  enum class End : uint8_t { Stopped, EndOfFile, Failed };
  LineDecoder decoder;
  ReadMode mode;
  uint32_t first_block_at;
  uint16_t lines_left;
  TextPos line_start;
  bool tail_lost = false;  // bytes after an end mark that is not the file's last
  End end = End::Stopped;
};

void TakeBytes(FileSlot& slot, size_t count) {
  slot.read_pointer = static_cast<uint16_t>(slot.read_pointer + count);
  slot.read_left = static_cast<uint16_t>(slot.read_left - count);
}

// after a line end at `end`: whether the segment goes on with the next line
bool ReadsOn(FilesContext& ed, SegmentRead& read, bool split, TextPos end) {
  read.line_start = end;
  if (!split && --read.lines_left == 0) return false;
  if (!MayStartLineAt(ed.text.buffer, end, read.mode)) return false;
  if (read.mode == ReadMode::IntoReserve && ed.files.Input().ReadPosition != read.first_block_at)
    return false;
  return !StopPending(ed);
}

enum class BlockEnd : uint8_t { NeedBytes, Stopped, EndMark };

// the bytes in the ReadBlock through the decoder into the text, line by
// line, until they are used up, the read stops at a line end, or an end
// mark; the block and the text are brought up to date once, at the end
BlockEnd DecodeBlock(FilesContext& ed, SegmentRead& read) {
  FileSlot& slot = ed.files.Input();
  TextBuffer& buf = ed.text.buffer;
  const bool more_follow = !slot.Has(FileSlot::LastBlock);
  const uint8_t* const in = slot.ReadBlock.data() + slot.read_pointer;
  const size_t n = slot.read_left;
  const TextPos text_end = buf.text_end;
  uint8_t* const out = buf.Tail(Room(buf)).data();
  size_t used = 0;
  size_t made = 0;
  BlockEnd end = BlockEnd::NeedBytes;
  for (;;) {
    const LineDecoder::Step step = read.decoder.Feed(in + used, n - used, more_follow, out + made);
    used += step.used;
    made += step.made;
    if (step.stop == LineDecoder::Stop::NeedBytes) break;
    if (step.stop == LineDecoder::Stop::EndMark) {
      end = BlockEnd::EndMark;
      break;
    }
    // the text no longer holds the file's lines as they were
    if (step.split) buf.SetTextModified(true);
    if (!ReadsOn(ed, read, step.split, static_cast<TextPos>(text_end + made))) {
      end = BlockEnd::Stopped;
      break;
    }
  }
  buf.Append(static_cast<uint16_t>(made), ChangeKind::File);
  TakeBytes(slot, used);
  return end;
}

// the INPUT's blocks through the decoder into the text, until the count,
// the room or the file runs out
void DecodeBlocks(FilesContext& ed, SegmentRead& read) {
  FileSlot& slot = ed.files.Input();
  TextBuffer& buf = ed.text.buffer;
  bool load = slot.read_left == 0;
  for (;;) {
    if (load) {
      const BlockLoad loaded = LoadReadBlock(ed, SlotId::Input);
      if (loaded == BlockLoad::Failed || (loaded == BlockLoad::EndOfFile && slot.read_left == 0)) {
        read.end =
            loaded == BlockLoad::Failed ? SegmentRead::End::Failed : SegmentRead::End::EndOfFile;
        return;
      }
    }
    if (slot.settled_left != 0) {
      // a line given back after a failed read goes in again as it was
      const size_t run = read.decoder.Resume(slot.ReadBlock.data() + slot.read_pointer,
                                             slot.settled_left, buf.Tail(Room(buf)).data());
      buf.Append(static_cast<uint16_t>(run), ChangeKind::File);
      TakeBytes(slot, run);
      slot.settled_left = static_cast<uint16_t>(slot.settled_left - run);
      load = slot.read_left == 0;
      continue;
    }
    // a block used up, or the rest of a character in the next block, which
    // is loaded behind its first bytes
    load = true;
    const BlockEnd end = DecodeBlock(ed, read);
    if (end == BlockEnd::Stopped) return;
    if (end == BlockEnd::EndMark) {
      // text after an end mark that is not the file's last byte is lost
      read.tail_lost = slot.read_left != 0 ||
                       (!slot.Has(FileSlot::LastBlock) && slot.ReadPosition < slot.fcb.file_size);
      read.end = SegmentRead::End::EndOfFile;
      return;
    }
  }
}

// the end of the input reached: the file closed, and a last line without its
// line end kept
void EndOfInput(FilesContext& ed, SegmentRead& read) {
  FileSlot& slot = ed.files.Input();
  TextBuffer& buf = ed.text.buffer;
  slot.Set(FileSlot::AtEnd);
  slot.Clear(FileSlot::BlockLoaded | FileSlot::LastBlock);
  slot.read_left = 0;
  if (!slot.Has(FileSlot::KeptOpen)) CloseSlot(ed, SlotId::Input);
  const size_t made = read.decoder.Finish(buf.Tail(Room(buf)).data());
  if (made != 0) {
    buf.Append(static_cast<uint16_t>(made), ChangeKind::File);
    --read.lines_left;
  }
}

// the read was given up inside a line: its bytes go back to the ReadBlock,
// in front of any not yet taken, so that the next read takes them again
// before the block that failed, and no line is broken where the error struck
void GiveBackLine(FilesContext& ed, TextPos line_start) {
  FileSlot& slot = ed.files.Input();
  TextBuffer& buf = ed.text.buffer;
  const uint16_t partial = static_cast<uint16_t>(buf.text_end - line_start);
  std::memmove(slot.ReadBlock.data() + partial, slot.ReadBlock.data() + slot.read_pointer,
               slot.read_left);
  std::memcpy(slot.ReadBlock.data(), buf.Data() + line_start, partial);
  slot.read_pointer = 0;
  slot.read_left = static_cast<uint16_t>(slot.read_left + partial);
  slot.settled_left = partial;
  buf.TruncateAt(line_start, ChangeKind::File);
}

// what the user learns of a segment read: the split lines, and once a file
// the bytes the reading dropped
void ShowReadWarnings(FilesContext& ed, const SegmentRead& read) {
  FileSlot& slot = ed.files.Input();
  TextBuffer& buf = ed.text.buffer;
  WarnSplitLines(ed, static_cast<uint16_t>(read.decoder.counts().splits));
  const bool dropped = read.decoder.counts().dropped != 0 || read.tail_lost;
  // the text no longer holds what the file does
  if (dropped) buf.SetTextModified(true);
  if (dropped && !slot.drop_told) {
    slot.drop_told = true;
    AskReply(ed, kDroppedWarningMessage);
  }
}

// whether a read may start: the input not at its end, unchanged or accepted
// as it is, open, and room for a line
bool MayRead(FilesContext& ed, ReadMode mode) {
  FileSlot& slot = ed.files.Input();
  if (slot.Has(FileSlot::AtEnd)) return false;
  // a further segment comes from the same file, or from none
  if (slot.ReadPosition != 0 && !ConfirmInputUnchanged(ed)) return false;
  if (!slot.Has(FileSlot::LastBlock) && !slot.Has(FileSlot::IsOpen) &&
      !EnsureOpen(ed, SlotId::Input)) {
    return false;
  }
  return MayStartLine(ed.text.buffer, mode);
}

// SCRIVON_EOL=auto: the first segment of the input decides the line ends,
// unless the text has begun to go out already
bool DecidesLineEnds(const FilesContext& ed) {
  const FilesState& files = ed.files;
  const FileSlot& slot = files.Input();
  const bool first_read = slot.ReadPosition == 0 && slot.read_left == 0;
  const FileSlot& target = files.Slot(WriteTarget(ed));
  return files.line_ends_follow_input && first_read && target.WritePosition == 0 &&
         target.write_pointer == 0;
}

uint16_t ReadLines(FilesContext& ed, uint16_t count, ReadMode mode) {
  FilesState& files = ed.files;
  FileSlot& slot = files.Input();
  TextBuffer& buf = ed.text.buffer;
  files.WriterCaughtUp = false;
  if (!MayRead(ed, mode)) return count;
  const bool decide_line_ends = DecidesLineEnds(ed);
  const uint32_t first_block_at = slot.ReadPosition;
  // the survey chooses how the file's bytes become text
  if (!slot.surveyed) SurveyInput(ed);
  SegmentRead read{LineDecoder(slot.charset == Charset::Utf8, slot.cr_pending), mode,
                   first_block_at, count, buf.text_end};
  ProgressBanner(ed, kReadingBanner);
  DecodeBlocks(ed, read);
  if (read.end == SegmentRead::End::EndOfFile) {
    EndOfInput(ed, read);
  } else if (read.end == SegmentRead::End::Failed && buf.text_end != read.line_start) {
    GiveBackLine(ed, read.line_start);
  }
  slot.cr_pending = read.decoder.cr_pending();
  if (decide_line_ends) files.line_ends = read.decoder.counts().cr ? LineEnds::CrLf : LineEnds::Lf;
  if (slot.read_left > 0) {
    slot.Set(FileSlot::BlockLoaded);
  } else {
    slot.Clear(FileSlot::BlockLoaded);
  }
  SetFreeSpace(buf, Room(buf));
  // text read in is no change that could be taken back
  ForgetUndoHistory(ed);
  if (!slot.Has(FileSlot::KeptOpen)) CloseSlot(ed, SlotId::Input);
  ShowReadWarnings(ed, read);
  RestoreRow25(ed);
  StopIfSignalled(ed);
  return read.lines_left;
}

// stores one byte in the slot's WriteBlock and flushes the block when it is
// full; false when that flush failed (the byte stays in the block). With
// `follow` the slot may change on the way: a disk-full recovery of an
// in-place rewrite moves the text on to OUTPUT.
bool PutByte(FilesContext& ed, SlotId& id, uint8_t byte, bool follow, uint16_t& stored) {
  FileSlot& slot = SlotOf(ed, id);
  // a block held back in place has no room until more input is read
  if (slot.write_pointer >= kBlockSize) return false;
  slot.WriteBlock[slot.write_pointer++] = byte;
  ++stored;
  if (slot.write_pointer < kBlockSize) return true;
  const bool ok = FlushWriteBlock(ed, id);
  if (follow) id = WriteTarget(ed);
  return ok;
}

// copies bytes[0..count) into the WriteBlock, flushing it whenever it is
// full; `stored` counts the bytes put
bool PutBytes(FilesContext& ed, SlotId& id, const uint8_t* bytes, size_t count, bool follow,
              uint16_t& stored) {
  while (count != 0) {
    FileSlot& slot = SlotOf(ed, id);
    // a block held back in place has no room until more input is read
    if (slot.write_pointer >= kBlockSize) return false;
    const uint16_t run = static_cast<uint16_t>(std::min<size_t>(count, slot.WriteSpace()));
    std::memcpy(slot.WriteBlock.data() + slot.write_pointer, bytes, run);
    slot.write_pointer = static_cast<uint16_t>(slot.write_pointer + run);
    stored = static_cast<uint16_t>(stored + run);
    bytes += run;
    count -= run;
    if (slot.write_pointer < kBlockSize) continue;
    const bool ok = FlushWriteBlock(ed, id);
    if (follow) id = WriteTarget(ed);
    if (!ok) return false;
  }
  return true;
}

// the text of a line at most, written in one piece in a UTF-8 file
constexpr size_t kEncodedPiece = kLineCounter - 1;

// copies buffer bytes from..to into the WriteBlock, each line feed as CR LF
// or LF as the files written end their lines, and in a UTF-8 text each byte
// from 0x80 up in its file form; `stored` counts the bytes put. The text of
// a line goes across in one piece, or in two where it fills the block.
bool CopyText(FilesContext& ed, SlotId& id, TextPos from, TextPos to, bool follow,
              uint16_t& stored) {
  const TextBuffer& buf = ed.text.buffer;
  const bool crlf = ed.files.WrittenLineEnds() == LineEnds::CrLf;
  const bool utf8 = ed.session.charset == Charset::Utf8;
  std::array<uint8_t, kEncodedPiece * kMostFileBytesPerTextByte> encoded;
  stored = 0;
  TextPos p = from;
  while (p < to) {
    const uint8_t* at = buf.Data() + p;
    const void* lf = std::memchr(at, kLineFeed, to - p);
    size_t line = lf != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - at)
                                : static_cast<size_t>(to - p);
    if (line == 0) {
      if (crlf && !PutByte(ed, id, kCarriageReturn, follow, stored)) return false;
      if (!PutByte(ed, id, kLineFeed, follow, stored)) return false;
      ++p;
      continue;
    }
    if (utf8 && AsciiRun(at, line) != line) {
      line = std::min(line, kEncodedPiece);
      const size_t size = WriteFileText(at, line, encoded.data());
      if (!PutBytes(ed, id, encoded.data(), size, follow, stored)) return false;
    } else if (!PutBytes(ed, id, at, line, follow, stored)) {
      return false;
    }
    p = static_cast<TextPos>(p + line);
  }
  return true;
}

// the text of a line (no line feed) in the form the file gets: the buffer
// bytes themselves, or in a UTF-8 text with bytes from 0x80 up their UTF-8
// form in `encoded`, which has room for a line of kEncodedPiece bytes
struct FileText {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};

FileText FileForm(const TextBuffer& buf, bool utf8, TextPos from, TextPos to, bool ascii,
                  uint8_t* encoded) {
  const uint8_t* at = buf.Data() + from;
  const size_t count = to - from;
  if (!utf8 || ascii) return {at, count};
  return {encoded, WriteFileText(at, count, encoded)};
}

// the text of a line and, when `ends_line`, its line end into the
// WriteBlock, as CopyText puts them
bool PutLine(FilesContext& ed, SlotId& id, FileText line, bool ends_line, bool follow,
             uint16_t& stored) {
  const bool crlf = ed.files.WrittenLineEnds() == LineEnds::CrLf;
  FileSlot& slot = SlotOf(ed, id);
  const size_t line_bytes = line.size + (ends_line ? (crlf ? 2 : 1) : 0);
  if (slot.write_pointer + line_bytes < kBlockSize) {
    // the whole line goes in short of the block's end: no flush on the way
    uint8_t* out = slot.WriteBlock.data() + slot.write_pointer;
    std::memcpy(out, line.bytes, line.size);
    out += line.size;
    if (ends_line && crlf) *out++ = kCarriageReturn;
    if (ends_line) *out = kLineFeed;
    slot.write_pointer = static_cast<uint16_t>(slot.write_pointer + line_bytes);
    stored = static_cast<uint16_t>(line_bytes);
    return true;
  }
  stored = 0;
  if (!PutBytes(ed, id, line.bytes, line.size, follow, stored)) return false;
  if (!ends_line) return true;
  if (crlf && !PutByte(ed, id, kCarriageReturn, follow, stored)) return false;
  return PutByte(ed, id, kLineFeed, follow, stored);
}

// the line at p: the length of its text (up to its line feed, or to the
// text end when it is the last and has none) and whether all of that text is
// ASCII, found in one pass
struct LineSpan {
  size_t length = 0;
  bool ascii = true;
};

LineSpan ScanLine(const TextBuffer& buf, TextPos p) {
  const uint8_t* at = buf.Data() + p;
  const size_t n = buf.text_end - p;
  unsigned high = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8(static_cast<char>(kLineFeed));
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
    const unsigned feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed)));
    const unsigned highs = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (feeds != 0) {
      // the bytes in front of the first line feed
      const unsigned before = (feeds & (0u - feeds)) - 1;
      return {i + std::countr_zero(feeds), (high | (highs & before)) == 0};
    }
    high |= highs;
  }
#endif
  for (; i < n && at[i] != kLineFeed; ++i) high |= at[i] & 0x80u;
  return {i, high == 0};
}

}  // namespace

SlotId WriteTarget(const FilesContext& ed) {
  const bool in_place =
      ed.profile.FileOption(file_option::kEditInPlace) && !ed.files.Input().Has(FileSlot::NewFile);
  return in_place ? SlotId::Input : SlotId::Output;
}

uint16_t ReadInputLines(FilesContext& ed, uint16_t count) {
  return ReadLines(ed, count, ReadMode::Normal);
}

namespace {

enum class LineWrite : uint8_t {
  Written,
  HeldBack,  // the writer stops short of input not yet read (in place)
  Failed
};

// the line at `written` into the write target's block (cr: its line end
// is CR LF); next_line is where the line after it starts
LineWrite WriteOneLine(FilesContext& ed, SlotId& id, TextPos written, unsigned cr, uint8_t* encoded,
                       TextPos& next_line) {
  FilesState& files = ed.files;
  const TextBuffer& buf = ed.text.buffer;
  const LineSpan span = ScanLine(buf, written);
  const TextPos text_end = static_cast<TextPos>(written + span.length);
  const bool ends_line = text_end != buf.text_end;
  const TextPos next = ends_line ? static_cast<TextPos>(text_end + 1) : text_end;
  next_line = next;
  // a line is at most kEncodedPiece bytes; a longer one goes in pieces
  const bool one_piece = text_end - written <= static_cast<int>(kEncodedPiece);
  const FileText text = one_piece
                            ? FileForm(buf, ed.session.charset == Charset::Utf8, written, text_end,
                                       span.ascii, encoded)
                            : FileText{nullptr, (text_end - written) * kMostFileBytesPerTextByte};
  const unsigned line_bytes = static_cast<unsigned>(text.size) + (ends_line ? 1 + cr : 0);
  uint16_t stored = 0;
  bool copied = false;
  try {
    if (line_bytes >= SlotOf(ed, id).WriteSpace() + unsigned{kBlockSize}) {
      // a line that would fill two blocks (a UTF-8 line can) starts in an
      // empty one, so that a failed write always holds the whole line
      const bool flushed = FlushWriteBlock(ed, id);
      id = WriteTarget(ed);
      if (!flushed) return LineWrite::Failed;
      if (SlotOf(ed, id).write_pointer != 0) return LineWrite::HeldBack;
    }
    const FileSlot& slot = SlotOf(ed, id);
    if (HoldsUnreadInput(slot) && slot.write_pointer + line_bytes >= kBlockSize &&
        slot.WritePosition + kBlockSize > slot.ReadPosition) {
      // this line would fill a block that may not be written yet
      files.WriterCaughtUp = true;
      return LineWrite::HeldBack;
    }
    copied = one_piece ? PutLine(ed, id, text, ends_line, true, stored)
                       : CopyText(ed, id, written, next, true, stored);
  } catch (...) {
    // the run is ending inside a dialog (the terminal went away): the
    // same taking back, so that what is saved on the way out holds every
    // line once
    FileSlot& failed = SlotOf(ed, WriteTarget(ed));
    failed.write_pointer =
        static_cast<uint16_t>(failed.write_pointer - std::min(stored, failed.write_pointer));
    if (written != kTextStart) CloseGap(ed.text.buffer, written, written, ChangeKind::File);
    throw;
  }
  if (!copied) {
    // the block that failed holds the whole of this line (a block fills
    // only after 512 bytes, and a line that could fill two began in an
    // empty one): it is taken back, so the file, the block and the buffer
    // still hold each line once
    FileSlot& failed = SlotOf(ed, id);
    failed.write_pointer =
        static_cast<uint16_t>(failed.write_pointer - std::min(stored, failed.write_pointer));
    return LineWrite::Failed;
  }
  return LineWrite::Written;
}

}  // namespace

bool WriteOutputLines(FilesContext& ed, std::optional<TextPos> end) {
  FilesState& files = ed.files;
  TextBuffer& buf = ed.text.buffer;
  SlotId id = WriteTarget(ed);
  if (id == SlotId::Input && files.WriterCaughtUp) return true;
  if (buf.text_end == kTextStart) return true;
  if (!EnsureOpen(ed, id)) {
    RestoreRow25(ed);
    return false;
  }
  ProgressBanner(ed, kWritingBanner);
  const TextPos stop = std::min(end.value_or(buf.text_end), buf.text_end);
  TextPos written = kTextStart;
  bool ok = true;
  const unsigned cr = files.WrittenLineEnds() == LineEnds::CrLf ? 1u : 0u;
  std::array<uint8_t, kEncodedPiece * kMostFileBytesPerTextByte> encoded;
  while (written < stop && !StopPending(ed)) {
    TextPos next = written;
    const LineWrite line = WriteOneLine(ed, id, written, cr, encoded.data(), next);
    if (line == LineWrite::Failed) ok = false;
    if (line != LineWrite::Written) break;
    written = next;
    if (files.WriterCaughtUp) break;
  }
  if (written != kTextStart) CloseGap(ed.text.buffer, written, written, ChangeKind::File);
  // the lines written out cannot come back
  ForgetUndoHistory(ed);
  if (ok) {
    ok = CloseBetweenSegments(ed, id);
  } else if (!SlotOf(ed, id).Has(FileSlot::KeptOpen)) {
    CloseSlot(ed, id);
  }
  RestoreRow25(ed);
  StopIfSignalled(ed);
  return ok;
}

bool AppendTextToSlot(FilesContext& ed, SlotId id, TextPos from, TextPos to) {
  uint16_t stored = 0;
  return CopyText(ed, id, from, to, false, stored);
}

bool WriteRestOfFile(FilesContext& ed) {
  FilesState& files = ed.files;
  TextBuffer& buf = ed.text.buffer;
  const FileSlot& input = files.Input();
  buf.ReadLimit = buf.size > kFinalReserve ? static_cast<uint16_t>(buf.size - kFinalReserve) : 0;
  for (;;) {
    if (!WriteOutputLines(ed, std::nullopt)) return false;
    if (input.Has(FileSlot::NewFile) || input.Has(FileSlot::AtEnd)) return true;
    const uint32_t position = input.ReadPosition;
    const uint16_t left = input.read_left;
    const uint16_t text_end = buf.text_end;
    const uint8_t flags = input.flags;
    const bool blocked = files.WriterCaughtUp && buf.text_end > buf.ReadLimit;
    ReadLines(ed, kAllLines, blocked ? ReadMode::IntoReserve : ReadMode::Normal);
    if (input.ReadPosition == position && input.read_left == left && buf.text_end == text_end &&
        input.flags == flags) {
      // nothing moved: the reading failed (and has told the user), or an
      // in-place rewrite has no room left to read into
      if (blocked) ErrorMessage(ed, kNoFreeSpaceMessage);
      return false;
    }
  }
}

}  // namespace scrivon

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
#include <type_traits>

#include "files/byte_runs.h"
#include "files/file_charset.h"
#include "files/file_slot.h"
#include "files/files_context.h"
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
constexpr int kLineCounter = 255;
// room a read needs before it starts a line: the longest line, or a last
// piece of one and the line feed added after it
constexpr uint16_t kLineRoom = 255;

// the length of the run of plain bytes (0x20 to 0xFE; 0x20 to 0x7F when
// `ascii`, the bytes from 0x80 up beginning UTF-8 characters) at the front
// of p[0..n): the reader looks at the others (the line feed, CR, NUL, 0x1A
// and 0xFF among them) one by one
template <bool ascii>
uint16_t PlainRun(const uint8_t* p, uint16_t n) {
  using Plain = std::conditional_t<ascii, byte_runs::AsciiText, byte_runs::Cp437Text>;
  return static_cast<uint16_t>(byte_runs::RunOf<Plain>(p, n));
}

enum class ReadMode : uint8_t {
  Normal,      // up to ReadLimit
  IntoReserve  // past ReadLimit, until one more block has come in
};

FileSlot& SlotOf(FilesContext& ed, SlotId id) { return ed.files.Slot(id); }

uint16_t Room(const TextBuffer& buf) { return static_cast<uint16_t>(buf.size - buf.text_end); }

bool MayStartLine(const TextBuffer& buf, ReadMode mode) {
  if (Room(buf) < kLineRoom) return false;
  return mode == ReadMode::IntoReserve || buf.text_end <= buf.ReadLimit;
}

uint16_t ReadLines(FilesContext& ed, uint16_t count, ReadMode mode) {
  FilesState& files = ed.files;
  FileSlot& slot = files.Input();
  TextBuffer& buf = ed.text.buffer;
  files.WriterCaughtUp = false;
  uint16_t n = count;
  if (slot.Has(FileSlot::AtEnd)) return n;
  // a further segment comes from the same file, or from none
  if (slot.ReadPosition != 0 && !ConfirmInputUnchanged(ed)) return n;
  if (!slot.Has(FileSlot::LastBlock) && !slot.Has(FileSlot::IsOpen) &&
      !EnsureOpen(ed, SlotId::Input)) {
    return n;
  }
  if (!MayStartLine(buf, mode)) return n;

  const uint32_t first_block_at = slot.ReadPosition;
  const bool first_read = first_block_at == 0 && slot.read_left == 0;
  if (!slot.surveyed) SurveyInput(ed);
  ProgressBanner(ed, kReadingBanner);
  // SCRIVON_EOL=auto: the first segment of the input decides the line ends,
  // unless the text has begun to go out already
  const FileSlot& target = files.Slot(WriteTarget(ed));
  const bool decide_line_ends = files.line_ends_follow_input && first_read &&
                                target.WritePosition == 0 && target.write_pointer == 0;
  const bool utf8 = slot.charset == Charset::Utf8;
  bool dos_line_ends = false;
  bool dropped = false;
  uint16_t splits = 0;
  bool end_of_file = false;
  bool failed = false;
  TextPos line_start = buf.text_end;
  int counter = kLineCounter;
  for (;;) {
    if (slot.read_left == 0) {
      const BlockLoad load = LoadReadBlock(ed, SlotId::Input);
      if (load == BlockLoad::EndOfFile) {
        end_of_file = true;
        break;
      }
      if (load == BlockLoad::Failed) {
        failed = true;
        break;
      }
    }
    const uint8_t* run_start = slot.ReadBlock.data() + slot.read_pointer;
    const uint16_t most = std::min<uint16_t>(slot.read_left, static_cast<uint16_t>(counter - 1));
    if (slot.settled_left != 0) {
      // a line given back after a failed read goes in again as it was
      const uint16_t run = std::min(slot.settled_left, most);
      std::memcpy(buf.Tail(run).data(), run_start, run);
      buf.Append(run, ChangeKind::File);
      counter -= run;
      slot.read_pointer = static_cast<uint16_t>(slot.read_pointer + run);
      slot.read_left = static_cast<uint16_t>(slot.read_left - run);
      slot.settled_left = static_cast<uint16_t>(slot.settled_left - run);
      continue;
    }
    if (slot.cr_pending && *run_start != kLineFeed && *run_start != kCarriageReturn) {
      // the CR before this byte ended no line
      slot.cr_pending = false;
      dropped = true;
    }
    // plain bytes up to the next one that needs a look, and short of the one
    // that would make the line too long, go across at once
    const uint16_t run = utf8 ? PlainRun<true>(run_start, most) : PlainRun<false>(run_start, most);
    if (run != 0) {
      std::memcpy(buf.Tail(run).data(), run_start, run);
      buf.Append(run, ChangeKind::File);
      counter -= run;
      slot.read_pointer = static_cast<uint16_t>(slot.read_pointer + run);
      slot.read_left = static_cast<uint16_t>(slot.read_left - run);
      if (slot.read_left == 0) continue;
    }
    uint8_t byte = slot.ReadBlock[slot.read_pointer];
    uint8_t taken = 1;
    if (byte == kCarriageReturn && slot.read_left >= 2 &&
        slot.ReadBlock[slot.read_pointer + 1] == kLineFeed) {
      // a CR LF line end, taken as the CR and then the line feed would be
      dos_line_ends = true;
      if (slot.cr_pending) dropped = true;
      byte = kLineFeed;
      taken = 2;
    } else if (utf8 && byte >= 0x80) {
      const FileCharacter c =
          ReadFileCharacter(slot.ReadBlock.data() + slot.read_pointer, slot.read_left);
      if (c.cut && !slot.Has(FileSlot::LastBlock)) {
        // the rest of the character is in the next block, which is loaded
        // behind its first bytes
        const BlockLoad load = LoadReadBlock(ed, SlotId::Input);
        if (load == BlockLoad::Failed) {
          failed = true;
          break;
        }
        continue;
      }
      if (!c.cut && c.byte == 0 && c.length > 1) {
        if (c.length < counter) {
          // a character without a code page 437 form keeps its bytes
          std::memcpy(buf.Tail(c.length).data(), slot.ReadBlock.data() + slot.read_pointer,
                      c.length);
          buf.Append(c.length, ChangeKind::File);
          counter -= c.length;
          slot.read_pointer = static_cast<uint16_t>(slot.read_pointer + c.length);
          slot.read_left = static_cast<uint16_t>(slot.read_left - c.length);
          continue;
        }
        // too long: the character goes whole to the next line
        byte = kLineFeed;
        taken = 0;
      } else if (!c.cut && c.byte != 0) {
        byte = c.byte;
        taken = c.length;
      }
    }
    slot.read_pointer = static_cast<uint16_t>(slot.read_pointer + taken);
    slot.read_left = static_cast<uint16_t>(slot.read_left - taken);
    if (byte == kEndMark) {
      // text after an end mark that is not the file's last byte is lost
      if (slot.read_left != 0 ||
          (!slot.Has(FileSlot::LastBlock) && slot.ReadPosition < slot.fcb.file_size)) {
        dropped = true;
      }
      end_of_file = true;
      break;
    }
    if (byte == kCarriageReturn) {
      dos_line_ends = true;
      if (slot.cr_pending) dropped = true;
      slot.cr_pending = true;
      continue;
    }
    if (byte == 0x00) {
      dropped = true;
      continue;
    }
    if (byte == kLineFeed) slot.cr_pending = false;
    if (byte == 0xFF) byte = kBlank;
    bool split = taken == 0;
    if (counter == 1 && byte != kLineFeed) {
      // too long: a line feed goes in front of this byte, which is taken
      // again to begin the next line
      slot.read_pointer = static_cast<uint16_t>(slot.read_pointer - taken);
      slot.read_left = static_cast<uint16_t>(slot.read_left + taken);
      byte = kLineFeed;
      split = true;
    }
    if (split) {
      ++splits;
      // the text no longer holds the file's lines as they were
      buf.SetTextModified(true);
    }
    buf.AppendByte(byte, ChangeKind::File);
    --counter;
    if (byte != kLineFeed) continue;
    counter = kLineCounter;
    line_start = buf.text_end;
    if (!split && --n == 0) break;
    if (!MayStartLine(buf, mode)) break;
    if (mode == ReadMode::IntoReserve && slot.ReadPosition != first_block_at) break;
    if (StopPending(ed)) break;
  }

  if (end_of_file) {
    if (slot.cr_pending) dropped = true;
    slot.cr_pending = false;
    slot.Set(FileSlot::AtEnd);
    slot.Clear(FileSlot::BlockLoaded | FileSlot::LastBlock);
    slot.read_left = 0;
    if (!slot.Has(FileSlot::KeptOpen)) CloseSlot(ed, SlotId::Input);
    if (buf.text_end != line_start) {
      // a last line without its line end is kept
      buf.AppendByte(kLineFeed, ChangeKind::File);
      --n;
    }
  } else if (failed && buf.text_end != line_start) {
    // the read was given up inside a line: its bytes go back to the
    // ReadBlock, in front of any not yet taken, so that the next read takes
    // them again before the block that failed, and no line is broken where
    // the error struck
    const uint16_t partial = static_cast<uint16_t>(buf.text_end - line_start);
    std::memmove(slot.ReadBlock.data() + partial, slot.ReadBlock.data() + slot.read_pointer,
                 slot.read_left);
    std::memcpy(slot.ReadBlock.data(), buf.Data() + line_start, partial);
    slot.read_pointer = 0;
    slot.read_left = static_cast<uint16_t>(slot.read_left + partial);
    slot.settled_left = partial;
    buf.TruncateAt(line_start, ChangeKind::File);
  }
  if (decide_line_ends) files.line_ends = dos_line_ends ? LineEnds::CrLf : LineEnds::Lf;
  if (slot.read_left > 0) {
    slot.Set(FileSlot::BlockLoaded);
  } else {
    slot.Clear(FileSlot::BlockLoaded);
  }
  SetFreeSpace(buf, Room(buf));
  // text read in is no change that could be taken back
  ForgetUndoHistory(ed);
  if (!slot.Has(FileSlot::KeptOpen)) CloseSlot(ed, SlotId::Input);
  WarnSplitLines(ed, splits);
  // the text no longer holds what the file does
  if (dropped) buf.SetTextModified(true);
  if (dropped && !slot.drop_told) {
    slot.drop_told = true;
    AskReply(ed, kDroppedWarningMessage);
  }
  RestoreRow25(ed);
  StopIfSignalled(ed);
  return n;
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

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
#include "files/unread_copy.h"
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
// piece of one and the end added after it
uint16_t LineRoom(LineMarks marks) { return static_cast<uint16_t>(MostLineBytes(marks)); }

enum class ReadMode : uint8_t {
  Normal,      // up to ReadLimit
  IntoReserve  // past ReadLimit, until one more block has come in
};

FileSlot& SlotOf(FilesContext& ed, SlotId id) { return ed.files.Slot(id); }

uint16_t Room(const TextBuffer& buf) { return static_cast<uint16_t>(buf.size - buf.text_end); }

// whether a line may start at `end`, the text's end
bool MayStartLineAt(const FilesContext& ed, TextPos end, ReadMode mode) {
  const TextBuffer& buf = ed.text.buffer;
  if (buf.size - end < LineRoom(ed.session.line_marks)) return false;
  return mode == ReadMode::IntoReserve || end <= buf.ReadLimit;
}

bool MayStartLine(const FilesContext& ed, ReadMode mode) {
  return MayStartLineAt(ed, ed.text.buffer.text_end, mode);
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
// (the rest of a line cut for its length is not counted as one)
bool ReadsOn(FilesContext& ed, SegmentRead& read, bool cut, TextPos end) {
  read.line_start = end;
  if (!cut && --read.lines_left == 0) return false;
  if (!MayStartLineAt(ed, end, read.mode)) return false;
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
    if (!ReadsOn(ed, read, step.split || step.piece, static_cast<TextPos>(text_end + made))) {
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
// that its long lines are in pieces and the bytes the reading dropped
void ShowReadWarnings(FilesContext& ed, const SegmentRead& read) {
  FileSlot& slot = ed.files.Input();
  TextBuffer& buf = ed.text.buffer;
  WarnSplitLines(ed, static_cast<uint16_t>(read.decoder.counts().splits));
  if (read.decoder.counts().pieces != 0 && !slot.pieces_told) {
    slot.pieces_told = true;
    InfoMessage(ed, kPiecesMessage);
  }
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
  return MayStartLine(ed, mode);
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
  const bool first_read = first_block_at == 0 && slot.read_left == 0;
  // the survey chooses how the file's bytes become text
  if (!slot.surveyed) SurveyInput(ed);
  SegmentRead read{
      LineDecoder(slot.charset == Charset::Utf8, slot.cr_pending, ed.session.line_marks), mode,
      first_block_at, count, buf.text_end};
  read.decoder.UseTable(&ed.session.table);
  ProgressBanner(ed, kReadingBanner);
  DecodeBlocks(ed, read);
  if (read.end == SegmentRead::End::EndOfFile) {
    EndOfInput(ed, read);
  } else if (read.end == SegmentRead::End::Failed && buf.text_end != read.line_start) {
    GiveBackLine(ed, read.line_start);
  }
  slot.cr_pending = read.decoder.cr_pending();
  if (decide_line_ends) files.line_ends = read.decoder.counts().cr ? LineEnds::CrLf : LineEnds::Lf;
  // the end new lines take when nothing nearer gives them one: the input's
  // first line's, once a read has come to it
  const LineDecoder::Counts& counts = read.decoder.counts();
  if (first_read) ed.text.first_line_end = LineEnd::Lf;
  if (!slot.first_end_read && counts.ended) {
    slot.first_end_read = true;
    if (counts.first_end == LineEnd::CrLf) ed.text.first_line_end = LineEnd::CrLf;
  }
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

// the file bytes that end a line
struct FileLineEnd {
  std::array<uint8_t, 2> bytes{};
  uint8_t size = 0;
};

// how a line whose end in the buffer is `end` ends in the files written:
// with plain line ends as the files written end their lines; a continued
// piece with nothing (the next line goes on with it); with the lines' own
// ends each its own, and nothing for a last line that had none
FileLineEnd FileEndOf(const FilesContext& ed, LineEnd end) {
  FileLineEnd out;
  const LineMarks marks = ed.session.line_marks;
  if (marks != LineMarks::Plain && end == LineEnd::Continued) return out;
  if (marks == LineMarks::Own && end == LineEnd::None) return out;
  const bool crlf = marks == LineMarks::Plain ? ed.files.WrittenLineEnds() == LineEnds::CrLf
                                              : marks == LineMarks::Own && end == LineEnd::CrLf;
  if (crlf) out.bytes[out.size++] = kCarriageReturn;
  out.bytes[out.size++] = kLineFeed;
  return out;
}

// the line end whose line feed is at `lf`, in the line from `line_start`
FoundLineEnd EndAt(const TextBuffer& buf, TextPos line_start, TextPos lf) {
  return LineEndAt(std::span<const uint8_t>(buf.Data(), buf.text_end), line_start, lf);
}

}  // namespace

LineEnd RealEndOf(const FilesContext& ed, TextPos line_start) {
  const TextBuffer& buf = ed.text.buffer;
  if (ed.session.line_marks != LineMarks::Own) return LineEnd::Lf;
  // the line's last piece
  for (TextPos p = line_start; p < buf.text_end;) {
    const void* lf = std::memchr(buf.Data() + p, kLineFeed, buf.text_end - p);
    if (lf == nullptr) break;
    const TextPos at = static_cast<TextPos>(static_cast<const uint8_t*>(lf) - buf.Data());
    const LineEnd end = EndAt(buf, p, at).end;
    if (end == LineEnd::Lf || end == LineEnd::CrLf) return end;
    if (end == LineEnd::None) break;
    p = static_cast<TextPos>(at + 1);
  }
  // none, or not yet read: the nearest real end above
  for (TextPos lf = line_start; lf > kTextStart;) {
    --lf;
    const TextPos start = LineStartOf(buf, lf);
    const LineEnd end = EndAt(buf, start, lf).end;
    if (end == LineEnd::Lf || end == LineEnd::CrLf) return end;
    lf = start;
  }
  return ed.text.first_line_end == LineEnd::CrLf ? LineEnd::CrLf : LineEnd::Lf;
}

namespace {

// how a UTF-8 text's bytes are written: with its table, and with its
// sequences told apart when it keeps any
TextForm FormOf(const FilesContext& ed) { return {&ed.session.table, ed.session.keeps_sequences}; }

// copies buffer bytes from..to (whole lines) into the WriteBlock, each line
// end as the file gets it (FileEndOf) and in a UTF-8 text each byte from
// 0x80 up in its file form; with `real_end`, the last line gets a real end
// whatever its own. `stored` counts the bytes put. The text of a line goes
// across in one piece, or in two where it fills the block.
bool CopyText(FilesContext& ed, SlotId& id, TextPos from, TextPos to, bool follow, bool real_end,
              uint16_t& stored) {
  const TextBuffer& buf = ed.text.buffer;
  const bool utf8 = ed.session.charset == Charset::Utf8;
  const TextForm form = FormOf(ed);
  // a table's bytes lie below 0x80
  const bool table = utf8 && !ed.session.table.Empty();
  std::array<uint8_t, kEncodedPiece * kMostFileBytesPerTextByte> encoded;
  stored = 0;
  TextPos p = from;
  TextPos line_start = from;
  while (p < to) {
    const uint8_t* at = buf.Data() + p;
    const void* lf = std::memchr(at, kLineFeed, to - p);
    size_t line = static_cast<size_t>(to - p);
    FoundLineEnd found{LineEnd::Lf, 0};
    if (lf != nullptr) {
      const TextPos lf_at = static_cast<TextPos>(static_cast<const uint8_t*>(lf) - buf.Data());
      found = EndAt(buf, line_start, lf_at);
      line = static_cast<size_t>(lf_at + 1 - found.size - p);
    }
    if (line == 0) {
      const bool last = p + found.size >= to;
      LineEnd end = found.end;
      if (real_end && last && end != LineEnd::Lf && end != LineEnd::CrLf) {
        end = RealEndOf(ed, line_start);
      }
      const FileLineEnd file_end = FileEndOf(ed, end);
      if (!PutBytes(ed, id, file_end.bytes.data(), file_end.size, follow, stored)) return false;
      p = static_cast<TextPos>(p + found.size);
      line_start = p;
      continue;
    }
    if (utf8 && (table || AsciiRun(at, line) != line)) {
      line = std::min(line, kEncodedPiece);
      const size_t size = WriteFileText(at, line, encoded.data(), form);
      if (!PutBytes(ed, id, encoded.data(), size, follow, stored)) return false;
    } else if (!PutBytes(ed, id, at, line, follow, stored)) {
      return false;
    }
    p = static_cast<TextPos>(p + line);
  }
  return true;
}

// the text of a line (no line feed) in the form the file gets: the buffer
// bytes themselves, or in a UTF-8 text with bytes from 0x80 up and the
// table's bytes in their UTF-8 form in `encoded`, which has room for a line
// of kEncodedPiece bytes
struct FileText {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};

FileText FileForm(const FilesContext& ed, TextPos from, TextPos to, bool ascii, uint8_t* encoded) {
  const uint8_t* at = ed.text.buffer.Data() + from;
  const size_t count = to - from;
  // a table's bytes lie below 0x80: an ASCII line may hold them
  if (ed.session.charset != Charset::Utf8 || (ascii && ed.session.table.Empty())) {
    return {at, count};
  }
  return {encoded, WriteFileText(at, count, encoded, FormOf(ed))};
}

// the text of a line and its line end into the WriteBlock, as CopyText
// puts them
bool PutLine(FilesContext& ed, SlotId& id, FileText line, const FileLineEnd& end, bool follow,
             uint16_t& stored) {
  FileSlot& slot = SlotOf(ed, id);
  const size_t line_bytes = line.size + end.size;
  if (slot.write_pointer + line_bytes < kBlockSize) {
    // the whole line goes in short of the block's end: no flush on the way
    uint8_t* out = slot.WriteBlock.data() + slot.write_pointer;
    std::memcpy(out, line.bytes, line.size);
    std::memcpy(out + line.size, end.bytes.data(), end.size);
    slot.write_pointer = static_cast<uint16_t>(slot.write_pointer + line_bytes);
    stored = static_cast<uint16_t>(line_bytes);
    return true;
  }
  stored = 0;
  if (!PutBytes(ed, id, line.bytes, line.size, follow, stored)) return false;
  return PutBytes(ed, id, end.bytes.data(), end.size, follow, stored);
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

// the line at `written` into the write target's block; next_line is where
// the line after it starts, and `end` its end in the buffer
LineWrite WriteOneLine(FilesContext& ed, SlotId& id, TextPos written, uint8_t* encoded,
                       TextPos& next_line, LineEnd& end) {
  FilesState& files = ed.files;
  const TextBuffer& buf = ed.text.buffer;
  const LineSpan span = ScanLine(buf, written);
  const TextPos lf = static_cast<TextPos>(written + span.length);
  const bool ends_line = lf != buf.text_end;
  const FoundLineEnd found = ends_line ? EndAt(buf, written, lf) : FoundLineEnd{LineEnd::Lf, 1};
  const TextPos text_end = ends_line ? static_cast<TextPos>(lf + 1 - found.size) : lf;
  const TextPos next = ends_line ? static_cast<TextPos>(lf + 1) : lf;
  const FileLineEnd file_end = ends_line ? FileEndOf(ed, found.end) : FileLineEnd{};
  next_line = next;
  end = found.end;
  // a line is at most kEncodedPiece bytes; a longer one goes in pieces
  const bool one_piece = text_end - written <= static_cast<int>(kEncodedPiece);
  const FileText text = one_piece
                            ? FileForm(ed, written, text_end, span.ascii, encoded)
                            : FileText{nullptr, (text_end - written) * kMostFileBytesPerTextByte};
  const unsigned line_bytes = static_cast<unsigned>(text.size + file_end.size);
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
    copied = one_piece ? PutLine(ed, id, text, file_end, true, stored)
                       : CopyText(ed, id, written, next, true, false, stored);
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

// the output's last line written was left open, and what followed it in the
// text has changed so that it ends there: its end goes out first
bool CloseOutputLine(FilesContext& ed, SlotId& id) {
  TextState& text = ed.text;
  ed.files.output_line_open = false;
  const LineEnd end = text.output_line_end == LineEnd::CrLf || text.output_line_end == LineEnd::Lf
                          ? text.output_line_end
                          : RealEndOf(ed, kTextStart);
  const FileLineEnd file_end = FileEndOf(ed, end);
  uint16_t stored = 0;
  return PutBytes(ed, id, file_end.bytes.data(), file_end.size, true, stored);
}

}  // namespace

bool WriteOutputLines(FilesContext& ed, std::optional<TextPos> end) {
  FilesState& files = ed.files;
  TextBuffer& buf = ed.text.buffer;
  SlotId id = WriteTarget(ed);
  if (id == SlotId::Input && files.WriterCaughtUp) return true;
  const FileSlot& target = SlotOf(ed, id);
  // nothing written yet: no line of the output is open
  if (target.WritePosition == 0 && target.write_pointer == 0) files.output_line_open = false;
  const bool close_open = files.output_line_open && !ed.text.continues_output;
  if (buf.text_end == kTextStart && !close_open) return true;
  if (!EnsureOpen(ed, id)) {
    RestoreRow25(ed);
    return false;
  }
  ProgressBanner(ed, kWritingBanner);
  const TextPos stop = std::min(end.value_or(buf.text_end), buf.text_end);
  TextPos written = kTextStart;
  bool ok = !close_open || CloseOutputLine(ed, id);
  std::array<uint8_t, kEncodedPiece * kMostFileBytesPerTextByte> encoded;
  // the end of the last line written
  LineEnd last_end = LineEnd::Lf;
  while (ok && written < stop && !StopPending(ed)) {
    TextPos next = written;
    LineEnd line_end = LineEnd::Lf;
    const LineWrite line = WriteOneLine(ed, id, written, encoded.data(), next, line_end);
    if (line == LineWrite::Failed) ok = false;
    if (line != LineWrite::Written) break;
    written = next;
    last_end = line_end;
    if (files.WriterCaughtUp) break;
  }
  if (written != kTextStart) {
    // a continued piece written last leaves the output's line open: the
    // text's first line goes on with it
    files.output_line_open = last_end == LineEnd::Continued;
    ed.text.continues_output = files.output_line_open;
    CloseGap(ed.text.buffer, written, written, ChangeKind::File);
  }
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
  return CopyText(ed, id, from, to, false, true, stored);
}

bool WriteRestOfFile(FilesContext& ed) {
  FilesState& files = ed.files;
  TextBuffer& buf = ed.text.buffer;
  const FileSlot& input = files.Input();
  const uint16_t reserve = FinalReserve(ed.session.line_marks);
  buf.ReadLimit = buf.size > reserve ? static_cast<uint16_t>(buf.size - reserve) : 0;
  for (;;) {
    if (!WriteOutputLines(ed, std::nullopt)) return false;
    if (input.Has(FileSlot::NewFile) || input.Has(FileSlot::AtEnd)) return true;
    // what was never read may go across as it is
    const UnreadCopy copied = CopyUnreadInput(ed);
    if (copied == UnreadCopy::Failed) return false;
    if (copied == UnreadCopy::Copied) continue;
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

#include "files/line_decoder.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

#include "files/byte_runs.h"
#include "files/text_encoding.h"
#include "platform/utf8.h"
#include "screen/text_bytes.h"

namespace scrivon {
namespace {

// the length of the run of plain bytes (0x20 to 0xFE; 0x20 to 0x7F when
// `ascii`, the bytes from 0x80 up beginning UTF-8 characters) at the front
// of p[0..n): the others (the line feed, CR, NUL, 0x1A and 0xFF among them)
// are looked at one by one
template <bool ascii>
size_t PlainRun(const uint8_t* p, size_t n) {
  using Plain = std::conditional_t<ascii, byte_runs::AsciiText, byte_runs::Cp437Text>;
  return byte_runs::RunOf<Plain>(p, n);
}

}  // namespace

void LineDecoder::Put(uint8_t* out, size_t& made, const uint8_t* bytes, size_t count) {
  std::memcpy(out + made, bytes, count);
  made += count;
  left_ -= static_cast<int>(count);
}

void LineDecoder::PutEnd(uint8_t* out, size_t& made, LineEnd end) {
  uint8_t bytes[kMostLineEndBytes];
  const size_t n = LineEndBytes(end, marks_, bytes);
  std::memcpy(out + made, bytes, n);
  made += n;
  left_ = kMostLineBytes;
  ++counts_.lines;
  if (end == LineEnd::Continued) {
    ++counts_.pieces;
  } else if (!counts_.ended) {
    counts_.ended = true;
    counts_.first_end = end;
  }
}

LineDecoder::Unit LineDecoder::Next(const uint8_t* p, size_t available, bool more_follow) const {
  using Kind = Unit::Kind;
  if (p[0] == kCarriageReturn && available >= 2 && p[1] == kLineFeed) {
    // a CR LF line end, taken as the CR and then the line feed would be
    return {Kind::Byte, kLineFeed, 2};
  }
  if (!utf8_ || p[0] < 0x80) return {Kind::Byte, p[0], 1};
  const FileCharacter c = ReadFileCharacter(p, available);
  if (c.cut) {
    // the rest of the character is still to come; at the file's end the
    // first byte stands for itself
    return more_follow ? Unit{Kind::Cut, 0, 0} : Unit{Kind::Byte, p[0], 1};
  }
  // a character without a code page 437 form is its table byte or keeps
  // its bytes
  if (c.byte == 0 && c.length > 1) {
    if (table_ != nullptr) {
      if (const std::optional<uint8_t> byte = table_->ByteOf(utf8::CodePoint(p, c.length)))
        return {Kind::Byte, *byte, c.length};
    }
    return {Kind::Kept, 0, c.length};
  }
  if (c.byte != 0) return {Kind::Byte, c.byte, c.length};
  return {Kind::Byte, p[0], 1};
}

bool LineDecoder::Take(uint8_t byte, size_t taken, size_t& i, uint8_t* out, Step& step) {
  if (byte == kEndMark) {
    step.stop = Stop::EndMark;
    return false;
  }
  if (byte == kCarriageReturn) {
    cr_pending_ = true;
    return true;
  }
  if (byte == 0x00) {
    ++counts_.dropped;
    return true;
  }
  // a line feed after a CR, in this step or the one before, ends a CR LF line
  const bool crlf = byte == kLineFeed && (taken == 2 || cr_pending_);
  if (byte == kLineFeed) cr_pending_ = false;
  if (byte == 0xFF) byte = kBlank;
  bool cut = taken == 0;
  if (byte != kLineFeed && Room() == 0) {
    // the line ends in front of this byte, which is taken again to begin
    // the next line
    i -= taken;
    byte = kLineFeed;
    cut = true;
  }
  if (byte != kLineFeed) {
    Put(out, step.made, &byte, 1);
    return true;
  }
  step.stop = Stop::LineEnd;
  if (cut && marks_ != LineMarks::Plain) {
    PutEnd(out, step.made, LineEnd::Continued);
    step.piece = true;
    return false;
  }
  PutEnd(out, step.made, crlf && marks_ == LineMarks::Own ? LineEnd::CrLf : LineEnd::Lf);
  if (cut) ++counts_.splits;
  step.split = cut;
  return false;
}

LineDecoder::Step LineDecoder::Feed(const uint8_t* in, size_t n, bool more_follow, uint8_t* out) {
  Step step;
  size_t i = 0;
  while (i < n) {
    if (cr_pending_ && in[i] != kLineFeed && in[i] != kCarriageReturn) {
      // the CR before this byte ended no line
      cr_pending_ = false;
      ++counts_.dropped;
    }
    // plain bytes up to the next one that needs a look, and short of the
    // one that would not fit the line, go across at once
    const size_t most = std::min(n - i, Room());
    const size_t run = utf8_ ? PlainRun<true>(in + i, most) : PlainRun<false>(in + i, most);
    Put(out, step.made, in + i, run);
    i += run;
    if (i == n) break;
    const Unit unit = Next(in + i, n - i, more_follow);
    if (unit.kind == Unit::Kind::Cut) break;
    uint8_t byte = unit.value;
    size_t taken = unit.length;
    if (unit.kind == Unit::Kind::Kept) {
      if (unit.length <= Room()) {
        Put(out, step.made, in + i, unit.length);
        i += unit.length;
        continue;
      }
      // the character goes whole to the next line
      byte = kLineFeed;
      taken = 0;
    }
    if (in[i] == kCarriageReturn) {
      // a CR LF, or a CR that only a line feed can make a line end
      counts_.cr = true;
      if (cr_pending_) ++counts_.dropped;
    }
    i += taken;
    if (!Take(byte, taken, i, out, step)) break;
  }
  step.used = i;
  return step;
}

size_t LineDecoder::Resume(const uint8_t* in, size_t n, uint8_t* out) {
  size_t made = 0;
  Put(out, made, in, std::min(n, Room()));
  return made;
}

size_t LineDecoder::Finish(uint8_t* out) {
  if (cr_pending_) ++counts_.dropped;
  cr_pending_ = false;
  if (left_ == kMostLineBytes) return 0;
  // a last line without its line end is kept
  size_t made = 0;
  PutEnd(out, made, marks_ == LineMarks::Own ? LineEnd::None : LineEnd::Lf);
  return made;
}

}  // namespace scrivon

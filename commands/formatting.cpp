// The formatter: words and tags are read from the text as units and placed
// into an output line between the margins; each full output line is written
// back over the input it replaces, so the text is rewritten in place from
// the front of the range while the rest of it is still being read.
#include "commands/formatting.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "commands/commands_context.h"
#include "commands/line_command_state.h"
#include "platform/letter_case.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/number_field.h"
#include "text/line_ends.h"
#include "text/text_buffer.h"
#include "text/undo.h"

namespace scrivon {
namespace {

using line_answer::kCancelAll;
using line_answer::kRebuild;

constexpr Template kNoRightMargin = "Right margin is not defined.\n";
constexpr Template kUnformatted = "      lines left unformatted due to excess word length.\n";

// the byte after 0x18 that makes a tag a paragraph-mode tag
constexpr uint8_t kModeTagMark = 0x14;
constexpr int kMaxTagIndent = 99;

bool IsBlankOrTab(uint8_t b) { return b == kBlank || b == kTab; }
bool EndsSentence(uint8_t b) { return b == '.' || b == '?' || b == '!' || b == ':' || b == ';'; }

// A line that is continued (its end the end mark and the line feed) and its
// next piece are one input line: the run passes over the mark as if the
// pieces were one. A CR before the line feed belongs to a real end.

// p past the ends of continued pieces
int JoinPieces(const uint8_t* bytes, int p, int end) {
  while (p + 1 < end && bytes[p] == kEndMark && bytes[p + 1] == kLineFeed) p += 2;
  return p;
}

// whether p is at the real end of its input line (or past the range)
bool AtLineEnd(const uint8_t* bytes, int p, int end) {
  return p >= end || bytes[p] == kLineFeed || bytes[p] == kCarriageReturn;
}

// p past the line feed of the buffer line that holds it
int PastLineFeed(const uint8_t* bytes, int p, int end) {
  while (p < end && bytes[p] != kLineFeed) ++p;
  return p < end ? p + 1 : p;
}

// the start of the file line that holds the buffer line at `line`
TextPos FileLineStart(const TextBuffer& buf, TextPos line) {
  while (line > kTextStart) {
    const TextPos above = SkipLinesBack(buf, line, 1).position;
    if (LineEndAt(buf.View(), above, line - 1).end != LineEnd::Continued) break;
    line = above;
  }
  return line;
}

// the line feed of the last piece of the file line whose piece ends at `lf`
TextPos FileLineEnd(const TextBuffer& buf, TextPos lf) {
  while (lf + 1 < buf.text_end &&
         LineEndAt(buf.View(), LineStartOf(buf, lf), lf).end == LineEnd::Continued) {
    const void* next = std::memchr(buf.Data() + lf + 1, kLineFeed, buf.text_end - lf - 1);
    if (next == nullptr) break;
    lf = static_cast<TextPos>(static_cast<const uint8_t*>(next) - buf.Data());
  }
  return lf;
}

ParagraphMode ModeOption(const Profile& profile) {
  switch (profile.FormatMode()) {
    case format_mode::kFill: return ParagraphMode::Fill;
    case format_mode::kJustify: return ParagraphMode::Justify;
    case format_mode::kCentre: return ParagraphMode::Centre;
    default: return ParagraphMode::None;
  }
}

// what a format tag does; other tags have no effect here
struct TagEffect {
  std::optional<ParagraphMode> mode;
  std::optional<int> indent;
};

// the tag at p runs through the next 0x19, or up to the end of its piece
int TagLength(const uint8_t* bytes, int p, int end) {
  int q = p + 1;
  while (q < end && bytes[q] != kLineFeed && bytes[q] != kTagClose && !IsLineEndMark(bytes[q])) {
    ++q;
  }
  if (q < end && bytes[q] == kTagClose) ++q;
  return q - p;
}

TagEffect ReadTag(const Profile& profile, const uint8_t* tag, int length) {
  // the argument lies between 0x18 and the closing 0x19 (when there is one)
  int n = length - 1;
  if (n > 0 && tag[length - 1] == kTagClose) --n;
  const uint8_t* arg = tag + 1;
  TagEffect effect;
  if (n >= 1 && arg[0] == kModeTagMark) {
    if (n == 1) {
      effect.mode = ModeOption(profile);
    } else if (n == 2) {
      switch (ToUpperCase(arg[1])) {
        case 'F': effect.mode = ParagraphMode::Fill; break;
        case 'J': effect.mode = ParagraphMode::Justify; break;
        case 'C': effect.mode = ParagraphMode::Centre; break;
        case 'N': effect.mode = ParagraphMode::None; break;
        default: break;
      }
    }
  } else if (n >= 1 && n <= 3 && ToUpperCase(arg[0]) == 'I') {
    int value = 0;
    for (int i = 1; i < n; ++i) {
      if (arg[i] < '0' || arg[i] > '9') return effect;
      value = value * 10 + (arg[i] - '0');
    }
    effect.indent = value;
  }
  return effect;
}

// what a line holds, for the decisions made before its words are placed
struct LineShape {
  bool any_word = false;
  bool any_tag = false;
  std::optional<ParagraphMode> first_mode;  // the first unit is a paragraph-mode tag
  bool Blank() const { return !any_word && !any_tag; }
  bool TagOnly() const { return !any_word && any_tag; }
};

LineShape ShapeOf(const Profile& profile, const uint8_t* bytes, int p, int end) {
  LineShape shape;
  bool first = true;
  for (;;) {
    p = JoinPieces(bytes, p, end);
    if (AtLineEnd(bytes, p, end)) break;
    const uint8_t b = bytes[p];
    if (IsBlankOrTab(b)) {
      ++p;
    } else if (b == kTagOpen) {
      const int n = TagLength(bytes, p, end);
      if (first) shape.first_mode = ReadTag(profile, bytes + p, n).mode;
      shape.any_tag = true;
      first = false;
      p += n;
    } else {
      // one word is enough to know
      shape.any_word = true;
      return shape;
    }
  }
  return shape;
}

class FormatRun {
 public:
  FormatRun(CommandsContext& ed, TextPos first, TextPos last, FormatKind kind, TextPos* follow)
      : ed_(ed),
        buf_(ed.text.buffer),
        profile_(ed.profile),
        bytes_(ed.text.buffer.Data()),
        kind_(kind),
        follow_(follow),
        left_(std::max<int>(profile_.LeftMargin(), 1) - 1),
        right_(profile_.RightMargin()),
        input_(first),
        range_end_(last + 1),
        out_position_(first) {
    // the lines made end as the range's first line does, with a real end;
    // the file's last line keeps having none
    const LineMarks marks = ed.session.line_marks;
    end_size_ = static_cast<int>(LineEndBytes(RealLineEnd(ed, first), marks, end_.data()));
    const TextBuffer& buf = ed.text.buffer;
    if (LineEndAt(buf.View(), LineStartOf(buf, last), last).end == LineEnd::None) {
      last_end_size_ = static_cast<int>(LineEndBytes(LineEnd::None, marks, last_end_.data()));
    }
  }

  void Run();
  bool short_of_space() const { return short_of_space_; }
  uint16_t unformatted() const { return unformatted_; }

 private:
  int LineLimit() const { return std::min(line_limit_, kLineColumns); }
  void LookBack();
  void RunLines();
  // one input line; false when a write-back did not fit
  bool FormatLine();
  void RunCentredLines();
  // the paragraph ends: the open output line is written back, and the next
  // one starts a paragraph
  bool EndParagraph();
  void StartParagraph() {
    indentation_ = left_ + profile_.ParaIndent();
    pending_gap_ = 0;
    line_limit_ = right_;
  }
  // the input line at input_ is passed over as it stands (its tags take
  // effect); the next output line starts after it
  void KeepLine();
  // a line that is dropped and replaced by an empty one
  bool EmptyLine();
  // places the units of the input line (the K run keeps a line of tags at
  // the margin); false when a write-back did not fit
  bool PlaceLine(bool at_margin);
  void TakeEffect(const uint8_t* tag, int length);
  void Put(int gap, const uint8_t* unit, int length);
  void Justify();
  void Centre();
  bool WriteBackLine();
  bool StartsParagraph(TextPos line) const;
  // the word at input_ (its pieces joined) into word_; its length, and in
  // `next` where the input goes on after it
  int ReadWord(int& next);
  // input_ past the file line it is in
  void PassFileLine();

  CommandsContext& ed_;
  TextBuffer& buf_;
  const Profile& profile_;
  const uint8_t* bytes_;
  FormatKind kind_;
  TextPos* follow_;
  const int left_;   // Left Margin - 1
  const int right_;  // Right Margin

  ParagraphMode mode_ = ParagraphMode::None;
  bool ModeFixed = false;
  bool IndentFound = false;
  bool NoPendingLine = false;
  int indentation_ = 0;
  int tag_indent_ = 0;
  int pending_gap_ = 0;
  int line_limit_ = 0;
  int input_;
  int range_end_;
  uint16_t unformatted_ = 0;
  bool short_of_space_ = false;

  // the output line: its characters, their count, the tag bytes among them,
  // and where the input it replaces begins
  std::array<uint8_t, kLineColumns + kMostLineEndBytes> out_{};
  int out_length_ = 0;
  std::array<uint8_t, kLineColumns + 1> word_{};
  // the end written after each output line, and after the last one when the
  // range ends the file with no end
  std::array<uint8_t, kMostLineEndBytes> end_{};
  int end_size_ = 1;
  std::array<uint8_t, kMostLineEndBytes> last_end_{};
  int last_end_size_ = 0;
  int out_tag_bytes_ = 0;
  int out_position_;
};

// a range that begins right after a blank or tag-only line (or at text
// start) begins a paragraph; one that begins inside a paragraph does not
// take the paragraph indent for its first line
bool FormatRun::StartsParagraph(TextPos line) const {
  if (line == kTextStart) return true;
  const TextPos before = FileLineStart(buf_, SkipLinesBack(buf_, line, 1).position);
  const LineShape shape = ShapeOf(profile_, bytes_, before, line);
  return shape.Blank() || shape.TagOnly();
}

void FormatRun::Run() {
  line_limit_ = right_;
  if (kind_ == FormatKind::Centre) {
    mode_ = ParagraphMode::Centre;
    ModeFixed = true;
    IndentFound = true;
    indentation_ = left_;
    RunCentredLines();
    return;
  }
  indentation_ =
      left_ + (StartsParagraph(static_cast<TextPos>(input_)) ? profile_.ParaIndent() : 0);
  switch (kind_) {
    case FormatKind::Fill:
      mode_ = ParagraphMode::Fill;
      ModeFixed = true;
      break;
    case FormatKind::Justify:
      mode_ = ParagraphMode::Justify;
      ModeFixed = true;
      break;
    default: mode_ = ModeOption(profile_); break;
  }
  LookBack();
  RunLines();
}

// the nearest indent tag and (unless the mode is fixed) the nearest
// paragraph-mode tag above the range are in force at its start
void FormatRun::LookBack() {
  for (int q = input_ - 1; q >= kTextStart && !(IndentFound && ModeFixed); --q) {
    if (bytes_[q] != kTagOpen) continue;
    const TagEffect effect = ReadTag(profile_, bytes_ + q, TagLength(bytes_, q, buf_.text_end));
    if (effect.indent && !IndentFound) {
      tag_indent_ = *effect.indent;
      IndentFound = true;
    }
    if (effect.mode && !ModeFixed) {
      mode_ = *effect.mode;
      ModeFixed = true;
    }
  }
  // inside the range every format tag takes effect
  ModeFixed = false;
  IndentFound = false;
}

void FormatRun::RunLines() {
  bool stopped = false;
  while (input_ < range_end_) {
    NoPendingLine = false;
    if (!FormatLine()) {
      stopped = true;
      break;
    }
    if (input_ >= range_end_) break;
    if (buf_.BelowMinimum) {
      short_of_space_ = true;
      break;
    }
  }
  // words a mode tag left open are written as well
  const bool open =
      out_length_ > 0 || (mode_ != ParagraphMode::Centre && mode_ != ParagraphMode::None);
  if (!stopped && !NoPendingLine && open) WriteBackLine();
}

bool FormatRun::FormatLine() {
  const LineShape shape = ShapeOf(profile_, bytes_, input_, range_end_);
  if (shape.Blank()) {
    if (!EndParagraph() || !EmptyLine()) return false;
    StartParagraph();
    return true;
  }
  if (shape.TagOnly()) {
    if (!EndParagraph()) return false;
    KeepLine();
    return true;
  }
  if (shape.first_mode && *shape.first_mode != mode_) {
    // the tag's line begins a paragraph in the new mode
    if (mode_ != ParagraphMode::None && !EndParagraph()) return false;
    mode_ = *shape.first_mode;
  }
  if (mode_ != ParagraphMode::None) return PlaceLine(false);
  // a mode tag inside a line may have left words open
  if (out_length_ > 0 && !EndParagraph()) return false;
  KeepLine();
  return true;
}

// each line on its own, centred; lines of tags only stay at the margin
void FormatRun::RunCentredLines() {
  while (input_ < range_end_) {
    const LineShape shape = ShapeOf(profile_, bytes_, input_, range_end_);
    const bool placed = shape.Blank() ? EmptyLine() : PlaceLine(shape.TagOnly());
    if (!placed || input_ >= range_end_) return;
    if (buf_.BelowMinimum) {
      short_of_space_ = true;
      return;
    }
  }
}

bool FormatRun::EndParagraph() {
  if (out_length_ > 0 && !WriteBackLine()) return false;
  StartParagraph();
  return true;
}

void FormatRun::KeepLine() {
  for (;;) {
    input_ = JoinPieces(bytes_, input_, range_end_);
    if (AtLineEnd(bytes_, input_, range_end_)) break;
    if (bytes_[input_] == kTagOpen) {
      const int n = TagLength(bytes_, input_, range_end_);
      TakeEffect(bytes_ + input_, n);
      input_ += n;
    } else {
      ++input_;
    }
  }
  input_ = PastLineFeed(bytes_, input_, range_end_);
  out_position_ = input_;
  out_length_ = 0;
  out_tag_bytes_ = 0;
  NoPendingLine = true;
}

void FormatRun::PassFileLine() {
  for (;;) {
    input_ = JoinPieces(bytes_, input_, range_end_);
    if (AtLineEnd(bytes_, input_, range_end_)) break;
    ++input_;
  }
  input_ = PastLineFeed(bytes_, input_, range_end_);
}

int FormatRun::ReadWord(int& next) {
  int length = 0;
  int p = input_;
  for (;;) {
    p = JoinPieces(bytes_, p, range_end_);
    if (AtLineEnd(bytes_, p, range_end_) || IsBlankOrTab(bytes_[p]) || bytes_[p] == kTagOpen) break;
    // a word longer than any line is not placed: its length is enough
    if (length > kLineColumns) break;
    word_[std::min(length, kLineColumns)] = bytes_[p];
    ++length;
    ++p;
  }
  next = p;
  return length;
}

bool FormatRun::EmptyLine() {
  PassFileLine();
  // the blank line that ends the range is written by the run's last write
  if (input_ >= range_end_ && kind_ != FormatKind::Centre) return true;
  return WriteBackLine();
}

void FormatRun::TakeEffect(const uint8_t* tag, int length) {
  const TagEffect effect = ReadTag(profile_, tag, length);
  if (effect.indent) tag_indent_ = std::min(*effect.indent, kMaxTagIndent);
  if (effect.mode && !ModeFixed) mode_ = *effect.mode;
}

void FormatRun::Put(int gap, const uint8_t* unit, int length) {
  std::fill_n(out_.begin() + out_length_, gap, kBlank);
  std::memcpy(out_.data() + out_length_ + gap, unit, length);
  out_length_ += gap + length;
}

bool FormatRun::PlaceLine(bool at_margin) {
  const bool each_line = kind_ == FormatKind::Centre;
  for (;;) {
    for (;;) {
      input_ = JoinPieces(bytes_, input_, range_end_);
      if (input_ >= range_end_ || !IsBlankOrTab(bytes_[input_])) break;
      ++input_;
    }
    if (AtLineEnd(bytes_, input_, range_end_)) {
      input_ = PastLineFeed(bytes_, input_, range_end_);
      // fill and justify keep the line open for the next input line
      if (!each_line && mode_ != ParagraphMode::Centre) return true;
      if (mode_ == ParagraphMode::Centre && !at_margin) Centre();
      return WriteBackLine();
    }
    const bool tag = bytes_[input_] == kTagOpen;
    const uint8_t* unit = tag ? bytes_ + input_ : word_.data();
    int length = 0;
    int after = 0;
    if (tag) {
      length = TagLength(bytes_, input_, range_end_);
      after = input_ + length;
    } else {
      length = ReadWord(after);
    }
    const bool empty = out_length_ == 0;
    int gap = empty ? indentation_ + tag_indent_ : pending_gap_;
    bool full = false;
    if (tag) {
      full = out_length_ + gap >= line_limit_ || line_limit_ + length >= kLineColumns;
    } else {
      full = out_length_ + gap + length > LineLimit();
    }
    if (full && !empty) {
      // the unit begins the next output line
      if (mode_ == ParagraphMode::Justify) Justify();
      if (mode_ == ParagraphMode::Centre && !at_margin) Centre();
      if (!WriteBackLine()) return false;
      continue;
    }
    if (full && !tag) {
      // a word longer than the line is: it stands alone at column 1
      gap = 0;
      ++unformatted_;
    }
    if (out_length_ + gap + length > kLineColumns) gap = 0;
    // no line of the text is that long; the rest would stay as it is
    if (out_length_ + length > kLineColumns) return false;
    Put(gap, unit, length);
    input_ = after;
    const int at = JoinPieces(bytes_, input_, range_end_);
    const uint8_t next = AtLineEnd(bytes_, at, range_end_) ? kLineFeed : bytes_[at];
    if (tag) {
      line_limit_ += length;
      out_tag_bytes_ += length;
      TakeEffect(unit, length);
      pending_gap_ = IsBlankOrTab(next) ? 1 : 0;
    } else if (IsBlankOrTab(next) || next == kLineFeed) {
      pending_gap_ = EndsSentence(unit[length - 1]) ? 2 : 1;
    } else {
      pending_gap_ = 0;
    }
  }
}

// blanks are added at the gaps between words, from one side first, until the
// line reaches the right margin; the side alternates from line to line
void FormatRun::Justify() {
  bool& from_right = ed_.commands.justify_from_right;
  int extra = LineLimit() - out_length_;
  const bool right_side = from_right;
  from_right = !from_right;
  if (extra <= 0) return;

  // the gaps: where a unit follows blanks, after the first unit
  std::array<uint8_t, kLineColumns> gap_at{};
  int gaps = 0;
  int words = 0;
  int p = 0;
  while (p < out_length_ && out_[p] == kBlank) ++p;
  bool first_unit = true;
  while (p < out_length_) {
    const bool after_blank = p > 0 && out_[p - 1] == kBlank;
    if (!first_unit && after_blank && out_[p] != kTagOpen && out_[p] != kTagClose) {
      gap_at[gaps++] = static_cast<uint8_t>(p);
    }
    first_unit = false;
    if (out_[p] == kTagOpen) {
      p += TagLength(out_.data(), p, out_length_);
    } else {
      ++words;
      while (p < out_length_ && out_[p] != kBlank && out_[p] != kTagOpen) ++p;
    }
    while (p < out_length_ && out_[p] == kBlank) ++p;
  }
  if (words < 2 || gaps == 0) return;

  std::array<uint8_t, kLineColumns> added{};
  while (extra > 0) {
    int step = std::max(extra / (words - 1), 1);
    for (int i = 0; i < gaps && extra > 0; ++i) {
      const int g = right_side ? gaps - 1 - i : i;
      added[g] = static_cast<uint8_t>(added[g] + step);
      extra -= step;
      step = std::min(step, extra);
    }
  }
  // the stretches between the gaps move right from the last one on, each by
  // the blanks added at its gap and the gaps before it
  int shift = 0;
  for (int g = 0; g < gaps; ++g) shift += added[g];
  const int length = out_length_ + shift;
  int end = out_length_;
  for (int g = gaps - 1; g >= 0 && shift > 0; --g) {
    const int at = gap_at[g];
    std::memmove(out_.data() + at + shift, out_.data() + at, end - at);
    shift -= added[g];
    std::fill_n(out_.begin() + at + shift, added[g], kBlank);
    end = at;
  }
  out_length_ = length;
}

// the visible characters (tags take no width) centred between the margins;
// the indentation counts as visible
void FormatRun::Centre() {
  const int visible = out_length_ - out_tag_bytes_;
  const int free = right_ - visible;
  if (free < 2) return;
  const int shift = std::min(free / 2, kLineColumns - out_length_);
  if (shift <= 0) return;
  std::memmove(out_.data() + shift, out_.data(), out_length_);
  std::fill_n(out_.begin(), shift, kBlank);
  out_length_ += shift;
}

// the output line and a line feed take the place of the input from
// out_position_ to input_; a line that does not fit is not written and the
// run stops with the text as it was before it
bool FormatRun::WriteBackLine() {
  const bool ends_file = last_end_size_ != 0 && input_ >= range_end_;
  const int end_size = ends_file ? last_end_size_ : end_size_;
  std::copy_n(ends_file ? last_end_.begin() : end_.begin(), end_size, out_.begin() + out_length_);
  const int length = out_length_ + end_size;
  const int replaced = input_ - out_position_;
  const auto at = static_cast<TextPos>(input_);
  if (length > replaced) {
    if (!OpenGap(buf_, at, static_cast<uint16_t>(length - replaced), ChangeKind::Edit)) {
      short_of_space_ = true;
      return false;
    }
  } else if (length < replaced) {
    CloseGap(buf_, at, static_cast<uint16_t>(replaced - length), ChangeKind::Edit);
  }
  const int delta = length - replaced;
  if (follow_ != nullptr) {
    if (*follow_ >= input_) {
      *follow_ = static_cast<TextPos>(*follow_ + delta);
    } else if (*follow_ >= out_position_) {
      *follow_ = static_cast<TextPos>(out_position_);
    }
  }
  buf_.Write(static_cast<TextPos>(out_position_), {out_.data(), static_cast<size_t>(length)},
             ChangeKind::Edit);
  input_ += delta;
  range_end_ += delta;
  out_position_ = input_;
  out_length_ = 0;
  out_tag_bytes_ = 0;
  indentation_ = left_;
  pending_gap_ = 0;
  line_limit_ = right_;
  return true;
}

bool EndsParagraph(const CommandsContext& ed, TextPos line) {
  const TextBuffer& buf = ed.text.buffer;
  // the rest of a continued line begins no paragraph
  if (line > kTextStart &&
      LineEndAt(buf.View(), SkipLinesBack(buf, line, 1).position, line - 1).end ==
          LineEnd::Continued) {
    return false;
  }
  const LineShape shape = ShapeOf(ed.profile, buf.Data(), line, buf.text_end);
  return shape.Blank() || shape.TagOnly() || shape.first_mode.has_value();
}

}  // namespace

TextPos ParagraphEnd(const CommandsContext& ed, TextPos p) {
  const TextBuffer& buf = ed.text.buffer;
  if (buf.text_end == kTextStart) return kTextStart;
  const auto last = static_cast<TextPos>(buf.text_end - 1);
  if (p >= buf.text_end) return last;
  TextPos line = LineStartOf(ed.text.buffer, p);
  for (;;) {
    const void* lf = std::memchr(buf.Data() + line, kLineFeed, buf.text_end - line);
    if (lf == nullptr) return last;
    const auto end = static_cast<TextPos>(static_cast<const uint8_t*>(lf) - buf.Data());
    if (end >= last || EndsParagraph(ed, static_cast<TextPos>(end + 1))) return end;
    line = static_cast<TextPos>(end + 1);
  }
}

TextPos ParagraphStart(const CommandsContext& ed, TextPos p) {
  const TextBuffer& buf = ed.text.buffer;
  TextPos line = LineStartOf(ed.text.buffer, std::min<TextPos>(p, buf.text_end));
  while (line > kTextStart && (line >= buf.text_end || !EndsParagraph(ed, line))) {
    line = SkipLinesBack(ed.text.buffer, line, 1).position;
  }
  return line;
}

uint8_t FormatRange(CommandsContext& ed, TextPos first, TextPos last, FormatKind kind,
                    TextPos* follow) {
  TextBuffer& buf = ed.text.buffer;
  if (ed.profile.RightMargin() == 0) {
    ErrorMessage(ed, kNoRightMargin);
    return kCancelAll;
  }
  if (first > last || last >= buf.text_end) return kCancelAll | kRebuild;
  // a run takes whole lines of the file: the pieces of a line are one
  first = FileLineStart(buf, first);
  last = FileLineEnd(buf, last);
  // a run is a step of its own, apart from the change that asked for it
  CloseUndoStep(ed);
  FormatRun run(ed, first, last, kind, follow);
  run.Run();
  // a run counts as a change of the text even where it moved nothing
  buf.SetTextModified(true);
  if (run.short_of_space()) {
    ErrorMessage(ed, kSpaceShortageMessage);
  } else if (run.unformatted() != 0) {
    MessageBuffer message(kUnformatted);
    FormatNumber5(run.unformatted(), std::span<uint8_t, 5>(message.bytes, 5));
    ErrorMessage(ed, message.text());
  }
  return kCancelAll | kRebuild;
}

}  // namespace scrivon

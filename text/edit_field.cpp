#include "text/edit_field.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/letter_case.h"
#include "screen/messages.h"
#include "screen/pasted_text.h"
#include "screen/screen_driver.h"
#include "screen/text_bytes.h"
#include "screen/tones.h"
#include "text/line_cursor.h"
#include "text/line_operations.h"
#include "text/text_context.h"
#include "text/text_display.h"
#include "text/undo.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr std::string_view kLineFull = "Line is FULL. Insert character(s) NOT accepted.";
constexpr uint8_t kEscapeChar = 0x1B;

std::span<const uint8_t, kLineColumns> TabFills(const TextContext& ed) {
  return ed.profile.TabFillTable();
}

// the columns a tab typed in `column` covers, itself included
int TabWidth(const TextContext& ed, LineColumn column) {
  if (column < 1 || column > kLineColumns) return 1;
  return TabFills(ed)[column.value() - 1] + 1;
}

// the data macro the keyboard made current with the last Alt key
int CurrentMacro(const TextContext& ed) {
  return std::min<int>(ed.ui.selected_macro, kDataMacroCount - 1);
}

// a line of the text area (or the dummy field on a bar) takes a paste as
// lines, which its mode handler inserts; every other field takes the
// paste's first line as typed characters
bool TakesPastedLines(TextContext& ed, const LineRecord& record, int row) {
  if (&record == &ed.text.bar_field) return true;
  return row >= 1 && row <= TextRows(ed) && RowAt(ed, ScreenRow{row}).line == &record;
}

// one call of the line editor
class FieldEditor {
 public:
  FieldEditor(TextContext& ed, LineRecord& record, int row)
      : ed_(ed),
        rec_(record),
        row_(row),
        on_message_row_(row == MessageRow(ed)),
        size_changes_(ed.screen.size_changes) {}

  EditResult Run(LineColumn column, bool start_empty);

 private:
  enum class Step : uint8_t { Continue, End };

  int Capacity() const { return rec_.capacity; }
  LineColumn Left() const { return FirstVisibleColumn(ed_, rec_); }
  LineColumn Right() const { return LastVisibleColumn(ed_, rec_); }
  void Redraw() { DrawRecord(ed_, rec_, row_); }
  void PlaceCursor() { SetCursor(ed_, row_, FieldScreenColumn(ed_, rec_, column_)); }
  void Refuse() {
    ErrorMessage(ed_, kLineFull);
    // the rest of a paste would only be refused the same way
    if (TypingPaste(ed_)) DropPastedCharacters(ed_);
  }
  // column c may be pushed off the field's end by an insert
  bool FreeAt(LineColumn c) const;
  bool BlankLikeRange(LineColumn from, LineColumn to) const;
  // after a resize: the row the field is on now
  void FindRowAgain();

  Step End(Key key) {
    ending_ = key;
    return Step::End;
  }
  Step EndAt(KeyCode code, LineColumn column) {
    column_ = column;
    return End(Key::Code(code));
  }
  Step Overflow(uint8_t character) {
    ShortLowTone(ed_);
    if (TypingPaste(ed_)) {
      // a paste never ends the line as Enter would: what does not fit is
      // refused
      DropPastedCharacters(ed_);
      return Step::Continue;
    }
    overflow_ = character;
    return EndAt(KeyCode::KeyEnter, Left());
  }

  Step Move(const CursorMove& move);
  Step EditingKey(Key key);
  Step Type(uint8_t x);
  // whether typing x at column k would push a character past the line
  bool LineFull(LineColumn k, uint8_t x);
  // after x went into column k: the redraw and the column after it
  Step Advance(LineColumn k, uint8_t x, bool restored);
  Step TypeWhole(const std::array<uint8_t, 4>& bytes, int n, bool insert);
  // the field is a piece of a long line in the window, continued on the
  // next line
  bool ContinuedTextRow() const;
  // insert mode in a full continued piece: its last characters make room,
  // for the front of the next piece; false when they cannot
  bool PushOut(LineColumn k, uint8_t x);
  void DeleteAt(LineColumn k);
  void EraseToEnd(LineColumn k);
  Step PhraseMacro();

  TextContext& ed_;
  LineRecord& rec_;
  int row_;
  bool on_message_row_;
  uint32_t size_changes_;
  LineColumn column_{1};
  // the cursor moved sideways or a character was typed in this call
  bool moved_ = false;
  uint8_t overflow_ = 0;
  Key ending_{};
  // what PushOut took off the end, in the order it goes into the next piece
  std::array<uint8_t, kLineColumns> pushed_{};
  int pushed_count_ = 0;
};

void FieldEditor::FindRowAgain() {
  size_changes_ = ed_.screen.size_changes;
  if (&rec_ == &ed_.text.command_field) {
    row_ = CommandLineRow(ed_);
  } else if (on_message_row_) {
    row_ = MessageRow(ed_);
  } else if (&rec_ == &ed_.text.bar_field) {
    row_ = ed_.text.CursorRow.value();
  } else {
    for (ScreenRow r{1}; r <= TextRows(ed_); ++r) {
      const Row& row = RowAt(ed_, r);
      if (row.line == &rec_ || row.prefix == &rec_) row_ = r.value();
    }
  }
}

bool FieldEditor::FreeAt(LineColumn c) const {
  const uint8_t b = rec_.At(c);
  // a continued piece's blanks and tabs are text like any other: only what
  // lies past its last character is free
  if (ContinuedTextRow()) return b == 0 || b == kLineFeed || b == kTabFill;
  return IsBlankLike(b);
}

bool FieldEditor::BlankLikeRange(LineColumn from, LineColumn to) const {
  for (LineColumn c = std::max(from, LineColumn{1}); c <= to; ++c) {
    if (!FreeAt(c)) return false;
  }
  return true;
}

FieldEditor::Step FieldEditor::Move(const CursorMove& move) {
  switch (move.outcome) {
    case MoveOutcome::Moved:
      if (move.column != column_) moved_ = true;
      column_ = move.column;
      return Step::Continue;
    case MoveOutcome::Refused: ShortLowTone(ed_); return Step::Continue;
    case MoveOutcome::EndLeft: return EndAt(KeyCode::KeyLeft, move.column);
    case MoveOutcome::EndRight: return EndAt(KeyCode::KeyRight, move.column);
  }
  return Step::Continue;
}

FieldEditor::Step FieldEditor::EditingKey(Key key) {
  switch (key.code) {
    case KeyCode::KeyLeft: return Move(MoveLeft(ed_, rec_, column_));
    case KeyCode::KeyRight: return Move(MoveRight(ed_, rec_, column_));
    case KeyCode::KeyHome: return Move(MoveHome(ed_, rec_, column_));
    case KeyCode::KeyCtrlHome: return Move(MoveCtrlHome(ed_, rec_, column_));
    case KeyCode::KeyCtrlLeft: return Move(MoveWordLeft(ed_, rec_, column_));
    case KeyCode::KeyCtrlRight: return Move(MoveWordRight(ed_, rec_, column_));
    case KeyCode::KeyInsert:
      // the toggle itself is the keyboard's
      return Step::Continue;
    case KeyCode::KeyDelete: DeleteAt(column_); return Step::Continue;
    case KeyCode::KeyEnd: EraseToEnd(column_); return Step::Continue;
    case KeyCode::KeyCtrlEnd:
      rec_.Set(RecordFlag::Modified);
      rec_.Set(RecordFlag::Erased);
      return End(key);
    case KeyCode::KeyBackspace: {
      const CursorMove move = MoveLeft(ed_, rec_, column_);
      if (move.outcome != MoveOutcome::Moved) {
        ShortLowTone(ed_);
        return Step::Continue;
      }
      column_ = move.column;
      moved_ = true;
      DeleteAt(column_);
      return Step::Continue;
    }
    case KeyCode::KeyPhraseMacro: return PhraseMacro();
    case KeyCode::KeyPaste:
      if (TakesPastedLines(ed_, rec_, row_)) return End(key);
      TypePastedLine(ed_);
      return Step::Continue;
    default: return End(key);
  }
}

bool FieldEditor::LineFull(LineColumn k, uint8_t x) {
  const LineColumn cap{Capacity()};
  const bool expands = ExpandsTabs(rec_);
  const bool on_tab = expands && rec_.At(k) == kTab;
  const bool insert_on = InsertOn(ed_);
  const int width = TabWidth(ed_, k);
  const bool wide_tab = x == kTab && expands && width > 1;
  // what an insert pushes past the last column but one must be blank
  if (!wide_tab) return (insert_on || on_tab) && (k >= cap - 1 || !FreeAt(cap - 1));
  // a tab inserted before a tab pushes the line on just the same
  return (!on_tab || insert_on) && (k >= cap || !BlankLikeRange(cap - width, cap - 1));
}

FieldEditor::Step FieldEditor::Type(uint8_t x) {
  const LineColumn k = column_;
  const LineColumn cap{Capacity()};
  const bool expands = ExpandsTabs(rec_);
  const bool on_tab = expands && rec_.At(k) == kTab;
  if (LineFull(k, x) && !PushOut(k, x)) {
    Refuse();
    return Step::Continue;
  }

  const bool insert = InsertOn(ed_) || (on_tab && x != kTab);
  std::array<uint8_t, 4> whole{x};
  if (const int rest = TakeRestOfCharacter(ed_, x, std::span<uint8_t, 3>(&whole[1], 3)); rest > 0) {
    return TypeWhole(whole, rest + 1, insert);
  }
  bool restored = false;
  if (insert) {
    if (x == kEscapeChar) {
      if (ed_.edit.deleted_count == 0) {
        ShortLowTone(ed_);
        return Step::Continue;
      }
      x = ed_.edit.PopDeleted();
      restored = true;
    }
    if (k >= cap - 1) return Overflow(x);
    // columns k .. cap - 2 move one place right
    std::memmove(&rec_.At(k + 1), &rec_.At(k), static_cast<size_t>(cap - 1 - k));
    rec_.Set(RecordFlag::Modified);
    rec_.Set(RecordFlag::Relayout);
  } else if (x == kTab && expands) {
    rec_.Set(RecordFlag::Relayout);
  }
  rec_.At(k) = x;
  moved_ = true;
  return Advance(k, x, restored);
}

FieldEditor::Step FieldEditor::Advance(LineColumn k, uint8_t x, bool restored) {
  const LineColumn cap{Capacity()};
  if (rec_.Has(RecordFlag::Relayout)) {
    RelayoutRecord(ed_, rec_);
    Redraw();
    if (restored) {
      rec_.Set(RecordFlag::Modified);
      return Step::Continue;
    }
    const CursorMove move = MoveRight(ed_, rec_, k);
    column_ = move.outcome == MoveOutcome::Moved ? move.column : k + 1;
  } else {
    column_ = k + 1;
    DrawRecordCell(ed_, rec_, row_, k);
  }
  rec_.Set(RecordFlag::Modified);
  if (column_ > cap && k == cap && ContinuedTextRow()) {
    // a continued piece holds every column: the character stays, and typing
    // goes on at the front of the next piece
    rec_.data[cap.value()] = kLineFeed;
    return EndAt(KeyCode::KeyEnter, Left());
  }
  if (column_ > cap) {
    // the character typed in the last column does not fit: the column keeps
    // the line feed
    rec_.At(cap) = kLineFeed;
    if (TypingPaste(ed_)) {
      column_ = cap;
      Redraw();
    }
    return Overflow(x);
  }
  if (column_ >= Right()) {
    // the rest of a paste stays in this field
    if (TypingPaste(ed_) && DropPastedCharacters(ed_)) ShortLowTone(ed_);
    return EndAt(KeyCode::KeyRight, column_);
  }
  return Step::Continue;
}

// a character kept as its UTF-8 bytes goes in whole or not at all, so that
// neither the end of the line nor its visible edge can part its bytes: the
// last one must land before the last column, and an insert pushes as many
// columns off the end as it has bytes
FieldEditor::Step FieldEditor::TypeWhole(const std::array<uint8_t, 4>& bytes, int n, bool insert) {
  const LineColumn k = column_;
  const LineColumn cap{Capacity()};
  const int rest = n - 1;
  const bool room =
      insert ? k + rest < cap - 1 && BlankLikeRange(cap - 1 - rest, cap - 1) : k + rest <= cap - 1;
  if (!room) {
    Refuse();
    return Step::Continue;
  }
  if (insert) {
    std::memmove(&rec_.At(k + n), &rec_.At(k), static_cast<size_t>(cap - n - k));
  }
  std::copy_n(bytes.begin(), n, &rec_.At(k));
  rec_.Set(RecordFlag::Modified);
  // an overtyped tab's fill must go
  RelayoutRecord(ed_, rec_);
  Redraw();
  moved_ = true;
  column_ = k + n;
  while (column_ <= cap && rec_.At(column_) == kTabFill) ++column_;
  if (column_ >= Right()) return EndAt(KeyCode::KeyRight, column_);
  return Step::Continue;
}

bool FieldEditor::ContinuedTextRow() const {
  const bool text_row =
      row_ >= 1 && row_ <= TextRows(ed_) && RowAt(ed_, ScreenRow{row_}).line == &rec_;
  return text_row && rec_.end == LineEnd::Continued && !rec_.Has(RecordFlag::NewLine) &&
         Capacity() == kLineColumns && !TypingPaste(ed_);
}

bool FieldEditor::PushOut(LineColumn k, uint8_t x) {
  const LineColumn cap{Capacity()};
  // a tab's width or a character's bytes are not pushed: only one byte
  if (!ContinuedTextRow() || k >= cap - 1 || x == kTab) return false;
  while (LineFull(k, x)) {
    // room for what is pushed and a new piece's end, with every change in
    // the window stored
    if (pushed_count_ == kLineColumns ||
        !ChangesFit(ed_, pushed_count_ + 1 + static_cast<int>(kMostLineEndBytes))) {
      return false;
    }
    int last = rec_.FieldBytes() - 1;
    while (last >= k.value() && (rec_.data[last] == 0 || rec_.data[last] == kLineFeed)) --last;
    while (last >= k.value() && rec_.data[last] == kTabFill) --last;
    if (last < k.value()) return false;
    std::copy_backward(pushed_.begin(), pushed_.begin() + pushed_count_,
                       pushed_.begin() + pushed_count_ + 1);
    pushed_[0] = rec_.data[last];
    ++pushed_count_;
    // the character and its tab fill leave the field
    std::fill(rec_.data.begin() + last, rec_.data.begin() + rec_.FieldBytes(), uint8_t{0});
    rec_.Set(RecordFlag::Modified);
  }
  return true;
}

void FieldEditor::DeleteAt(LineColumn k) {
  FinishRecord(rec_);
  const LineColumn cap{Capacity()};
  const uint8_t b = rec_.At(k);
  const bool real = b != kTabFill && b != 0 && b != kLineFeed;
  if (real) ed_.edit.PushDeleted(b);
  if (k >= cap) {
    // past the last character there is nothing to take: the line feed of a
    // line one column short of the field stays where it is
    if (!real) return;
    rec_.At(k) = 0;
    rec_.Set(RecordFlag::Modified);
    return;
  }
  int n = 1;
  if (b == kTab) {
    while (k + n <= cap && rec_.At(k + n) == kTabFill) ++n;
  }
  const int field = rec_.FieldBytes();
  const int from = k.value() - 1;
  std::memmove(&rec_.data[from], &rec_.data[from + n], static_cast<size_t>(field - from - n));
  std::fill(rec_.data.begin() + field - n, rec_.data.begin() + field, uint8_t{0});
  rec_.Set(RecordFlag::Relayout);
  rec_.Set(RecordFlag::Modified);
}

void FieldEditor::EraseToEnd(LineColumn k) {
  FinishRecord(rec_);
  const int field = rec_.FieldBytes();
  for (int i = k.value() - 1; i < field; ++i) {
    const uint8_t b = rec_.data[i];
    if (b == kLineFeed) break;
    if (b != kTabFill && b != 0) ed_.edit.PushDeleted(b);
  }
  std::fill(rec_.data.begin() + (k.value() - 1), rec_.data.begin() + field, uint8_t{0});
  rec_.At(LineColumn{Capacity()}) = kLineFeed;
  rec_.Set(RecordFlag::Modified);
  rec_.Set(RecordFlag::Relayout);
}

FieldEditor::Step FieldEditor::PhraseMacro() {
  const bool expands = ExpandsTabs(rec_);
  if (!expands && !rec_.Is(RecordKind::MacrosInPlain)) {
    ShortLowTone(ed_);
    return Step::Continue;
  }
  const Profile& profile = ed_.profile;
  const int macro = CurrentMacro(ed_);
  const int length = std::min<int>(profile.MacroLength(macro), kDataMacroDataSize);
  const uint8_t* text = profile.MacroData(macro);
  const LineColumn cap{Capacity()};
  const LineColumn k = column_;
  const int room = cap - k;
  // the width the phrase takes when typed here
  LineColumn end = k;
  for (int i = 0; i < length && end < cap; ++i) {
    end += (text[i] == kTab && expands) ? TabWidth(ed_, end) : 1;
  }
  const int width = end - k;
  if (length == 0 || room <= 0 || width >= room || room - length == 0 ||
      !BlankLikeRange(cap - width, cap - 1)) {
    Refuse();
    return Step::Continue;
  }
  // a byte of the phrase that is one of the text's table bytes means a
  // character there: the phrase is refused, as a typed one would be
  if (!TakeRawBytes(ed_, {text, static_cast<size_t>(length)})) {
    ShortLowTone(ed_);
    return Step::Continue;
  }
  // the text from the cursor moves right by the phrase's length
  const int moved = room - length;
  std::memmove(&rec_.At(k + length), &rec_.At(k), static_cast<size_t>(moved));
  std::memcpy(&rec_.At(k), text, static_cast<size_t>(length));
  RelayoutRecord(ed_, rec_);
  Redraw();
  LineColumn after = k + width;
  while (after <= cap && rec_.At(after) == kTabFill) ++after;
  rec_.Set(RecordFlag::Modified);
  moved_ = true;
  if (after >= Right()) {
    column_ = after;
    return Move(MoveCtrlHome(ed_, rec_, after));
  }
  column_ = after;
  return Step::Continue;
}

EditResult FieldEditor::Run(LineColumn column, bool start_empty) {
  const LineColumn start_column = start_empty ? LineColumn{1} : column;
  if (start_empty) {
    std::fill(rec_.data.begin(), rec_.data.end(), uint8_t{0});
    rec_.flags = Bits(RecordFlag::Modified) | Bits(RecordFlag::NewLine);
    column = LineColumn{1};
  }
  column_ = EntryColumn(ed_, rec_, column);
  PlaceCursor();
  ShowCursor(ed_);

  for (;;) {
    if (rec_.Has(RecordFlag::Relayout)) {
      RelayoutRecord(ed_, rec_);
      Redraw();
    }
    PlaceCursor();
    const Key key = ReadKey(ed_);
    if (ed_.screen.size_changes != size_changes_) FindRowAgain();
    Step step = Step::Continue;
    if (key.IsFunctionKey()) {
      step = End(key);
    } else if (!key.IsCharacter()) {
      step = EditingKey(key);
    } else {
      uint8_t x = key.character;
      if (rec_.Is(RecordKind::UpperCase)) x = ToUpperCase(x);
      step = x == kCarriageReturn ? EndAt(KeyCode::KeyEnter, Left()) : Type(x);
    }
    if (step == Step::End) break;
  }

  if (rec_.Has(RecordFlag::Relayout)) RelayoutRecord(ed_, rec_);
  if (rec_.Has(RecordFlag::Modified)) {
    FinishRecord(rec_);
    Redraw();
  }
  if (pushed_count_ > 0) {
    // the characters pushed off the piece's end go to the front of the
    // next; the rows from this one show the pieces again
    const ScreenRow row{row_};
    if (CommitWindow(ed_)) {
      PushIntoPieces(ed_, PositionAfter(rec_),
                     {pushed_.data(), static_cast<size_t>(pushed_count_)});
    }
    RebuildRows(ed_, row, rec_.text_position);
  }
  HideCursor(ed_);
  const bool vertical = !ending_.IsCharacter() &&
                        (ending_.code == KeyCode::KeyUp || ending_.code == KeyCode::KeyDown);
  if (vertical && !moved_) column_ = start_column;
  return EditResult{ending_, column_, overflow_};
}

}  // namespace

EditResult EditField(TextContext& ed, LineRecord& record, int row, LineColumn column,
                     bool start_empty) {
  // the key before this one has done its work: what it changed is a step
  CloseUndoStep(ed);
  return FieldEditor(ed, record, row).Run(column, start_empty);
}

void RelayoutRecord(TextContext& ed, LineRecord& record) {
  const int cap = record.capacity;
  const int field = record.FieldBytes();
  const bool expands = ExpandsTabs(record);
  std::array<uint8_t, kRecordDataBytes> source = record.data;
  record.data.fill(0);
  const int limit = cap - 1;
  // a line feed after the last character ends a continued piece: it is no
  // blank of the text, which the piece would keep
  int last = field - 1;
  if (record.end == LineEnd::Continued) {
    while (last >= 0 && (source[last] == 0 || source[last] == kLineFeed)) --last;
  }
  int out = 0;
  for (int i = 0; i < field && out < limit; ++i) {
    uint8_t b = source[i];
    if (b == kTabFill) continue;
    if (b == kLineFeed) b = i > last ? 0 : kBlank;
    record.data[out++] = b;
    if (b == kTab && expands) {
      const int fill = std::min<int>(TabFills(ed)[out - 1], limit - out);
      std::fill_n(record.data.begin() + out, fill, kTabFill);
      out += fill;
    }
  }
  record.Clear(RecordFlag::Relayout);
}

void DiscardLineChanges(TextContext& ed) {
  const ScreenRow row = ed.text.CursorRow;
  LineRecord* line = RowAt(ed, row).line;
  if (!IsTextLine(line)) return;
  if (!ReloadRecord(ed, *line)) {
    // a new line has no stored form to go back to: it only stays
    line->Clear(RecordFlag::Erased);
    FinishRecord(*line);
  }
  DrawRows(ed, row, 1);
}

}  // namespace scrivon

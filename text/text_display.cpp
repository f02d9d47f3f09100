/*
 * Turns the records of the row table into console cells. DrawRows clears a row and hands its
 * prefix and then its line to DrawRecord, which either walks a line's bytes or interprets a static
 * template. Both walks begin at the first byte even when the text is scrolled, since the attribute
 * at the left edge depends on what precedes it. Callers change records, attributes or ScrollOffset
 * first and draw afterwards; HighlightCurrentRow does so itself for the rows whose attribute no
 * longer fits the cursor row.
 */
#include "text/text_display.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/console.h"
#include "screen/screen_driver.h"
#include "screen/text_bytes.h"
#include "text/command_line.h"
#include "text/line_cursor.h"
#include "text/text_context.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr uint8_t kViewBlank = 0x02;
constexpr uint8_t kEscapeByte = 0x1B;

// a cell's attribute index; none for the cells of a tag in VIEW mode, which
// take no screen column
using CellAttribute = std::optional<uint8_t>;

bool ViewMode(const TextContext& ed) { return ed.session.ViewDisplay != 0; }

bool CommandLineActive(const TextContext& ed) { return ed.session.edit_mode == EditMode::Command; }

int ScreenWidth(const TextContext& ed) { return ed.screen.ScreenWidth; }

// the glyph a data byte of a line record shows as
uint8_t Glyph(const TextContext& ed, const LineRecord& record, uint8_t b) {
  // These bytes still take a cell each, so the columns after them stay in place.
  if (b == kTabFill || b == 0 || b == kCarriageReturn || b == kLineFeed) return kBlank;
  if (b == kViewBlank && ViewMode(ed)) return kBlank;
  if (b == kTab && ExpandsTabs(record)) return kBlank;
  return b;
}

// the attribute state of a line record while its bytes are walked
struct TagState {
  uint8_t base;
  CellAttribute tag;
  CellAttribute current;

  // the attribute byte b is drawn in, moving the state past it
  CellAttribute Step(uint8_t b) {
    // The opening byte switches the state before it is drawn and the closing byte after, so both
    // share the tag's attribute. In VIEW mode that attribute is empty, which hides the whole tag,
    // its content included.
    if (b == kTagOpen) {
      current = tag;
      return tag;
    }
    if (b == kTagClose) {
      current = base;
      return tag;
    }
    const CellAttribute drawn = current;
    // A tag left open ends with the line: the line feed is still drawn as part of it, and the
    // bytes behind it return to the base attribute.
    if (b == kLineFeed) current = base;
    return drawn;
  }
};

TagState StartTags(const TextContext& ed, const LineRecord& record) {
  const CellAttribute tag = ViewMode(ed) ? CellAttribute{} : CellAttribute{attr::kTag};
  return TagState{record.attribute, tag, record.attribute};
}

// the margin stripe: line column Right Margin of a scrolled line record
void DrawMarginMarker(TextContext& ed, const LineRecord& record, int row) {
  const int margin = ed.profile.RightMargin();
  if (margin == 0 || record.Is(RecordKind::Fixed)) return;
  const int column = FieldScreenColumn(ed, record, LineColumn{margin});
  if (column < record.screen_column || column > ScreenWidth(ed)) return;
  // The character is read back from the console and only its attribute changes, so the record's
  // cells must be drawn before this. The console counts from 0, rows and columns here from 1.
  const uint8_t character = ed.console.At(row - 1, column - 1).character;
  SetCursor(ed, row, column);
  PutCell(ed, character, attr::kMarginMarker);
}

void DrawLineRecord(TextContext& ed, const LineRecord& record, int row) {
  const bool fixed = record.Is(RecordKind::Fixed);
  const int offset = fixed ? 0 : ed.text.ScrollOffset;
  const int capacity = record.capacity;
  // The cells left on the screen or in the record, whichever is fewer. With width 80, screen
  // column 9 and capacity 254 that is 72 unscrolled, but 54 at offset 200. It can drop to zero or
  // below, and then no text is drawn.
  const int cells =
      std::min(ScreenWidth(ed) - record.screen_column + 1, fixed ? capacity : capacity - offset);
  TagState tags = StartTags(ed, record);
  if (cells > 0) {
    // the attribute at the left edge comes from the bytes scrolled off; in
    // VIEW mode a tag's bytes take no column there either
    LineColumn at{1};
    for (int skipped = 0; skipped < offset && at <= capacity; ++at) {
      // Only visible bytes count towards the offset: with offset 3 and a hidden tag of five bytes
      // at the start, eight bytes are passed.
      if (tags.Step(record.At(at))) ++skipped;
    }
    SetCursor(ed, row, record.screen_column);
    for (int drawn = 0; drawn < cells && at <= capacity; ++at) {
      const uint8_t b = record.At(at);
      const CellAttribute a = tags.Step(b);
      // The byte has already gone through Step, so a hidden tag still moves the state while using
      // up no cell.
      if (!a) continue;
      PutCell(ed, Glyph(ed, record, b), *a);
      ++drawn;
      if (b == kLineFeed) break;
    }
  }
  DrawMarginMarker(ed, record, row);
}

// a static record's content: an AttrEscape template
std::string_view StaticTemplate(const LineRecord& record) {
  return std::string_view(reinterpret_cast<const char*>(record.data.data()), record.data.size());
}

// An escape and its index byte set the attribute and take no cell. Scrolling obeys them too: with
// an escape pair before "AB" and offset 1, A is skipped and B is drawn in the attribute the pair
// set.
void DrawStaticRecord(TextContext& ed, const LineRecord& record, int row) {
  const std::string_view t = StaticTemplate(record);
  uint8_t current = record.attribute;
  size_t i = 0;
  // a template ending in an escape without its index ends there
  auto take_escape = [&]() {
    if (i + 1 >= t.size()) return false;
    current = static_cast<uint8_t>(t[i + 1]);
    i += 2;
    return true;
  };
  if (!record.Is(RecordKind::Fixed)) {
    for (int skipped = 0; skipped < ed.text.ScrollOffset && i < t.size();) {
      const auto b = static_cast<uint8_t>(t[i]);
      if (b == kEscapeByte) {
        if (!take_escape()) return;
        continue;
      }
      // The content ends within the scrolled-off part, so nothing of it is left to draw.
      if (b == kLineFeed) return;
      ++i;
      ++skipped;
    }
  }
  SetCursor(ed, row, record.screen_column);
  const int cells = ScreenWidth(ed) - (record.screen_column - 1);
  for (int drawn = 0; drawn < cells && i < t.size();) {
    const auto b = static_cast<uint8_t>(t[i]);
    if (b == kEscapeByte) {
      if (!take_escape()) return;
      continue;
    }
    ++i;
    ++drawn;
    const bool blank = b == kTab || b == kTabFill || b == kCarriageReturn || b == kLineFeed;
    PutCell(ed, blank ? kBlank : b, current);
    if (b == kLineFeed) break;
  }
}

void SetRowAttribute(Row& row, uint8_t attribute) {
  row.line->attribute = attribute;
  // A prefix whose attribute lies above kBright keeps it, whether or not its row is highlighted.
  if (row.prefix && row.prefix->attribute <= attr::kBright) row.prefix->attribute = attribute;
}

}  // namespace

void RebuildRows(TextContext& ed, ScreenRow first_row, TextPos p) {
  // Drawing reads the row table, so the refill has to come first. With 24 text rows and first_row
  // 20, the five rows 20 to 24 are then drawn.
  RefillRows(ed, first_row, p);
  DrawRows(ed, first_row, TextRows(ed) - first_row.value() + 1);
}

void DrawRows(TextContext& ed, ScreenRow first_row, int count) {
  const ScreenRow last = std::min(first_row + count - 1, ScreenRow{TextRows(ed)});
  // the whole text area drawn: a full screen has gone
  if (first_row <= 1 && last == TextRows(ed)) EnterFullScreen(ed, false);
  for (ScreenRow r = std::max(first_row, ScreenRow{1}); r <= last; ++r) {
    // While a command is being typed the last text row belongs to the command line, whatever
    // record the row table holds for it.
    if (r == TextRows(ed) && CommandLineActive(ed)) {
      DrawCommandLine(ed);
      continue;
    }
    SetCursor(ed, r.value(), 1);
    // Records draw no further than their own content, so without clearing, the end of a longer
    // earlier line would stay visible. A row without a line record is left blank.
    ClearRow(ed);
    const Row& row = RowAt(ed, r);
    if (!row.line) continue;
    if (row.prefix) DrawRecord(ed, *row.prefix, r.value());
    DrawRecord(ed, *row.line, r.value());
  }
}

void DrawRecord(TextContext& ed, const LineRecord& record, int row) {
  if (record.IsStatic()) {
    DrawStaticRecord(ed, record, row);
  } else {
    DrawLineRecord(ed, record, row);
  }
}

void DrawRecordCell(TextContext& ed, const LineRecord& record, int row, LineColumn column) {
  // In VIEW mode hidden tags shift the cells, so a column no longer gives a fixed screen place,
  // and a static template has escapes among its bytes. These cases, and a column outside the
  // record, redraw the whole record.
  if (record.IsStatic() || ViewMode(ed) || column < 1 || column > record.capacity) {
    DrawRecord(ed, record, row);
    return;
  }
  const int screen_column = FieldScreenColumn(ed, record, column);
  if (screen_column < record.screen_column || screen_column > ScreenWidth(ed)) return;
  TagState tags = StartTags(ed, record);
  // Whether the column lies inside a tag is known only from the bytes before it, so they are
  // walked without being drawn.
  for (LineColumn c{1}; c < column; ++c) tags.Step(record.At(c));
  const uint8_t b = record.At(column);
  SetCursor(ed, row, screen_column);
  PutCell(ed, Glyph(ed, record, b), tags.Step(b).value_or(record.attribute));
  // The cell just written has covered the margin stripe, which is laid over it again.
  if (column == ed.profile.RightMargin()) DrawMarginMarker(ed, record, row);
}

void HighlightCurrentRow(TextContext& ed) {
  const bool command = CommandLineActive(ed);
  const ScreenRow last{command ? TextRows(ed) - 1 : TextRows(ed)};
  const ScreenRow cursor_row = ed.text.CursorRow;
  for (ScreenRow r{1}; r <= last; ++r) {
    Row& row = RowAt(ed, r);
    if (!row.line) continue;
    // Rows whose attribute already fits are left alone, so moving the cursor from row 5 to row 6
    // redraws just those two. The attribute is stored before DrawRows, which reads it from the
    // record.
    if (row.line->attribute != attr::kNormal && r != cursor_row) {
      SetRowAttribute(row, attr::kNormal);
      DrawRows(ed, r, 1);
    } else if (row.line->attribute == attr::kNormal && r == cursor_row) {
      SetRowAttribute(row, attr::kBright);
      DrawRows(ed, r, 1);
    }
  }
  if (command) DrawCommandLine(ed);
}

void PlaceCursor(TextContext& ed, int row, LineColumn column) {
  // Column 1 unscrolled lands on screen column 9, and column 30 at offset 20 on 18. Nothing is
  // clamped, so ScrollOffset must already bring the column into view.
  SetCursor(ed, row, column.value() + 8 - ed.text.ScrollOffset);
}

}  // namespace scrivon

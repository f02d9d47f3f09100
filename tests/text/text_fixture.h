// An editor over the virtual console for the text tests, with helpers to put
// text into the buffer and to read rows back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/editor.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"
#include "text/line_record.h"
#include "text/record_pool.h"
#include "text/text_buffer.h"
#include "text/window.h"

namespace scrivon::testing {

class TextTest : public ::testing::Test {
 protected:
  TextTest() : ed_(console_, dos_, printers_, process_) {}

  Editor& ed() { return ed_; }
  TextState& text() { return ed_.text; }
  TextBuffer& buffer() { return ed_.text.buffer; }

  // the buffer holds exactly `content`
  void SetText(std::string_view content) {
    TextBuffer& buf = buffer();
    ASSERT_LE(content.size(), buf.size);
    LoadText(buf, content);
  }

  std::string Text() const {
    const TextBuffer& buf = ed_.text.buffer;
    return std::string(buf.View().begin(), buf.View().end());
  }

  LineRecord* Line(ScreenRow row) { return RowAt(ed_, row).line; }
  LineRecord* Line(int row) { return Line(ScreenRow{row}); }

  // the record's characters as they will be stored (tab fill dropped, up to
  // the line feed)
  static std::string Chars(const LineRecord& record) {
    std::string out;
    for (int i = 0; i < record.capacity; ++i) {
      const uint8_t b = record.data[i];
      if (b == kLineFeed) break;
      if (b != kTabFill) out.push_back(static_cast<char>(b));
    }
    return out;
  }

  // overwrites line columns from `column` as typing does, and finishes
  static void Type(LineRecord& record, int column, std::string_view s) {
    for (char c : s) record.At(LineColumn{column++}) = static_cast<uint8_t>(c);
    record.Set(RecordFlag::Modified);
    FinishRecord(record);
  }

  // rows hold consecutive lines of the buffer, and every unchanged record
  // shows exactly its stored bytes
  void ExpectWindowMatchesText() {
    const TextBuffer& buf = buffer();
    int expected_position = -1;
    for (ScreenRow r{1}; r <= (kScreenRows - 1); ++r) {
      const LineRecord* rec = Line(r);
      if (!IsTextLine(rec)) continue;
      if (expected_position >= 0) {
        EXPECT_EQ(rec->text_position, expected_position) << "row " << r;
      }
      expected_position = rec->text_position + rec->stored_length;
      EXPECT_LE(expected_position, buf.text_end) << "row " << r;
      if (rec->IsChanged()) continue;
      std::string stored(buf.Data() + rec->text_position,
                         buf.Data() + rec->text_position + rec->stored_length);
      std::string shown = Chars(*rec);
      if (!IsCutRecord(*rec)) shown.push_back('\n');
      EXPECT_EQ(shown, stored) << "row " << r;
    }
  }

  VirtualConsole console_;
  ProcessContext process_;
  Dos dos_{process_};
  PrinterPorts printers_{process_};
  Editor ed_;
};

}  // namespace scrivon::testing

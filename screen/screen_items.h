// Full screens (title, option screens, directory list) as lists of items:
// AttrEscape templates at a row and column, and line records drawn as the
// text area draws them.
#pragma once

#include <cstdint>
#include <string_view>

namespace scrivon {

struct ScreenContext;
struct LineRecord;

// values of ScreenItem::kind; any other value (a kind with kHidden added) is
// not drawn
namespace screen_item {
inline constexpr uint8_t kTemplate = 1;
inline constexpr uint8_t kLineRecord = 2;
inline constexpr uint8_t kHidden = 0x80;
}  // namespace screen_item

struct ScreenItem {
  uint8_t kind = 0;
  uint8_t column = 1;                  // from 1; a line record keeps its own column
  uint8_t row = 1;                     // from 1
  std::string_view text{};             // kTemplate
  const LineRecord* record = nullptr;  // kLineRecord
};

constexpr ScreenItem TemplateItem(uint8_t column, uint8_t row, std::string_view text) {
  return ScreenItem{screen_item::kTemplate, column, row, text, nullptr};
}
constexpr ScreenItem RecordItem(uint8_t row, const LineRecord& record) {
  return ScreenItem{screen_item::kLineRecord, 1, row, {}, &record};
}

// clears the screen and draws the items of a list ended by nullptr, in
// order. Line records are drawn by the program above, and left out of a
// context that has none.
void DrawScreen(ScreenContext& ed, const ScreenItem* const* list);

}  // namespace scrivon

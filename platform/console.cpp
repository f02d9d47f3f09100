/*
 * Keeps the console's display state: the video mode, the adapters present and the screen size.
 * SetVideoMode refuses a mode whose adapter is absent, while UseDisplaySetting forces the mode
 * unchecked and then rewrites the equipment word to match.
 */
#include "platform/console.h"

#include <algorithm>

#include "platform/utf8.h"

namespace scrivon {

bool Console::SetVideoMode(uint8_t mode) {
  if (mode != video_mode::kMonochrome && mode != video_mode::kBlackAndWhite80 &&
      mode != video_mode::kColour80)
    return false;
  // a switch to the other adapter is only possible where it exists
  const bool to_monochrome = mode == video_mode::kMonochrome;
  const bool now_monochrome = video_mode_ == video_mode::kMonochrome;
  // Modes 2 and 3 share an adapter, so switching between them needs no second one.
  if (to_monochrome != now_monochrome && !second_adapter_) return false;
  video_mode_ = mode;
  return true;
}

bool Console::AdapterPresent(bool monochrome) const {
  const bool now_monochrome = video_mode_ == video_mode::kMonochrome;
  return monochrome == now_monochrome || second_adapter_;
}

// Matching is exact and case-sensitive; "mono" turns the initial word 0x0020 into 0x0030.
void Console::UseDisplaySetting(std::string_view setting) {
  if (setting == "mono") video_mode_ = video_mode::kMonochrome;
  if (setting == "bw") video_mode_ = video_mode::kBlackAndWhite80;
  if (setting == "color" || setting == "colour") video_mode_ = video_mode::kColour80;
  if (setting == "dual") second_adapter_ = true;
  // the equipment word's initial video bits name the adapter in use
  equipment_word_ = static_cast<uint16_t>((equipment_word_ & ~0x0030) |
                                          (video_mode_ == video_mode::kMonochrome ? 0x30 : 0x20));
}

void Console::SetSize(int height, int width) {
  height = std::clamp(height, kMinScreenRows, kMaxScreenRows);
  width = std::clamp(width, kScreenColumns, kMaxScreenColumns);
  // Compared after clamping, so growing from 300 to 320 columns stays at 262 and counts as no
  // change.
  if (height == rows_ && width == columns_) return;
  rows_ = height;
  columns_ = width;
  // Shrinking from 50 rows to 30 moves a cursor on row 45 to 29.
  if (cursor_row_ >= rows_) cursor_row_ = rows_ - 1;
  if (cursor_column_ >= columns_) cursor_column_ = columns_ - 1;
  ++size_changes_;
}

void ConsoleText::AppendCodePoint(char32_t c) {
  std::array<uint8_t, 4> utf8{};
  const int n = EncodeUtf8(c, utf8);
  Append(std::span<const uint8_t>(utf8.data(), static_cast<size_t>(n)));
}

}  // namespace scrivon

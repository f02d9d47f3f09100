#include "state/profile.h"

namespace scrivon {

std::array<uint8_t, kProfileSize> DefaultProfileImage() {
  using namespace profile_offset;
  std::array<uint8_t, kProfileSize> b{};
  b[kFileOptions] = 0x18;
  b[kEditOptions] = 0x48;
  b[kVtScrollInc] = 12;
  b[kHzScrollInc] = 20;
  b[kLeftBound] = 1;
  b[kRightBound] = 254;
  // stops every 8 columns: a tab in column c (from 0) is followed by the fill
  // up to the next multiple of 8
  for (int c = 0; c < 254; ++c) b[kTabFillTable + c] = static_cast<uint8_t>(7 - c % 8);
  b[kUnused518] = 0x12;
  b[kUnused518 + 1] = 0x1B;
  b[kUnused518 + 2] = 0x32;
  b[kUnused518 + 3] = 0x0A;
  b[kAudioLevel] = 2;
  b[kBottomMargin] = 4;
  b[kTopMargin] = 2;
  b[kLinesPerPage] = 66;
  b[kGraphicTable] = 0x20;
  b[kFormsLength] = 11;
  b[kFormatMode] = format_mode::kNone;
  return b;
}

}  // namespace scrivon

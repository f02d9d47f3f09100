// The editor's four tones. The Audio Level option decides which of them
// sound: 2 all, 1 the long ones, 0 only the long low one.
#pragma once

#include <cstdint>

namespace scrivon {

struct ScreenContext;

inline constexpr uint16_t kHighToneDivisor = 512;  // about 2,330 Hz
inline constexpr uint16_t kLowToneDivisor = 2048;  // about 583 Hz
inline constexpr uint8_t kShortToneUnits = 1;
inline constexpr uint8_t kLongToneUnits = 4;

// the Audio Level option (0, 1 or 2)
uint8_t AudioLevel(const ScreenContext& ed);

void ShortHighTone(ScreenContext& ed);
// the refusal sound
void ShortLowTone(ScreenContext& ed);
void LongHighTone(ScreenContext& ed);
void LongLowTone(ScreenContext& ed);

}  // namespace scrivon

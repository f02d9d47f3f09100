/*
 * Plays the four tones through one helper that compares the profile's Audio Level with the lowest
 * level at which a tone may sound, so at level 1 both short tones return without touching the
 * console.
 */
#include "screen/tones.h"

#include "platform/console.h"
#include "screen/screen_context.h"

namespace scrivon {
namespace {

void Sound(ScreenContext& ed, uint8_t lowest_level, uint16_t divisor, uint8_t units) {
  if (AudioLevel(ed) >= lowest_level) ed.console.Tone(divisor, units);
}

}  // namespace

uint8_t AudioLevel(const ScreenContext& ed) { return ed.profile.AudioLevel(); }

void ShortHighTone(ScreenContext& ed) { Sound(ed, 2, kHighToneDivisor, kShortToneUnits); }
void ShortLowTone(ScreenContext& ed) { Sound(ed, 2, kLowToneDivisor, kShortToneUnits); }
void LongHighTone(ScreenContext& ed) { Sound(ed, 1, kHighToneDivisor, kLongToneUnits); }
void LongLowTone(ScreenContext& ed) { Sound(ed, 0, kLowToneDivisor, kLongToneUnits); }

}  // namespace scrivon

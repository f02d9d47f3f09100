#include "screen/tones.h"

#include "core/editor.h"
#include "platform/console.h"

namespace scrivon {
namespace {

void Sound(Editor& ed, uint8_t lowest_level, uint16_t divisor, uint8_t units) {
  if (AudioLevel(ed) >= lowest_level) ed.console.Tone(divisor, units);
}

}  // namespace

uint8_t AudioLevel(const Editor& ed) { return ed.profile.AudioLevel(); }

void ShortHighTone(Editor& ed) { Sound(ed, 2, kHighToneDivisor, kShortToneUnits); }
void ShortLowTone(Editor& ed) { Sound(ed, 2, kLowToneDivisor, kShortToneUnits); }
void LongHighTone(Editor& ed) { Sound(ed, 1, kHighToneDivisor, kLongToneUnits); }
void LongLowTone(Editor& ed) { Sound(ed, 0, kLowToneDivisor, kLongToneUnits); }

}  // namespace scrivon

/*
 * Sizes the text buffer within the run's memory and writes the reserve actually in effect back to
 * the profile.
 */
#include "text/buffer_memory.h"

#include <algorithm>

#include "platform/process_context.h"
#include "text/text_buffer.h"
#include "text/text_context.h"

namespace scrivon {

unsigned BufferMemory(const TextContext& ed) { return ed.process.MemoryKb() * 1024u; }

void AllocateTextBuffer(TextContext& ed) {
  const unsigned memory = BufferMemory(ed);
  const auto size = static_cast<uint16_t>(std::min<unsigned>(memory, kMaxBufferSize));
  // Clamped before the narrowing cast, which would otherwise turn 256 into 0.
  const uint8_t reserve = static_cast<uint8_t>(std::min<unsigned>(ed.profile.ReserveKb(), 255));
  const uint8_t in_effect = SetUpTextBuffer(ed.text.buffer, size, reserve);
  ed.profile.SetWord(profile_offset::kReserveKb, in_effect);
}

}  // namespace scrivon

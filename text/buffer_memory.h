// The text buffer's size, taken from the memory the run may use.
#pragma once

namespace scrivon {

struct TextContext;

// the memory the text buffer may take, in bytes
unsigned BufferMemory(const TextContext& ed);
// the text buffer taken from the memory there is; run again on every return
// to the option screens
void AllocateTextBuffer(TextContext& ed);

}  // namespace scrivon

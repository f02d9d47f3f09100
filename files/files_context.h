// What the files layer works on: the text layer's context and the file
// slots, printing and device-error records.
#pragma once

#include "files/files_state.h"
#include "text/text_context.h"

namespace scrivon {

struct FilesContext : TextContext {
  using TextContext::TextContext;

  FilesState files;
};

}  // namespace scrivon

#pragma once

namespace scrivon {

// the text buffer, the record pools, the row table and the window
struct TextState {};

}  // namespace scrivon

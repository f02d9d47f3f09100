// What a resize does to the text area: the window is committed, the rows
// are laid out again around the cursor line (nothing in the text moves),
// and the screen is drawn again with the command line and the message row
// where the new size puts them.
#pragma once

namespace scrivon {

struct ScreenGeometry;
struct TextContext;

// the text area laid out again on the console's new size (it was `before`)
void LayOutAfterResize(TextContext& ed, const ScreenGeometry& before);

}  // namespace scrivon

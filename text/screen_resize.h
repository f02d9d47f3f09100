// What a resize does to the text area: the window is committed, the rows
// are laid out again around the cursor line (nothing in the text moves),
// and the screen is drawn again with the command line and the message row
// where the new size puts them.
#pragma once

namespace scrivon {

struct TextContext;

// installs the layout as the screen's relayout hook
void InstallResizeLayout(TextContext& ed);

}  // namespace scrivon

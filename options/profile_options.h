// The Profile Options screen: every option of the options record in its
// field, with the values each accepts and what an entry that is not
// accepted leaves.
#pragma once

namespace scrivon {

struct OptionsContext;

// every option's current value into its field; drawn when the screen shows
void RefreshProfileOptions(OptionsContext& ed);
// draws the screen and edits its fields until a key function switches
void RunProfileOptionsScreen(OptionsContext& ed);

}  // namespace scrivon

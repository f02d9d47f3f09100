// The option screens as the session loop sees them: on the first visit the
// start-up from the command line, then (or on a return after a session) the
// title screen and the Primary Options screen.
#pragma once

#include <cstdint>

namespace scrivon {

struct OptionsContext;

// the screen selector: which option screen shows; Leave ends the screens
enum class OptionScreen : uint8_t {
  Leave = 0,
  PrimaryOptions = 1,
  ProfileOptions = 2,
  TabsAndMask = 3,
  DataMacros = 4,
  DirectoryList = 5,
};

// the option-screen loop from the Primary Options screen, before editing;
// it ends with EDIT (edit_mode Text) or RETURN (Exit)
void RunPrimaryOptions(OptionsContext& ed);
// MENUS and FILES during an edit session: the option screens from `first`
// until the user leaves them, then the text area and key-label line again
void RunOptionScreensFrom(OptionsContext& ed, OptionScreen first);

// the title screen: the name in its box, the version line, a tone and a
// pause of about two seconds
void ShowTitleScreen(OptionsContext& ed);

// MENUS and FILES in an edit session: the option screens from Profile
// Options, or from the Directory List; result 0
int MenusKey(OptionsContext& ed);
int FilesKey(OptionsContext& ed);

}  // namespace scrivon

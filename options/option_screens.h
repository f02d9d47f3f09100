// The option screens as the session loop sees them: on the first visit the
// start-up from the command line, then (or on a return after a session) the
// title screen and the Primary Options screen.
#pragma once

namespace scrivon {

struct Editor;

// returns with edit_mode Text (start editing), Exit or Terminated
void RunOptionScreens(Editor& ed);

// the title screen: the name in its box, the version line, a tone and a
// pause of about two seconds
void ShowTitleScreen(Editor& ed);

}  // namespace scrivon

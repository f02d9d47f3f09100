// The session loop and the mode loop of an edit session.
#pragma once

namespace scrivon {

struct Editor;

// program entry to exit: critical-error handler, start-up, session loop,
// exit sequence
void ProgramEntry(Editor& ed);

// one edit session: set-up, the mode loop, and its end
void RunEditSession(Editor& ed);

}  // namespace scrivon

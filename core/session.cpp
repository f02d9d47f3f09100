#include "core/session.h"

#include "core/editor.h"
#include "core/startup.h"

namespace scrivon {
namespace {

// the option screens: on the first visit the command-line start-up, then the
// Primary Options screen when no file was named; they return with edit_mode
// Text (start editing), Exit or Terminated
void RunOptionScreens(Editor& ed) {
  // no option screens yet: without a start-up that names files, leave
  ed.state.edit_mode = EditMode::Exit;
}

void SessionLoop(Editor& ed) {
  EditorState& s = ed.state;
  for (;;) {
    s.edit_mode = EditMode::Options;
    s.BottomLineFlags = 0;
    RunOptionScreens(ed);
    if (s.edit_mode == EditMode::Exit || s.edit_mode == EditMode::Terminated) return;
    s.BottomLineFlags = 0;
    RunEditSession(ed);
    if (s.edit_mode != EditMode::Options) return;
    s.OptionsEntry = 2;
  }
}

void ExitSequence(Editor&) {}

}  // namespace

void RunEditSession(Editor& ed) {
  EditorState& s = ed.state;
  // the mode loop: one handler at a time until END or QUIT set Options
  while (s.edit_mode == EditMode::Text || s.edit_mode == EditMode::Input ||
         s.edit_mode == EditMode::Line || s.edit_mode == EditMode::Command ||
         s.edit_mode == EditMode::View) {
    s.edit_mode = EditMode::Options;
  }
}

void ProgramEntry(Editor& ed) {
  ReadDosVersionAndEnvironment(ed);
  SessionLoop(ed);
  ExitSequence(ed);
}

}  // namespace scrivon

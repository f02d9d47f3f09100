// Start-up: the DOS version and the EDIT= setting at program entry, and the
// first-visit start-up from the command line.
#pragma once

namespace scrivon {

struct Editor;

// the sign-on lines, each ended by CR LF
const char* SignOnText();

// sets DosVersion and TableDrive
void ReadDosVersionAndEnvironment(Editor& ed);

// the first visit of the option screens: memory, the two file names, /R,
// the sign-on, the profile, the files opened. Leaves edit_mode Text (editing
// starts), Options (no file named) or Terminated (a fatal message was
// written).
void FirstVisitStartUp(Editor& ed);

}  // namespace scrivon

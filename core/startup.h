// Start-up: the DOS version and the EDIT= setting at program entry, and the
// first-visit start-up from the command line.
#pragma once

namespace scrivon {

struct Editor;

// the sign-on lines, each ended by CR LF
const char* SignOnText();

// sets DosVersion and TableDrive
void ReadDosVersionAndEnvironment(Editor& ed);

}  // namespace scrivon

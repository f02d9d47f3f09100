// The Primary Options screen: the input, output and profile files, the
// directory pattern and the default disk; the conflict check between the
// files and the file options; EDIT, which opens the files and starts
// editing.
#pragma once

namespace scrivon {

struct OptionsContext;

// the first visit: every field empty but the pattern and the disk, the
// profile status at its defaults, DefaultOptions taken, EDIT disabled
void PreparePrimaryOptions(OptionsContext& ed);
// back after a session: the file just written named in INPUT FILE (to be
// checked when the cursor leaves it), the file slots cleared
void PrepareReturnToPrimary(OptionsContext& ed);
// draws the screen and edits its fields until a key function switches
void RunPrimaryOptionsScreen(OptionsContext& ed);

// before editing: EDIT enabled or not as the files and the options allow;
// Read Only, Edit-in-Place and Backup File switched off where they conflict
// with the files named, with a CAUTION message
void ConflictCheck(OptionsContext& ed);
// EDIT: the files opened and created, the profile written, the text buffer
// set up; false (the user told) when editing cannot start
bool StartEditing(OptionsContext& ed);

}  // namespace scrivon

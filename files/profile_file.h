// Profile files: the options record's byte image on disk (the 564-byte
// options part, or all 1,753 bytes when it carries data macros), found on
// the drive named or in the TableDrive's root, and its default name made
// from the edited file's extension.
#pragma once

namespace scrivon {

struct FilesContext;
struct FileControlBlock;

// reads the profile named by the profile slot into the options record;
// clears OptionsModified, and the macros when the profile carries none.
// Whether it was found; the options are unchanged when it was not.
bool ReadProfile(FilesContext& ed);
// the data macros of the profile `fcb` names (MacroCount becomes 36); false
// when the file is not a 1,753-byte profile or cannot be read
bool ReadProfileMacros(FilesContext& ed, FileControlBlock& fcb);
// when the profile slot is Assigned and OptionsModified is set: creates the
// profile and writes 564 or 1,753 bytes; a full directory or disk is told
// with a message and a key wait
void WriteProfile(FilesContext& ed);

// $EXT$$$$.PRF on the file's drive, EXT being the file's extension up to its
// first blank (PRF when it has none); spelled after the file on the host
void DefaultProfileName(const FileControlBlock& file, FileControlBlock& profile);
// the default name into the profile slot (from INPUT, or from OUTPUT when
// INPUT is new), marked Assigned
void BuildDefaultProfileName(FilesContext& ed);
// a profile name derived from the input takes the spelling of the input as
// the open INPUT slot found it on the disk (the name may have been typed, or
// shown by Re-Cycle, in other case)
void RespellProfileAfterInput(FilesContext& ed);

}  // namespace scrivon

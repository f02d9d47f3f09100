// The device-error record of a DOS request: which file it works on, and
// whether the critical-error box gave it up.
#pragma once

namespace scrivon {

struct FilesContext;
struct FileControlBlock;

// every DOS request names its file for the critical-error box first
void ActivateFile(FilesContext& ed, const FileControlBlock& fcb);
// whether the request just made was given up in the critical-error box; the
// record is cleared, since the box has spoken for the operation
bool RequestGivenUp(FilesContext& ed);

}  // namespace scrivon

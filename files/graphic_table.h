// Graphic tables: the dot patterns by which characters are printed under
// the G tag, loaded from $GRAFTBx.PRF (x the Graphic Table option) at the
// start of each edit session, and the way the editor's table files are
// opened in the root directory of the table drive.
#pragma once

#include <string_view>

namespace scrivon {

struct FilesContext;

// "Requested Graphic Table NOT found. Press any key." when the file cannot
// be opened; "Graphic Table is INVALID, NOT loaded. Press any key." when its
// signature or identifier is wrong. A blank option keeps the table in force.
void LoadGraphicTable(FilesContext& ed);

// the AUXILIARY slot names `name` (up to 8 characters) with extension PRF on
// the table drive and opens it in that drive's root directory. False when it
// cannot be opened, with the user's directory back in place.
bool OpenTableInRoot(FilesContext& ed, std::string_view name);
// closes the AUXILIARY slot's file and goes back to the user's directory
void CloseTableInRoot(FilesContext& ed);

}  // namespace scrivon

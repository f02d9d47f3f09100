// The directory list: the files that match the directory search pattern,
// 36 to a screen, with size, date and time.
#pragma once

namespace scrivon {

struct Editor;

// shows the list for the pattern in the files state until a key function
// switches screens
void ShowDirectoryList(Editor& ed);

}  // namespace scrivon

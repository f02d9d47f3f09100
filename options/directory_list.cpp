#include "options/directory_list.h"

namespace scrivon {

// to be filled by the option screens: nothing is shown yet
void ShowDirectoryList(Editor&) {}

}  // namespace scrivon

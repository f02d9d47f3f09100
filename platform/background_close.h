// Handing the last close of a large file that no longer has a name to a
// short-lived process of its own.
#pragma once

namespace scrivon {

// Closes fd. When it is the last descriptor of a file of many megabytes
// that no name refers to any more (the old text that a save replaced), the
// file system frees the file's blocks at that close, and with online discard
// it waits for the disk to drop them: tens of milliseconds for 100 MB. Then
// a helper process, detached from this one and holding nothing else, makes
// that close, and the caller goes on (or ends) at once. Any other
// descriptor, or where no process can be made, is closed here as close(2)
// would. Returns close's answer for this process's descriptor.
int CloseFreeingInBackground(int fd);

}  // namespace scrivon

// A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) ends the run as it
// would have ended anyway, but first gives the terminal back (where a back
// end has taken one) and removes the file this run created that still holds
// nothing (the interim output, a new file), so that a crashed run leaves no
// empty file behind. The handler runs on a stack of its own, so that a
// stack overflow reaches it too.
#pragma once

namespace scrivon {

// installs the handler for the whole run (again: nothing more happens)
void CatchCrashSignals();

// what gives the terminal back at a crash (async-signal-safe), or nullptr
void SetCrashRestore(void (*restore)());

// the file open on fd, just created by this run and empty, is removed by a
// crash while its name still leads to it and it is still empty; one file at
// a time (a later call takes its place)
void WatchEmptyFile(int fd);
// the watched file is the user's now (saved, or removed by the run itself)
void ForgetEmptyFile();

}  // namespace scrivon

// SIGTERM, SIGHUP and SIGINT ask the run to stop. They are caught for the
// whole run, with or without a terminal, and the first one is kept: the key
// reads and the long transfers (segments, MERGE, PRINT) look at it and leave
// by the way out that saves the edit (TerminalSignalled).
#pragma once

namespace scrivon {

// installs the handlers; a read that is waiting returns (no restart)
void CatchStopSignals();
// the first stop signal caught, or 0
int CaughtStopSignal();
// waits at most timeout_ms for a stop signal; the one caught, or 0
int WaitForStopSignal(int timeout_ms);
// waits at most timeout_ms for descriptor fd to have input (or its end, or
// an error: a read then tells); false after the time or a signal, so that a
// waiting read looks at the stop signal at least that often
bool WaitReadable(int fd, int timeout_ms);

}  // namespace scrivon

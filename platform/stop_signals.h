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

}  // namespace scrivon

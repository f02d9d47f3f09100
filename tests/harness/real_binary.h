// The real scrivon binary run from a test, as a user would run it: in a
// directory of its own (its start directory, drive C:), keys redirected
// from a file with /R, the last screen dumped at exit.
#pragma once

#include <string>
#include <vector>

namespace scrivon::testing {

// the binary the test build made; empty when there is none
std::string ScrivonBinary();

struct BinaryRun {
  bool ran = false;
  std::string skipped;  // why it did not run
  int status = -1;      // the exit status
  std::string row25;    // row 25 of the last screen
  std::string output;   // standard output and standard error
};

// runs `scrivon arguments... /R` in `dir` over the key bytes `keys` (the
// run ends when they do), under an environment of TERM=dumb,
// SCRIVON_BELL=off and SCRIVON_EOL=crlf only; `prefix` goes before the
// command (a change of user, for instance)
BinaryRun RunBinary(const std::string& dir, const std::vector<std::string>& arguments,
                    const std::string& keys, const std::string& prefix = "");

}  // namespace scrivon::testing

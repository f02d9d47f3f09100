// The console of a run without a terminal: the virtual screen, keys only
// from DOS standard input (/R), standard output to the host's. When keys are
// needed and none can come, the run ends.
#pragma once

#include <string>

#include "platform/virtual_console.h"

namespace scrivon {

class HeadlessConsole : public VirtualConsole {
 public:
  // dump_path: where the last screen goes at exit (empty: nowhere);
  // display: the SCRIVON_DISPLAY setting (colour without one)
  HeadlessConsole(std::string dump_path, std::string_view display);

  // a caught SIGTERM, SIGHUP or SIGINT ends the key reads as a hang-up
  KeyPress ReadKey() override;
  bool WaitForKeyOrToggle() override;
  std::optional<uint8_t> ReadStandardInput() override;
  int StopSignal() override;
  void WriteStandardOutput(std::string_view text) override;
  void Shutdown() override;

 private:
  std::string dump_path_;
  bool input_ended_ = false;
};

}  // namespace scrivon

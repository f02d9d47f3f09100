// The three parallel printers LPT1-LPT3 as host sinks: a file that bytes are
// appended to, or "|command", a shell command that receives them on its
// standard input. SCRIVON_LPT1..3 name the sinks; without them LPTn appends
// to lptN.prn in the start directory.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>

namespace scrivon {

struct ProcessContext;

// bits of the BIOS printer status byte
namespace printer_status {
inline constexpr uint8_t kTimeOut = 0x01;
inline constexpr uint8_t kSelected = 0x10;
inline constexpr uint8_t kOutOfPaper = 0x20;
inline constexpr uint8_t kNotBusy = 0x80;
// a printer that took the byte
inline constexpr uint8_t kReady = kNotBusy | kSelected;
}  // namespace printer_status

class PrinterPorts {
 public:
  static constexpr int kUnits = 3;

  explicit PrinterPorts(const ProcessContext& process);
  ~PrinterPorts();
  PrinterPorts(const PrinterPorts&) = delete;
  PrinterPorts& operator=(const PrinterPorts&) = delete;

  // sends one byte to unit 0-2 (written through at once, so the status
  // speaks for this byte): kReady when it was taken; kOutOfPaper when the
  // host said no space; kTimeOut when the sink cannot be opened, its command
  // has gone away (until the next initialise), or the write failed otherwise
  uint8_t PrintCharacter(int unit, uint8_t byte);
  // sends nothing: ends the sink (a command sees the end of its input and is
  // waited for, briefly), clears the failure states; the next byte opens the
  // sink again
  uint8_t InitialisePrinter(int unit);
  // the status of the last byte or initialise
  uint8_t Status(int unit) const;
  // the unit's sink: a host path, or "|command"
  const std::string& Sink(int unit) const;

 private:
  struct Port {
    std::string sink;
    int fd = -1;
    pid_t child = -1;
    bool gone = false;  // the command stopped taking bytes
    uint8_t status = printer_status::kReady;
  };

  bool OpenSink(Port& port);
  void CloseSink(Port& port);

  std::array<Port, kUnits> ports_;
};

}  // namespace scrivon

/*
 * Runs PrinterPorts against real sinks on the host: files, a shell command and /dev/full. The
 * fixture makes a fresh temporary directory and names it as the start directory, where a port
 * without a setting writes its file. Tests put SCRIVON_LPTn into the environment before they build
 * PrinterPorts, then print byte by byte and compare the status or the sink's contents. Ports count
 * from 0 in calls, so port 1 goes with SCRIVON_LPT2.
 */
#include "platform/printer_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "harness/harness.h"
#include "platform/process_context.h"

namespace scrivon {
namespace {

namespace fs = std::filesystem;
using testing::ReadHostFile;
using testing::WriteHostFile;

class PrinterPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/scrivon-lpt-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    process_.start_directory = root_.string();
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  ProcessContext process_;
};

std::string AllBytes() {
  std::string bytes;
  // The counter is an int because an 8-bit one would wrap before reaching 256 and never end the
  // loop.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST_F(PrinterPortsTest, DefaultSinkIsAppendedToUnchanged) {
  const std::string bytes = AllBytes();
  for (int run = 0; run < 2; ++run) {
    // Built inside the loop, so the first object is destroyed before the second opens the same
    // file; the file must then hold 512 bytes.
    PrinterPorts printers(process_);
    for (char c : bytes) {
      ASSERT_EQ(printers.PrintCharacter(0, static_cast<uint8_t>(c)), printer_status::kReady);
    }
  }
  EXPECT_EQ(ReadHostFile(root_ / "lpt1.prn"), bytes + bytes);
  EXPECT_FALSE(fs::exists(root_ / "lpt2.prn"));
}

TEST_F(PrinterPortsTest, CommandSinkReceivesTheBytes) {
  process_.environment["SCRIVON_LPT2"] = "|cat > '" + (root_ / "out.bin").string() + "'";
  const std::string bytes = AllBytes();
  PrinterPorts printers(process_);
  for (char c : bytes) {
    ASSERT_EQ(printers.PrintCharacter(1, static_cast<uint8_t>(c)), printer_status::kReady);
  }
  // initialising ends the command's input and waits for it
  EXPECT_EQ(printers.InitialisePrinter(1), printer_status::kReady);
  EXPECT_EQ(ReadHostFile(root_ / "out.bin"), bytes);
}

TEST_F(PrinterPortsTest, FullDeviceIsOutOfPaper) {
  process_.environment["SCRIVON_LPT3"] = "/dev/full";
  PrinterPorts printers(process_);
  const uint8_t status = printers.PrintCharacter(2, 'x');
  EXPECT_TRUE(status & printer_status::kOutOfPaper);
  EXPECT_FALSE(status & printer_status::kTimeOut);
  EXPECT_EQ(printers.InitialisePrinter(2), printer_status::kReady);
  EXPECT_EQ(printers.Status(2), printer_status::kReady);
}

TEST_F(PrinterPortsTest, SinksThatTakeNothingTimeOut) {
  process_.environment["SCRIVON_LPT1"] = (root_ / "no" / "such" / "dir").string();
  process_.environment["SCRIVON_LPT2"] = "|exit 0";
  PrinterPorts printers(process_);
  EXPECT_EQ(printers.PrintCharacter(0, 'x'), printer_status::kTimeOut);
  // Port 3 has no variable set either, yet it times out where port 0 in the first test falls back
  // to a file.
  EXPECT_EQ(printers.PrintCharacter(3, 'x'), printer_status::kTimeOut);

  // the command goes away: bytes time out (no SIGPIPE ends the program),
  // and keep timing out until the printer is initialised
  uint8_t status = printer_status::kReady;
  // The shell exits in its own time and early bytes may still be accepted, so the loop polls, for
  // five seconds at most.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (status == printer_status::kReady && std::chrono::steady_clock::now() < give_up) {
    status = printers.PrintCharacter(1, 'x');
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(status, printer_status::kTimeOut);
  EXPECT_EQ(printers.PrintCharacter(1, 'x'), printer_status::kTimeOut);
  EXPECT_EQ(printers.InitialisePrinter(1), printer_status::kReady);

  // Creates the parents alone; "dir" becomes the output file. Port 0 recovers without being
  // initialised.
  fs::create_directories(root_ / "no" / "such");
  EXPECT_EQ(printers.PrintCharacter(0, 'y'), printer_status::kReady);
  EXPECT_EQ(ReadHostFile(root_ / "no" / "such" / "dir"), "y");
}

}  // namespace
}  // namespace scrivon

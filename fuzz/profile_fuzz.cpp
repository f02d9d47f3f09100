// The profile reader: any bytes as the default profile of the edited file,
// then a short session that leans on what the profile sets (tab stops, the
// mask, margins, the data macros, the display options), run through the
// real program on the virtual console until its keys run out.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/program.h"
#include "fuzz/fuzz_support.h"
#include "platform/pc_keys.h"
#include "state/profile.h"

using namespace scrivon;

namespace {

// raw bytes, or the built-in profile (with its data macros) with the bytes
// laid over it from an offset, so that every field's values are explored
std::vector<uint8_t> ProfileFile(const uint8_t* data, size_t size) {
  if (size == 0 || (data[0] & 1) != 0) return {data + (size == 0 ? 0 : 1), data + size};
  const auto image = DefaultProfileImage();
  std::vector<uint8_t> profile(image.begin(), image.end());
  if (size < 3) return profile;
  size_t at = (data[1] | data[2] << 8) % profile.size();
  for (size_t i = 3; i < size; ++i, at = (at + 1) % profile.size()) profile[at] = data[i];
  return profile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::ScratchDirectory& dir = fuzz::Scratch();
  const std::vector<uint8_t> profile = ProfileFile(data, size);
  dir.Write("$TXT$$$$.PRF", profile.data(), profile.size());
  dir.Write("a.txt", "one\ttwo\t\tthree\r\n\tindented line of text\r\nlast\r\n");
  ProcessContext process = fuzz::FuzzProcess();
  process.arguments = {"a.txt"};
  VirtualConsole console;
  static const auto keys = ParseKeyScript(
      "<Down>x<Tab>y<Tab><Tab>z<Enter><A-a><A-b><A-1><A-0><Down><End><Tab><Del><BS>"
      "<F5>typed in input mode<Enter><Enter><F4><Down><F4><F2>fill<Enter><F2><Left>"
      "<C-Right><C-Left><PgDn><PgUp>");
  if (!keys) __builtin_trap();
  console.PushKeys(*keys);
  console.EndOfKeys();
  RunProgram(process, console);
  return 0;
}

// The directory list: the files that match the directory search pattern,
// 36 to a screen, with size, date and time.
#pragma once

#include <cstdint>
#include <span>

namespace scrivon {

struct OptionsContext;
struct DirectoryEntry;

inline constexpr int kDirectoryListLines = 36;
inline constexpr int kDirectoryLineWidth = 39;

// the list for the pattern in the files state: page 1, then Page Down and
// Page Up, until a key function switches screens. Called from outside the
// option screens (DIR), it runs them from the list screen, so that the keys
// of that screen are offered, until the user leaves them.
void ShowDirectoryList(OptionsContext& ed);

// DIR [pattern]: the directory list for the pattern (kept for later DIRs)
void DirectoryCommand(OptionsContext& ed);

// one list line: name, extension, size, date and (unless the stored time is
// 0) the time, 39 characters
void FormatDirectoryLine(const DirectoryEntry& entry, std::span<uint8_t, kDirectoryLineWidth> line);

}  // namespace scrivon

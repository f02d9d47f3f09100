/*
 * Builds a table of host directories indexed by drive number and answers lookups from it. The
 * constructor reads the setting entry by entry, then picks the default drive, then fills in C:,
 * and the later steps rely on what the earlier ones stored. Directories are compared as plain
 * text, so DriveForDirectory should be given paths already resolved by HostPath. That method can
 * add a drive of its own, which may raise the drive count.
 */
#include "platform/drive_map.h"

#include <limits.h>
#include <stdlib.h>

#include <vector>

#include "platform/letter_case.h"

namespace scrivon {
namespace {

constexpr uint8_t kDriveC = 3;
constexpr uint8_t kDriveD = 4;

std::string Lexical(const std::string& absolute) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= absolute.size()) {
    size_t j = absolute.find('/', i);
    if (j == std::string::npos) j = absolute.size();
    const std::string part = absolute.substr(i, j - i);
    if (part == "..") {
      // With nothing left to drop, ".." stays at the root: "/a/../../b" becomes "/b".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

}  // namespace

std::string HostPath(std::string_view path, const std::string& base, const std::string& home) {
  std::string p(path);
  if (!p.empty() && p[0] == '~' && (p.size() == 1 || p[1] == '/')) p = home + p.substr(1);
  if (p.empty() || p[0] != '/') p = base + "/" + p;
  p = Lexical(p);
  char resolved[PATH_MAX];
  // realpath fails for a path that does not exist; the lexical form then stands, so a drive can
  // name a missing directory.
  if (realpath(p.c_str(), resolved) != nullptr) return resolved;
  return p;
}

bool HoldsPath(const std::string& root, const std::string& directory) {
  if (root.empty()) return false;
  // The general test below would want a second slash after "/". For other roots that slash is what
  // keeps "/ab" from counting as below "/a".
  if (root == "/") return !directory.empty() && directory[0] == '/';
  return directory == root ||
         (directory.size() > root.size() && directory.compare(0, root.size(), root) == 0 &&
          directory[root.size()] == '/');
}

DriveMap::DriveMap(std::string_view setting, const std::string& start_directory,
                   const std::string& home)
    : start_directory_(HostPath(".", start_directory, home)) {
  size_t i = 0;
  while (i < setting.size()) {
    size_t j = setting.find(';', i);
    if (j == std::string_view::npos) j = setting.size();
    const std::string_view entry = setting.substr(i, j - i);
    i = j + 1;
    const size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view letter = entry.substr(0, eq);
    while (!letter.empty() && letter.front() == ' ') letter.remove_prefix(1);
    while (!letter.empty() && letter.back() == ' ') letter.remove_suffix(1);
    if (letter.size() != 1) continue;
    const char c = ToUpperCase(letter[0]);
    if (c < 'A' || c > 'Z') continue;
    const uint8_t drive = static_cast<uint8_t>(c - 'A' + 1);
    const std::string_view directory = entry.substr(eq + 1);
    named_[drive] = true;
    // An empty directory, as in "D=", leaves the drive without a root but still marks the letter
    // as named, so DriveForDirectory does not hand it out.
    Map(drive, directory.empty() ? std::string() : HostPath(directory, start_directory_, home));
  }
  // the closest drive directory that holds the start directory; the start
  // directory is C: when the setting leaves C alone
  size_t best = 0;
  for (uint8_t d = 1; d <= kLetters; ++d) {
    // The longest root wins, and the lowest letter on a tie: with A=/w and B=/w/x, a start in
    // /w/x/y makes B: the default.
    if (HoldsPath(roots_[d], start_directory_) && roots_[d].size() > best) {
      best = roots_[d].size();
      default_drive_ = d;
    }
  }
  if (!named_[kDriveC]) {
    named_[kDriveC] = true;
    Map(kDriveC, start_directory_);
    if (best == 0) best = start_directory_.size();
  }
  if (best != 0) {
    const std::string& root = roots_[default_drive_];
    if (start_directory_.size() > root.size()) {
      // "/" is itself the separator, so one character is skipped; for "/w" three are, and "/w/x/y"
      // leaves "x/y".
      start_subdirectory_ = start_directory_.substr(root == "/" ? 1 : root.size() + 1);
    }
  }
}

void DriveMap::Map(uint8_t drive, std::string directory) {
  roots_[drive] = std::move(directory);
  if (drive > count_) count_ = drive;
}

const std::string& DriveMap::Root(uint8_t drive) const {
  static const std::string kNone;
  return drive >= 1 && drive <= kLetters ? roots_[drive] : kNone;
}

uint8_t DriveMap::DriveForDirectory(const std::string& directory) {
  if (directory == start_directory_) return default_drive_;
  for (uint8_t d = 1; d <= kLetters; ++d) {
    // When the start directory lies below the default drive's root, that drive is passed over
    // here, so naming its root yields another letter.
    if (d == default_drive_ && !start_subdirectory_.empty()) continue;
    if (!roots_[d].empty() && roots_[d] == directory) return d;
  }
  for (uint8_t d = kDriveD; d <= kLetters; ++d) {
    if (named_[d]) continue;
    named_[d] = true;
    Map(d, directory);
    return d;
  }
  return 0;
}

}  // namespace scrivon

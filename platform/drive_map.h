// Drive letters as host directories: SCRIVON_DRIVES ("A=/path;B=~/other"),
// the start directory as C: unless the setting maps C itself, the default
// drive, and the letters from D: onward that directories named on the
// command line are given.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scrivon {

class DriveMap {
 public:
  static constexpr int kLetters = 26;

  // `setting` is the value of SCRIVON_DRIVES (empty when unset); `home`
  // replaces a leading "~"; relative directories are taken from the start
  // directory
  DriveMap(std::string_view setting, const std::string& start_directory, const std::string& home);

  // the host directory of a drive (1 = A); empty when the letter has none
  const std::string& Root(uint8_t drive) const;
  // letters from A up to the highest one named exist
  uint8_t DriveCount() const { return count_; }
  bool Exists(uint8_t drive) const { return drive >= 1 && drive <= count_; }
  // the drive whose directory holds the start directory (the closest one),
  // else C:
  uint8_t DefaultDrive() const { return default_drive_; }
  // where the start directory lies below the default drive's root: host
  // directory names joined by "/", empty at the root
  const std::string& StartSubdirectory() const { return start_subdirectory_; }

  // the drive for a host directory named on the command line: the default
  // drive for the start directory, a drive that has it as its root, else the
  // lowest letter from D: that nothing names, mapped to it now; 0 when no
  // letter is left
  uint8_t DriveForDirectory(const std::string& directory);

 private:
  void Map(uint8_t drive, std::string directory);

  std::array<std::string, kLetters + 1> roots_{};
  std::array<bool, kLetters + 1> named_{};
  uint8_t count_ = 0;
  uint8_t default_drive_ = 3;
  std::string start_directory_;
  std::string start_subdirectory_;
};

// a host path made absolute: "~" and "~/..." from `home`, relative paths
// from `base`, "." and ".." resolved, symbolic links resolved when the path
// exists
std::string HostPath(std::string_view path, const std::string& base, const std::string& home);

// whether `directory` is `root` or lies below it
bool HoldsPath(const std::string& root, const std::string& directory);

}  // namespace scrivon

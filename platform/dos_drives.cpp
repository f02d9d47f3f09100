// The drives of Dos and the names typed for them: the drive letters and
// each drive's current directory, DOS's parse of a typed file name, and the
// program's arguments as DOS sees them (host paths given drive letters,
// host names that are no 8.3 names given their aliases).

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/letter_case.h"
#include "platform/process_context.h"

namespace scrivon {

using dos_detail::FdGuard;
using dos_detail::FoldedEqual;
using dos_detail::kOpenFlags;

namespace {

// Turns typed drives, directories and file names into the form Dos works with: drives numbered
// from 1 for A:, with 0 asking for the current one, and names as upper-case fields of 8 and 3.
// MapArguments rewrites the host's arguments, and CommandTail joins the results into one line.
// Each drive has its own current directory, kept relative to the drive's root in host spelling
// with forward slashes; ChangeDirectory sets it and GetCurrentDirectory turns the slashes round.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The cast keeps bytes of 128 and above from comparing as negative and so ending a name. The dot
// is in the set, so the name field stops there and ParseFileName handles the extension itself.
bool IsTerminator(char c) {
  return static_cast<unsigned char>(c) <= ' ' ||
         std::string_view(".\"/\\[]:|<>+=;,").find(c) != std::string_view::npos;
}

// At least one letter and nothing but letters must follow the slash: /s and /ab are switches, /s1
// is not.
bool IsSwitch(const std::string& argument) {
  if (argument.size() < 2 || argument[0] != '/') return false;
  return std::all_of(argument.begin() + 1, argument.end(), IsLetter);
}

}  // namespace

// A result of 0 means that there is no such drive.
uint8_t Dos::RealDrive(uint8_t code) const {
  const uint8_t drive = code == 0 ? current_drive_ : code;
  return drives_.Exists(drive) ? drive : 0;
}

ParsedName Dos::ParseFileName(std::string_view text, FileControlBlock& fcb,
                              TypedSpelling spelling) const {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool invalid_drive = false;
  fcb.drive = 0;
  fcb.SetName(kBlankDosName);
  if (i + 1 < text.size() && IsLetter(text[i]) && text[i + 1] == ':') {
    fcb.drive = static_cast<uint8_t>(ToUpperCase(text[i]) - 'A' + 1);
    invalid_drive = !drives_.Exists(fcb.drive);
    i += 2;
  }
  const size_t name_start = i;
  // Stores at most size characters but consumes everything up to the terminator, so a long name is
  // cut instead of running into the extension.
  const auto field = [&](char* out, size_t size) {
    size_t used = 0;
    while (i < text.size() && !IsTerminator(text[i])) {
      if (text[i] == '*') {
        while (used < size) out[used++] = '?';
      } else if (used < size) {
        out[used++] = ToUpperCase(text[i]);
      }
      ++i;
    }
  };
  field(fcb.name, 8);
  if (i < text.size() && text[i] == '.') {
    ++i;
    field(fcb.extension, 3);
  }
  const DosName name = fcb.Name();
  ParseResult result = HasWildcards(name) ? ParseResult::Wildcards : ParseResult::Plain;
  if (invalid_drive) result = ParseResult::InvalidDrive;
  if (spelling == TypedSpelling::Keep && result == ParseResult::Plain && name[0] != ' ') {
    UseTypedSpelling(fcb, text.substr(name_start, i - name_start));
  } else {
    // Clears any earlier spelling, which would otherwise outlive the name it was typed for.
    fcb.spelling = HostSpelling{};
  }
  return {result, i};
}

// Drives count from 0 here, so 2 selects C: and is stored as 3. An unknown drive leaves the
// current one alone, and the count is returned either way.
uint8_t Dos::SelectDrive(uint8_t drive) {
  if (drives_.Exists(static_cast<uint8_t>(drive + 1))) {
    current_drive_ = static_cast<uint8_t>(drive + 1);
  }
  return drives_.DriveCount();
}

DosResult Dos::GetCurrentDirectory(uint8_t drive, char* out, size_t capacity) const {
  const uint8_t real = RealDrive(drive);
  if (real == 0) return DosResult::InvalidDrive;
  std::string path = current_directories_[real];
  std::replace(path.begin(), path.end(), '/', '\\');
  // The terminating zero must fit too: SRC\LIB needs a capacity of 8.
  if (path.size() + 1 > capacity) return DosResult::Failed;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return DosResult::Ok;
}

// The new path is built in a local string and stored only after every part was found, so a failed
// change leaves the drive's directory as it was. The current drive does not change, even when the
// path names another one.
DosResult Dos::ChangeDirectory(std::string_view path) {
  last_device_error_ = 0;
  uint8_t drive = current_drive_;
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
    drive = static_cast<uint8_t>(ToUpperCase(path[0]) - 'A' + 1);
    if (!drives_.Exists(drive)) return DosResult::InvalidDrive;
    path.remove_prefix(2);
  }
  if (path.find('/') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return DosResult::InvalidName;
  }
  std::string below = current_directories_[drive];
  if (!path.empty() && path[0] == '\\') {
    below.clear();
    path.remove_prefix(1);
  }
  int fd = -1;
  FdGuard guard{fd};
  {
    // Opening the drive's directory first reports an unusable drive as such, not as a missing part
    // of the path. The guard refers to fd itself, so it closes the descriptor stored here.
    const DosResult opened = OpenDirectory(drive, {}, false, nullptr, fd);
    if (opened != DosResult::Ok) return opened;
  }
  while (!path.empty()) {
    // For the last part find gives npos, which min turns into the remaining length. Doubled or
    // trailing backslashes give empty parts, which are skipped.
    const size_t cut = std::min(path.find('\\'), path.size());
    const std::string part(path.substr(0, cut));
    path.remove_prefix(cut == path.size() ? cut : cut + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (below.empty()) return DosResult::NotFound;
      const size_t slash = below.rfind('/');
      below = slash == std::string::npos ? std::string() : below.substr(0, slash);
      continue;
    }
    // the directory as the host spells it, else one that differs only in case
    const std::string here =
        below.empty() ? drives_.Root(drive) : drives_.Root(drive) + "/" + below;
    struct stat info {};
    std::string found;
    if (stat((here + "/" + part).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      found = part;
    } else if (DIR* dir = opendir(here.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name(entry->d_name);
        if (name == "." || name == ".." || !FoldedEqual(name, part)) continue;
        if (stat((here + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
          found = name;
          break;
        }
      }
      closedir(dir);
    }
    if (found.empty()) return DosResult::NotFound;
    below = below.empty() ? found : below + "/" + found;
  }
  current_directories_[drive] = below;
  return DosResult::Ok;
}

std::string Dos::CommandTail() const {
  std::string tail;
  for (const auto& argument : arguments_) tail += " " + argument;
  return tail;
}

void Dos::MapArguments(const ProcessContext& process) {
  const std::string home = process.Env("HOME");
  const std::string start = HostPath(".", process.start_directory, home);
  for (const std::string& argument : process.arguments) {
    arguments_.push_back(MapArgument(argument, start, home));
  }
}

// Switches, arguments ending in a slash and paths in a directory without a drive come back
// unchanged. If /work is drive 4 and not the start directory, /work/a.txt becomes D:a.txt; in the
// start directory the name stands alone.
std::string Dos::MapArgument(const std::string& argument, const std::string& start,
                             const std::string& home) {
  if (IsSwitch(argument)) return argument;
  // An alias is looked up only for a name without wildcards that is no DOS name already; if there
  // is none, the host name stays.
  const auto name_in = [&](const std::string& directory, const std::string& base) {
    DosName own;
    if (base.find_first_of("*?") != std::string::npos || HostNameAsDosName(base, own)) {
      return base;
    }
    const std::string alias = AliasFor(directory, base);
    return alias.empty() ? base : alias;
  };
  const size_t slash = argument.rfind('/');
  if (slash == std::string::npos) {
    if (argument.find_first_of(":*?") != std::string::npos) return argument;
    return name_in(start, argument);
  }
  const std::string base = argument.substr(slash + 1);
  if (base.empty()) return argument;
  const std::string directory =
      HostPath(slash == 0 ? std::string("/") : argument.substr(0, slash), start, home);
  const uint8_t drive = drives_.DriveForDirectory(directory);
  if (drive == 0) return argument;
  std::string name = name_in(directory, base);
  if (directory == start) return name;
  return std::string(1, static_cast<char>('A' + drive - 1)) + ":" + name;
}

std::string Dos::AliasFor(const std::string& directory, const std::string& host) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | kOpenFlags);
  FdGuard guard{fd};
  return fd < 0 ? std::string() : directories_.NameFor(fd, host);
}

}  // namespace scrivon

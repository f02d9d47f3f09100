#include "platform/directory_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace scrivon {
namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// a + b < c
bool EarlierBy(const timespec& a, const timespec& b, const timespec& c) {
  int64_t sec = static_cast<int64_t>(a.tv_sec) + b.tv_sec;
  int64_t nsec = static_cast<int64_t>(a.tv_nsec) + b.tv_nsec;
  if (nsec >= 1000000000) {
    ++sec;
    nsec -= 1000000000;
  }
  return sec != c.tv_sec ? sec < c.tv_sec : nsec < c.tv_nsec;
}

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// file systems whose directory times come from elsewhere (a server, a user
// program) and may not move with every change: their listings are read
// every time
bool TimesMayNotTell(long type) {
  switch (static_cast<unsigned long>(type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
      return true;
    default: return false;
  }
}

// FAT keeps times in steps of two seconds
bool TwoSecondTimes(long type) {
  return type == 0x4d44 || static_cast<unsigned long>(type) == 0x2011BAB0;
}

// whether the NUL-separated names of `raw` are `hosts`
bool SameNames(const std::string& raw, const std::unordered_set<std::string_view>& hosts) {
  size_t count = 0;
  for (size_t at = 0; at < raw.size(); ++count) {
    const std::string_view host(raw.data() + at);
    if (!hosts.contains(host)) return false;
    at += host.size() + 1;
  }
  return count == hosts.size();
}

}  // namespace

const ListedName* DirectoryListing::Find(const DosName& name) const {
  if (last_found < entries.size() && entries[last_found].dos == name) {
    return &entries[last_found];
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].dos == name) {
      last_found = i;
      return &entries[i];
    }
  }
  return nullptr;
}

void DirectoryListing::CopyTo(DirectoryListing& to, const DosName& pattern) const {
  to.id = id;
  to.pool.clear();
  to.entries.clear();
  std::vector<size_t> offsets;
  for (const ListedName& entry : entries) {
    if (!MatchesPattern(entry.dos, pattern)) continue;
    offsets.push_back(to.pool.size());
    to.pool.append(entry.host);
    to.pool.push_back('\0');
    to.entries.push_back(entry);
  }
  for (size_t i = 0; i < offsets.size(); ++i) {
    to.entries[i].host = std::string_view(to.pool.data() + offsets[i], to.entries[i].host.size());
  }
}

DirectoryCache::DirectoryCache() {
  clock_getres(CLOCK_REALTIME_COARSE, &granularity_);
  // at least a millisecond, whatever the clock says
  if (granularity_.tv_sec == 0 && granularity_.tv_nsec < 1000000) granularity_.tv_nsec = 1000000;
}

DirectoryCache::Kept* DirectoryCache::KeptFor(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return nullptr;
  const auto found = kept_.find(
      DirectoryId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)});
  return found == kept_.end() ? nullptr : &found->second;
}

const DirectoryListing* DirectoryCache::Listing(int fd, int& error) {
  // the time of the look comes first: a change after it gets a change time
  // no earlier than one tick before it
  const timespec looked = Now();
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    error = errno;
    return nullptr;
  }
  const DirectoryId id{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  const auto [at, fresh] = kept_.try_emplace(id);
  Kept& kept = at->second;
  if (fresh) {
    kept.listing.id = id;
    kept.listing.pool.reserve(16 * 1024);
    struct statfs fs {};
    if (fstatfs(fd, &fs) == 0) {
      kept.never_trusted = TimesMayNotTell(fs.f_type);
      if (TwoSecondTimes(fs.f_type)) kept.granularity = timespec{2, 0};
    }
    if (kept.granularity.tv_sec == 0 && kept.granularity.tv_nsec == 0) {
      kept.granularity = granularity_;
    }
  } else if (kept.trusted && SameTime(info.st_ctim, kept.changed) &&
             SameTime(info.st_mtim, kept.modified)) {
    return &kept.listing;
  }
  kept.trusted = false;
  if (!Read(fd, kept, error, info.st_size)) {
    if (fresh) kept_.erase(at);
    return nullptr;
  }
  kept.changed = info.st_ctim;
  kept.modified = info.st_mtim;
  // a change time within a tick of the look may be shared by a change that
  // came just after it: such a listing is read again next time
  kept.trusted = !kept.never_trusted && EarlierBy(kept.changed, kept.granularity, looked);
  return &kept.listing;
}

bool DirectoryCache::Read(int fd, Kept& kept, int& error, off_t directory_size) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
  if (dir == nullptr) {
    error = errno;
    if (copy >= 0) close(copy);
    return false;
  }
  rewinddir(dir);
  // a directory's size is at least the bytes of its names on most file
  // systems: the names read go into one piece of memory, with room for the
  // ones the run adds
  constexpr size_t kAdded = 4096;
  const size_t expected = static_cast<size_t>(std::clamp<off_t>(directory_size, 0, 8 << 20));
  std::string raw;
  raw.reserve(std::max({kept.listing.pool.size(), expected, size_t{4096}}) + kAdded);
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat target {};
      regular = fstatat(fd, name, &target, 0) == 0 && S_ISREG(target.st_mode);
    }
    if (regular) {
      raw.append(name);
      raw.push_back('\0');
    }
    errno = 0;
  }
  error = errno;
  closedir(dir);
  if (error != 0) return false;
  DirectoryListing& listing = kept.listing;
  if (raw == kept.raw) return true;
  if (SameNames(raw, kept.hosts)) {
    // the listing, updated by the run's own changes, is what the host has
    kept.raw.swap(raw);
    return true;
  }

  // room for the names the run adds, before the entries point into it
  raw.reserve(raw.size() + kAdded);
  // names the kept listing gave keep them
  std::unordered_map<std::string_view, DosName> before;
  before.reserve(listing.entries.size());
  for (const ListedName& entry : listing.entries) before.emplace(entry.host, entry.dos);
  std::vector<ListedName> entries;
  entries.reserve(static_cast<size_t>(std::count(raw.begin(), raw.end(), '\0')) + 16);
  for (size_t at = 0; at < raw.size();) {
    const std::string_view host(raw.data() + at);
    const auto old = before.find(host);
    entries.push_back(ListedName{host, old == before.end() ? kBlankDosName : old->second});
    at += host.size() + 1;
  }
  SortListing(entries);
  AssignDosNames(listing.id, entries, aliases_, false);
  kept.aliases_pending = std::any_of(entries.begin(), entries.end(),
                                     [](const ListedName& e) { return e.dos == kBlankDosName; });
  // the views point into `raw`, whose buffer moves along
  kept.raw = raw;
  listing.pool.swap(raw);
  listing.entries.swap(entries);
  kept.hosts.clear();
  kept.hosts.reserve(listing.entries.size());
  for (const ListedName& entry : listing.entries) kept.hosts.insert(entry.host);
  return true;
}

void DirectoryCache::CompleteAliases(const DirectoryListing& listing) {
  const auto found = kept_.find(listing.id);
  if (found == kept_.end() || !found->second.aliases_pending) return;
  Kept& kept = found->second;
  AssignDosNames(kept.listing.id, kept.listing.entries, aliases_);
  kept.aliases_pending = false;
}

void DirectoryCache::CompleteAliases(const DirectoryListing& listing, const DosName& pattern) {
  // only a pattern with a "?" or a "~" can match an alias
  if (std::find(pattern.begin(), pattern.end(), '~') != pattern.end() || HasWildcards(pattern)) {
    CompleteAliases(listing);
  }
}

const ListedName* DirectoryCache::Find(const DirectoryListing& listing, const DosName& name) {
  if (std::find(name.begin(), name.end(), '~') != name.end()) CompleteAliases(listing);
  return listing.Find(name);
}

void DirectoryCache::Restamp(int fd, Kept& kept) {
  // the listing was checked just before the change, which it now holds: it
  // stays as trusted as it was then
  const bool trusted = kept.trusted;
  kept.trusted = false;
  struct stat info {};
  if (fstat(fd, &info) != 0) return;
  kept.changed = info.st_ctim;
  kept.modified = info.st_mtim;
  kept.trusted = trusted;
}

void DirectoryCache::Added(int fd, std::string_view host, const DosName& name) {
  Kept* kept = KeptFor(fd);
  if (kept == nullptr) return;
  DirectoryListing& listing = kept->listing;
  const auto same = std::find_if(listing.entries.begin(), listing.entries.end(),
                                 [&](const ListedName& e) { return e.host == host; });
  if (same != listing.entries.end()) {
    same->dos = name;
  } else {
    const bool moves = listing.pool.size() + host.size() + 1 > listing.pool.capacity();
    if (moves) {
      // the pool moves: the entries follow it
      std::vector<size_t> offsets;
      offsets.reserve(listing.entries.size());
      for (const ListedName& e : listing.entries) {
        offsets.push_back(static_cast<size_t>(e.host.data() - listing.pool.data()));
      }
      listing.pool.reserve(2 * (listing.pool.size() + host.size() + 1));
      for (size_t i = 0; i < offsets.size(); ++i) {
        listing.entries[i].host =
            std::string_view(listing.pool.data() + offsets[i], listing.entries[i].host.size());
      }
    }
    const size_t at = listing.pool.size();
    listing.pool.append(host);
    listing.pool.push_back('\0');
    const ListedName added{std::string_view(listing.pool.data() + at, host.size()), name};
    const auto place = std::upper_bound(
        listing.entries.begin(), listing.entries.end(), added,
        [](const ListedName& a, const ListedName& b) { return ListsBefore(a.host, b.host); });
    listing.entries.insert(place, added);
    if (moves) {
      kept->hosts.clear();
      for (const ListedName& e : listing.entries) kept->hosts.insert(e.host);
    } else {
      kept->hosts.insert(added.host);
    }
  }
  Restamp(fd, *kept);
}

void DirectoryCache::Removed(int fd, std::string_view host) {
  Kept* kept = KeptFor(fd);
  if (kept == nullptr) return;
  std::vector<ListedName>& entries = kept->listing.entries;
  kept->hosts.erase(host);
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](const ListedName& e) { return e.host == host; }),
                entries.end());
  Restamp(fd, *kept);
}

std::string DirectoryCache::NameFor(int fd, const std::string& host) {
  int error = 0;
  const DirectoryListing* listing = Listing(fd, error);
  if (listing == nullptr) return {};
  CompleteAliases(*listing);
  for (const ListedName& entry : listing->entries) {
    if (entry.host == host) return DosNameText(entry.dos);
  }
  // a file still to be created: it gets its alias now, and keeps it
  std::vector<ListedName> entries = listing->entries;
  entries.push_back(ListedName{host, kBlankDosName});
  SortListing(entries);
  AssignDosNames(listing->id, entries, aliases_);
  for (const ListedName& entry : entries) {
    if (entry.host == host) return DosNameText(entry.dos);
  }
  return {};
}

}  // namespace scrivon

#include "run/board_files.h"

#include <iterator>

#include "common/msg_names.h"
#include "platform/file_facts.h"
#include "platform/folder_listing.h"

namespace vuno::run {

namespace {

constexpr const char* kSuffixes[] = {".SQD", ".SQI", ".SQL", ".JHR", ".JDT", ".JDX", ".JLR",
                                     ".sqd", ".sqi", ".sql", ".jhr", ".jdt", ".jdx", ".jlr"};
constexpr size_t kSuffixSize = 4;

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The name with every ASCII letter in the other case.
std::string OtherCase(std::string_view name) {
  std::string other(name);
  for (char& c : other) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    } else if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return other;
}

// A name that only its own spelling, or one differing in ASCII letter case, can
// reach: no byte that a file system might fold with others, and no '~', by which
// FAT-like file systems also reach a long name under its short one.
bool PlainName(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '~') return false;
  }
  return true;
}

}  // namespace

BoardFiles::BoardFiles(const RunState& state) {
  const Settings& s = state.settings;
  if (state.config) files_.push_back(platform::FileIdentity::OfOpenFile(state.config->fd()));
  if (state.area_list) files_.push_back(platform::FileIdentity::OfOpenFile(state.area_list->fd()));
  for (const std::string& path : {std::string("vuno.cfg"), s.MaxUser + "user.bbs", s.LogFile,
                                  std::string("user.lst"), std::string("msg.lst"), std::string("top.mec"),
                                  std::string("bottom.mec")}) {
    Add(path);
  }
  // Also where this run made no bulletin: the one of an earlier run stays.
  if (s.MecFileGiven) Add(s.MecFile + "VUNO.MEC");
  // Every area the scan met is listed by the name of the file it opened, or of the
  // data file it could not open: the base and a suffix of four; a *.MSG area by its
  // folder.
  if (state.extra) {
    for (const scan::AreaFigures& area : state.extra->areas()) {
      if (area.format == scan::AreaFormat::kMsg) {
        AddMessageFolder(area.path);
      } else if (area.path.size() >= kSuffixSize) {
        AddBase(area.path.substr(0, area.path.size() - kSuffixSize));
      }
    }
  }
  if (!s.EchoArea.empty()) {
    AddBase(s.EchoArea);
    AddMessageFolder(s.EchoArea);
  }
}

void BoardFiles::Add(const std::string& path) { files_.push_back(platform::FileIdentity::OfPath(path)); }

// A board of thousands of areas has fourteen names for each, nearly all of which name
// nothing: one listing of the areas' folder tells which, where a look at every name
// took longer than reading the areas.
void BoardFiles::AddBase(const std::string& base) {
  const size_t slash = base.rfind('/');
  // Ending with '/', so that a name put after it is a path in the folder.
  const std::string folder = slash == std::string::npos ? "./" : base.substr(0, slash + 1);
  const std::string_view last = slash == std::string::npos ? std::string_view(base) : std::string_view(base).substr(slash + 1);
  const Listing* listing = PlainName(last) ? ListingOf(folder) : nullptr;
  AbsentBase absent{.base = base};
  std::string name;
  for (size_t i = 0; i < std::size(kSuffixes); ++i) {
    name.assign(last);
    name += kSuffixes[i];
    if (listing != nullptr && !listing->exact) name = Lower(name);
    if (listing != nullptr && listing->names.count(name) == 0) {
      absent.suffixes |= static_cast<uint16_t>(1u << i);
    } else {
      Add(base + kSuffixes[i]);
    }
  }
  if (absent.suffixes != 0) absent_.push_back(std::move(absent));
}

const BoardFiles::Listing* BoardFiles::ListingOf(const std::string& folder) {
  const auto [at, added] = folders_.try_emplace(folder);
  if (!added) return at->second ? &*at->second : nullptr;
  const std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder);
  if (!entries) return nullptr;
  Listing listing;
  for (const platform::FolderEntry& entry : *entries) {
    if (!PlainName(entry.name)) return nullptr;
    listing.names.insert(entry.name);
  }
  // Whether the folder tells letter cases apart: a name of it in other letters names
  // nothing there then. Where that cannot be shown, names are compared lower-cased.
  for (const platform::FolderEntry& entry : *entries) {
    const std::string other = OtherCase(entry.name);
    if (entry.may_be_link || other == entry.name || listing.names.count(other) != 0) continue;
    listing.exact = !platform::ModifiedTime(folder + other);
    break;
  }
  if (!listing.exact) {
    std::unordered_set<std::string> lower;
    for (const std::string& name : listing.names) lower.insert(Lower(name));
    listing.names.swap(lower);
  }
  at->second = std::move(listing);
  return &*at->second;
}

void BoardFiles::AddMessageFolder(const std::string& path) {
  const std::string folder = path.empty() || path.back() != '/' ? path + "/" : path;
  const platform::FileIdentity identity = platform::FileIdentity::OfPath(folder);
  if (!identity.exists()) return;
  // A link in the folder is read as the message it leads to.
  const std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder);
  if (!entries) return;
  for (const platform::FolderEntry& entry : *entries) {
    if (entry.may_be_link) Add(folder + entry.name);
  }
  message_folders_.push_back({folder, identity});
}

bool BoardFiles::Names(const platform::FileIdentity& report) const {
  for (const platform::FileIdentity& file : files_) {
    if (report.SameFileAs(file)) return true;
  }
  if (!report.exists()) {
    // Only a last part of its own is told apart by name; one like "." or ".." is
    // compared with every absent name.
    const std::string last = report.LastPart();
    const bool plain = !last.empty() && last != "." && last != "..";
    for (const AbsentBase& absent : absent_) {
      const size_t slash = absent.base.rfind('/');
      const std::string_view base_last =
          slash == std::string::npos ? std::string_view(absent.base) : std::string_view(absent.base).substr(slash + 1);
      if (plain && (last.size() != base_last.size() + kSuffixSize || !std::string_view(last).starts_with(base_last))) continue;
      for (size_t i = 0; i < std::size(kSuffixes); ++i) {
        if ((absent.suffixes & (1u << i)) == 0 || (plain && !std::string_view(last).ends_with(kSuffixes[i]))) continue;
        if (report.SameFileAs(platform::FileIdentity::OfAbsentPath(absent.base + kSuffixes[i]))) return true;
      }
    }
  }
  if (message_folders_.empty()) return false;
  // In an area's folder, a file there is the area's, and so is a message's name.
  const platform::FileIdentity folder = report.Folder();
  for (const MessageFolder& messages : message_folders_) {
    if (folder.SameFileAs(messages.folder) && (report.exists() || MessageNumberOfName(report.LastPart()))) return true;
  }
  // A file of several names may be a message under another; rare enough to look at
  // the folders' files one by one.
  if (report.links() > 1) {
    for (const MessageFolder& messages : message_folders_) {
      const std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(messages.path);
      if (!entries) continue;
      for (const platform::FolderEntry& entry : *entries) {
        if (report.SameFileAs(platform::FileIdentity::OfPath(messages.path + entry.name))) return true;
      }
    }
  }
  return false;
}

}  // namespace vuno::run

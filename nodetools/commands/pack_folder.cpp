// The pack's folder and its manifest: one file name a line after a heading.
#include "commands/pack_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "format/quoted_name.h"
#include "output/output_file.h"

namespace nodetools {

namespace {

namespace fs = std::filesystem;

// Decides whether a folder may be written into, and keeps the record that decision rests on.
// OpenPackFolder returns the names the manifest lists, or a refusal; WritePackManifest writes that
// list anew under the heading below, and RemoveLeftOver deletes the listed names a newer list
// lacks. ReadManifest compares the heading byte for byte, so a changed text here makes folders
// with a manifest under the old one refused.
constexpr std::string_view MANIFEST_HEADING =
    "# written by nodetools view; the files below are replaced by its next run\n";

std::string Path(const std::string& folder, const std::string& name) { return (fs::path(folder) / name).string(); }

// The names listed, or nothing when the file is not a manifest.
std::optional<std::vector<std::string>> ReadManifest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // getline drops the newline, so it is put back to compare. A file that cannot be opened fails
  // here too and counts as no manifest.
  if (!std::getline(in, line) || line + "\n" != MANIFEST_HEADING) return std::nullopt;
  std::vector<std::string> names;
  while (std::getline(in, line)) {
    // Only plain names in the folder: a manifest never leads outside it.
    if (line.empty() || line == "." || line == ".." || line.find('/') != std::string::npos) return std::nullopt;
    names.push_back(line);
  }
  return names;
}

std::string NotOurs(const std::string& folder) {
  return "will not write into " + QuotedName(folder) +
         ": it is not empty and holds files an earlier run of view did not write";
}

}  // namespace

std::variant<std::vector<std::string>, std::string> OpenPackFolder(const std::string& folder) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (!fs::exists(status)) {
    // Makes the last level only: a missing parent folder is an error.
    if (!fs::create_directory(folder, error))
      return "cannot make the folder " + QuotedName(folder) + ": " + error.message();
    return std::vector<std::string>{};
  }
  if (!fs::is_directory(status)) return "will not write the pack into " + QuotedName(folder) + ": it is not a folder";
  std::set<std::string> present;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    present.insert(it->path().filename().string());
  if (error) return "cannot read the folder " + QuotedName(folder) + ": " + error.message();
  if (present.empty()) return std::vector<std::string>{};
  const auto listed = ReadManifest(Path(folder, PACK_MANIFEST));
  if (!listed) return NotOurs(folder);
  // The manifest does not list itself, so it would otherwise count as a foreign file.
  present.erase(PACK_MANIFEST);
  const std::set<std::string> known(listed->begin(), listed->end());
  // Both ranges must be sorted, hence the sets. With a and b listed, a folder holding only a
  // passes; one holding a and c is refused.
  if (!std::includes(known.begin(), known.end(), present.begin(), present.end())) return NotOurs(folder);
  return *listed;
}

// A name that is empty or holds a slash or newline must not get in: ReadManifest would reject the
// list or split the name.
std::optional<std::string> WritePackManifest(const std::string& folder, const std::vector<std::string>& names) {
  std::string text(MANIFEST_HEADING);
  for (const std::string& name : names) text += name + "\n";
  return WriteWholeFile(Path(folder, PACK_MANIFEST), text);
}

std::optional<std::string> RemoveLeftOver(const std::string& folder, const std::vector<std::string>& earlier,
                                          const std::vector<std::string>& now) {
  const std::set<std::string> kept(now.begin(), now.end());
  for (const std::string& name : earlier) {
    if (kept.count(name) != 0) continue;
    std::error_code error;
    // A listed file that is already gone is no error, so the list may name more than the folder
    // holds.
    fs::remove(Path(folder, name), error);
    if (error) return "cannot remove " + QuotedName(Path(folder, name)) + ": " + error.message();
  }
  return std::nullopt;
}

}  // namespace nodetools

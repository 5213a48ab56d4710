// Node file names from command-line arguments and directory trees.
#include "commands/map_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "format/quoted_name.h"

namespace nodetools {

namespace fs = std::filesystem;

namespace {

bool HasNodeSuffix(const std::string& name) {
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".tzk") == 0;
}

// The entries of one folder: node files into `found`, subfolders (not links
// to them) into `folders`, a `*.tzk` that is a FIFO (after links)
// into the errors; false, with the message, when the folder cannot be read.
bool ReadFolder(const fs::path& folder, std::vector<std::string>& found, std::vector<fs::path>& folders,
                MapPaths& result) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    std::error_code ignored;
    const bool is_folder = entry.is_directory(ignored);
    if (is_folder && !entry.is_symlink(ignored)) folders.push_back(entry.path());
    if (is_folder || !HasNodeSuffix(entry.path().filename().string())) continue;
    // Only a map named on the command line may be a pipe: a FIFO met in a
    // folder could hold the whole run waiting for a writer that never writes.
    if (entry.is_fifo(ignored))
      result.errors.push_back("cannot read " + entry.path().string() + ": not a regular file");
    else found.push_back(entry.path().string());
  }
  if (!error) return true;
  result.errors.push_back("cannot read directory " + QuotedName(folder.string()) + ": " + error.message());
  return false;
}

// Every node file below `directory`; a folder that cannot be read is
// reported and the others are still searched.
void AddDirectory(const std::string& directory, MapPaths& result) {
  std::vector<std::string> found;
  std::vector<fs::path> pending{directory};
  bool all_read = true;
  while (!pending.empty()) {
    const fs::path folder = pending.back();
    pending.pop_back();
    all_read = ReadFolder(folder, found, pending, result) && all_read;
  }
  if (found.empty() && all_read) result.errors.push_back("no node file (*.tzk) in directory " + QuotedName(directory));
  std::sort(found.begin(), found.end());
  result.files.insert(result.files.end(), found.begin(), found.end());
}

}  // namespace

std::string NodeFileName(const std::string& argument) {
  if (argument == "-") return argument;  // standard input
  std::error_code error;
  if (fs::exists(argument, error) || HasNodeSuffix(argument)) return argument;
  return argument + ".tzk";
}

MapPaths ExpandMapPaths(const std::vector<std::string>& arguments) {
  MapPaths result;
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (fs::is_directory(argument, error)) {
      AddDirectory(argument, result);
    } else {
      result.files.push_back(NodeFileName(argument));
    }
  }
  return result;
}

std::vector<std::string> DistinctFiles(const std::vector<std::string>& files) {
  std::set<std::pair<dev_t, ino_t>> seen_files;
  std::set<std::string> seen_names;
  std::vector<std::string> distinct;
  for (const std::string& file : files) {
    struct stat info {};
    const bool fresh = file != "-" && ::stat(file.c_str(), &info) == 0
                           ? seen_files.insert({info.st_dev, info.st_ino}).second
                           : seen_names.insert(file).second;
    if (fresh) distinct.push_back(file);
  }
  return distinct;
}

}  // namespace nodetools

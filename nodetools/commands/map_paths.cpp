// Node file names from command-line arguments and directory trees.
#include "commands/map_paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace nodetools {

namespace fs = std::filesystem;

namespace {

bool HasNodeSuffix(const std::string& name) { return name.size() >= 4 && name.compare(name.size() - 4, 4, ".tzk") == 0; }

void AddDirectory(const std::string& directory, MapPaths& result) {
  std::error_code error;
  fs::recursive_directory_iterator it(directory, fs::directory_options::none, error);
  std::vector<std::string> found;
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    std::error_code ignored;
    if (!HasNodeSuffix(entry.path().filename().string()) || entry.is_directory(ignored)) continue;
    found.push_back(entry.path().string());
  }
  if (error) {
    result.errors.push_back("cannot read directory " + directory + ": " + error.message());
    return;
  }
  if (found.empty()) result.errors.push_back("no node file (*.tzk) in directory " + directory);
  std::sort(found.begin(), found.end());
  result.files.insert(result.files.end(), found.begin(), found.end());
}

}  // namespace

std::string NodeFileName(const std::string& argument) {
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

}  // namespace nodetools

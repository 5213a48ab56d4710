// Helpers of the `nodetools check` tests: running the built program on maps
// written into a temporary directory, and reading its JSON document.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "test_support.h"

// Runs `nodetools check ARGS...` in `directory`.
inline RunResult RunCheck(const std::vector<std::string>& args, const std::string& directory) {
  std::vector<std::string> all = {"check"};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(NODETOOLS_PROGRAM, all, directory);
}

// The JSON document of a run; a parse error fails the test and gives null.
inline nlohmann::json ParseJson(const std::string& text) {
  nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  EXPECT_FALSE(document.is_discarded()) << "not JSON:\n" << text;
  return document.is_discarded() ? nlohmann::json() : document;
}

// Lines of `text` that end in "[kind]".
inline std::vector<std::string> LinesOfKind(const std::string& text, const std::string& kind) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  const std::string tag = " [" + kind + "]";
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(begin, end - begin);
    if (line.size() >= tag.size() && line.compare(line.size() - tag.size(), tag.size(), tag) == 0) {
      lines.push_back(line);
    }
    begin = end + 1;
  }
  return lines;
}

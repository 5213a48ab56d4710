// The review page of `nodetools view OLD NEW`: both versions of a map in
// one page with what changed, matched as `diff` matches them; and its form
// for `git difftool`, which writes the page to a fresh file in the
// temporary folder, prints its path and opens it in the browser.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "commands/threshold_options.h"
#include "diff/map_diff.h"

namespace nodetools {

struct ReviewSettings {
  DiffOptions diff;
  std::string difftool;  // for git difftool: the file's path in the work tree
};

void AddReviewOptions(CLI::App& view, ReviewSettings& settings);
// Whether any option of the review was given (they need two maps).
bool ReviewOptionsGiven(const CLI::App& view);

// `output` empty: NEW's name with .review.html, in the current directory.
int RunReview(const std::string& old_path, const std::string& new_path, const std::string& output,
              const ThresholdOverrides& thresholds, const ReviewSettings& settings);

}  // namespace nodetools

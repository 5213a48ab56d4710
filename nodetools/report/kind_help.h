// The registry of finding kinds as text: the list of `check --list-kinds`,
// the paragraph of `check --explain KIND`, and the table of the docs.
#pragma once

#include <string>

#include "checks/finding_kinds.h"

namespace nodetools {

// One line per kind: its name, default severity and summary, in columns.
std::string KindListText();
// "long-link (warning): summary", a blank line, the paragraph wrapped at 79 columns.
std::string KindExplanationText(const KindInfo& info);
// The body of the docs' section on finding kinds: a table of every kind,
// then each one's paragraph under its name.
std::string KindsMarkdown();

}  // namespace nodetools

// The SARIF 2.1.0 form of `check`, which code-scanning services read: one
// rule per finding kind, one result per finding, located at the map file
// (the node record of the finding's first slot), written file by file.
#pragma once

#include <string>

#include "checks/findings.h"
#include "report/review.h"

namespace nodetools {

// Opens the log: the tool with one rule per kind of the registry, in its
// order, then the results array.
std::string SarifHead();
// The results of one file, separated by commas (the caller puts one
// between files that have any).
std::string SarifResults(const ReviewedMap& reviewed, bool show_accepted, bool against_baseline);
// Closes the log; `successful` is false when a file could not be read.
std::string SarifTail(bool successful);
// A relative path as a URI reference, an absolute one as a file: URI.
std::string FileUri(const std::string& path);

}  // namespace nodetools

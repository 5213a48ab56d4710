// The text form of `check`: one line per finding in the form compilers use
// ("file: slot N (x, y, z): severity: kind: message [kind]"), then the
// file's summary line.
#pragma once

#include <string>

#include "checks/findings.h"

namespace nodetools {

std::string FindingLine(const std::string& path, const Finding& finding);
std::string SummaryLine(const MapReport& report);
// The whole text of one file: its findings (unless `quiet`) and its summary.
std::string TextReport(const MapReport& report, bool quiet);

}  // namespace nodetools

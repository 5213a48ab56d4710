// The GitHub Actions form of `check`: one workflow command per finding
// ("::warning file=maps/a.tzk,title=dead-end::slot 4 (...): ..."), which
// the runner shows as an annotation on the run and the pull request.
#pragma once

#include <string>

#include "report/review.h"

namespace nodetools {

// The annotations of one file (the accepted ones too with `show_accepted`,
// titled as such).
std::string GithubAnnotations(const ReviewedMap& reviewed, bool show_accepted);
// The escaping the runner undoes: in the message %, CR and LF; in a
// property also ':' and ','.
std::string EscapeAnnotationData(const std::string& text);
std::string EscapeAnnotationProperty(const std::string& text);

}  // namespace nodetools

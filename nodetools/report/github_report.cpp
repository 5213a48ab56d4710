// Writes workflow commands, the severities mapped to the runner's three
// levels (a note is a "notice"); each message is the text form's short
// first line and its details on lines of their own.
#include "report/github_report.h"

#include "report/text_report.h"

namespace nodetools {

namespace {

// Turns the findings of a reviewed map into workflow command lines, the reported ones first and
// then, on request, the accepted ones. Annotation builds each line from the severity's command,
// the path, a title and the message. Path and title are escaped as properties, where ':' and ','
// would end a value early, while the message keeps them.
std::string Escape(const std::string& text, bool property) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      // The percent sign is escaped as well, so a literal "%0A" becomes "%250A" and reads back
      // unchanged. Working character by character keeps the added signs from being escaped again.
      case '%': escaped += "%25"; break;
      case '\r': escaped += "%0D"; break;
      case '\n': escaped += "%0A"; break;
      case ':': escaped += property ? "%3A" : ":"; break;
      case ',': escaped += property ? "%2C" : ","; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string_view Command(Severity severity) {
  switch (severity) {
    case Severity::error: return "error";
    case Severity::warning: return "warning";
    case Severity::note: return "notice";
  }
  // Reached only by a value outside the enumerators; it is then shown at the highest level.
  return "error";
}

std::string Annotation(const std::string& path, const Finding& f, bool accepted) {
  const std::string title = std::string(KindName(f.kind)) + (accepted ? " (accepted)" : "");
  return "::" + std::string(Command(f.severity)) + " file=" + EscapeAnnotationProperty(path) +
         ",title=" + EscapeAnnotationProperty(title) + "::" + EscapeAnnotationData(PlacedSummary(f)) + "\n";
}

}  // namespace

std::string EscapeAnnotationData(const std::string& text) { return Escape(text, false); }
std::string EscapeAnnotationProperty(const std::string& text) { return Escape(text, true); }

std::string GithubAnnotations(const ReviewedMap& reviewed, bool show_accepted) {
  std::string text;
  for (const Finding& f : reviewed.report.findings) text += Annotation(reviewed.report.path, f, false);
  if (show_accepted) {
    for (const Finding& f : reviewed.accepted) text += Annotation(reviewed.report.path, f, true);
  }
  return text;
}

}  // namespace nodetools

// Writes the registry of finding kinds as the list, the explanation and the
// docs table.
#include "report/kind_help.h"

#include <algorithm>

namespace nodetools {

namespace {

// Turns the registry of finding kinds into plain text and Markdown. The list and the docs walk
// FindingKinds() in its order, so a kind added there appears in both without a change here, while
// the explanation takes a single entry from its caller. The wording for an Identity lives here
// instead, in a switch that needs a case for each new value.
constexpr std::size_t LINE_WIDTH = 79;

std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text);
  // The max keeps a text longer than the column whole, where a plain resize to the width would cut
  // it.
  padded.resize(std::max(width, text.size()), ' ');
  return padded;
}

std::string Wrapped(std::string_view text) {
  std::string out, line;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    // The last word has no space after it, so end + 1 would pass the end, which remove_prefix does
    // not allow.
    text.remove_prefix(std::min(end + 1, text.size()));
    // The 1 is the joining space: a line of 73 characters still takes a word of 5 (79) but not one
    // of 6. A word longer than the limit gets a line of its own, uncut.
    if (!line.empty() && line.size() + 1 + word.size() > LINE_WIDTH) {
      out.append(line).append("\n");
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line.append(word);
  }
  if (!line.empty()) out.append(line).append("\n");
  return out;
}

// How a kind's findings are paired across runs, as the docs table says it.
std::string_view IdentityWords(Identity identity) {
  switch (identity) {
    case Identity::slots: return "its slots";
    case Identity::link_ends: return "its link's ends";
    case Identity::cell: return "its cell";
    case Identity::links: return "a link it shares";
    case Identity::area: return "nodes it shares, with any area";
    case Identity::group: return "nodes it shares";
  }
  return "its slots";
}

}  // namespace

std::string KindListText() {
  std::size_t name_width = 0;
  for (const KindInfo& info : FindingKinds()) name_width = std::max(name_width, info.name.size());
  std::string text;
  for (const KindInfo& info : FindingKinds()) {
    // The longest severity name, "warning", has 7 letters, so 9 leaves the same gap of two spaces
    // as after the widest kind name.
    text.append(Padded(info.name, name_width + 2)).append(Padded(SeverityName(info.severity), 9));
    text.append(info.summary).append("\n");
  }
  return text;
}

std::string KindExplanationText(const KindInfo& info) {
  std::string text(info.name);
  text.append(" (").append(SeverityName(info.severity)).append("): ").append(info.summary).append("\n\n");
  return text + Wrapped(info.explanation);
}

std::string KindsMarkdown() {
  std::string text = "| Kind | Severity | Known again by | Meaning |\n|---|---|---|---|\n";
  for (const KindInfo& info : FindingKinds()) {
    text.append("| `").append(info.name).append("` | ").append(SeverityName(info.severity)).append(" | ");
    text.append(IdentityWords(info.identity)).append(" | ").append(info.summary).append(" |\n");
  }
  for (const KindInfo& info : FindingKinds()) {
    text.append("\n### `").append(info.name).append("`\n\n").append(info.explanation).append("\n");
  }
  return text;
}

}  // namespace nodetools

// Resolves --from: a slot number taken as it is, or a position that takes
// the nearest node.
#include "commands/start_option.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "format/text_format.h"

namespace nodetools {

namespace {

std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts{""};
  for (char c : text) {
    if (c == ',') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// A whole decimal number; nothing when the text is anything else.
std::optional<long long> ParseWhole(const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || stop != end || error == std::errc::invalid_argument) return std::nullopt;
  // Too large for the type: certainly outside the table.
  if (error == std::errc::result_out_of_range) return text[0] == '-' ? -1 : NODE_SLOTS;
  return value;
}

// A finite number no farther out than a node's float coordinate can be:
// beyond that no node lies, and the squared distances from there would
// overflow and all tie.
std::optional<double> ParseCoordinate(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || stop != end || error != std::errc() || !std::isfinite(value)) return std::nullopt;
  if (std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  return value;
}

// `text` is the slot as typed, so that a number too large to hold is named as given.
std::variant<StartNode, std::string> ResolveSlot(const NodeGraph& graph, long long slot, const std::string& text) {
  if (slot < 0 || slot >= NODE_SLOTS)
    return "slot " + text + " is outside the table (0-" + std::to_string(NODE_SLOTS - 1) + ")";
  const auto s = static_cast<int32_t>(slot);
  if (!graph.IsUsed(s)) return "slot " + std::to_string(s) + " holds no node";
  return StartNode{s, false};
}

std::variant<StartNode, std::string> ResolvePosition(const NodeGraph& graph, const std::vector<double>& at) {
  int32_t best = -1;
  double best_squared = 0;
  for (int32_t slot : graph.Nodes()) {
    const Vector& p = graph.Position(slot);
    if (HasBadPosition(p)) continue;
    const double dx = static_cast<double>(p.x) - at[0];
    const double dy = static_cast<double>(p.y) - at[1];
    const double dz = at.size() == 3 ? static_cast<double>(p.z) - at[2] : 0.0;
    const double squared = dx * dx + dy * dy + dz * dz;
    // Strictly closer only: Nodes() ascends, so ties keep the lower slot.
    if (best < 0 || squared < best_squared) {
      best = slot;
      best_squared = squared;
    }
  }
  if (best < 0) return std::string("no node with a finite position to start from");
  return StartNode{best, true};
}

}  // namespace

std::variant<StartNode, std::string> ResolveStart(const NodeGraph& graph, const std::string& text) {
  const std::vector<std::string> parts = SplitAtCommas(text);
  const std::string usage = "--from takes SLOT, X,Y or X,Y,Z, not '" + text + "'";
  if (parts.size() == 1) {
    const std::optional<long long> slot = ParseWhole(parts[0]);
    if (!slot) return usage;
    return ResolveSlot(graph, *slot, parts[0]);
  }
  if (parts.size() > 3) return usage;
  std::vector<double> at;
  for (const std::string& part : parts) {
    const std::optional<double> value = ParseCoordinate(part);
    if (!value) return usage;
    at.push_back(*value);
  }
  return ResolvePosition(graph, at);
}

std::string NearestNodeNote(const NodeGraph& graph, const std::string& text, const StartNode& start) {
  return "nearest node to " + text + " is slot " + std::to_string(start.slot) + " at " +
         FormatPosition(graph.Position(start.slot));
}

}  // namespace nodetools

// The page's settings to and from JSON, and the kinds as the rules make them.
#include "page_core/page_settings.h"

#include <optional>
#include <utility>
#include <vector>

namespace nodetools {

namespace {

using nlohmann::json;

// Writes an unset limit as null rather than 0, which would be a real limit; LimitOf reads null
// back as unset.
json OptionalLimit(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

std::optional<double> LimitOf(const json& settings, const char* name) {
  const auto at = settings.find(name);
  if (at == settings.end() || !at->is_number()) return std::nullopt;
  return at->get<double>();
}

// Kinds and severities go into one flat list of names, with nothing to mark which is which;
// SelectorsOf leaves telling them apart to ParseSelector.
json SelectorNames(const std::vector<Selector>& selectors) {
  json names = json::array();
  for (const Selector& selector : selectors) {
    if (const Kind* kind = std::get_if<Kind>(&selector)) names.push_back(KindName(*kind));
    else names.push_back(SeverityName(std::get<Severity>(selector)));
  }
  return names;
}

// A missing or non-array member gives an empty list. An item that is not a string or not a known
// selector is dropped alone, and the rest keep their order.
std::vector<Selector> SelectorsOf(const json& settings, const char* name) {
  std::vector<Selector> selectors;
  const auto at = settings.find(name);
  if (at == settings.end() || !at->is_array()) return selectors;
  for (const json& item : *at) {
    if (!item.is_string()) continue;
    if (const std::optional<Selector> selector = ParseSelector(item.get<std::string>())) selectors.push_back(*selector);
  }
  return selectors;
}

std::optional<Kind> KindOf(const json& value) {
  return value.is_string() ? ParseKind(value.get<std::string>()) : std::nullopt;
}

}  // namespace

json PageSettingsJson(const CheckOptions& options, const FindingRules& rules, const std::string& path) {
  json severities = json::array();
  // Pairs in an array, not members of an object, keep the rules' order and a kind listed twice.
  for (const auto& [kind, severity] : rules.severities) severities.push_back({KindName(kind), SeverityName(severity)});
  json accept = json::array();
  for (const AcceptedFinding& entry : rules.accept) {
    // An entry for another map must be dropped here: the reader gives each entry it gets the
    // pattern "*", so it would then apply to this map.
    if (!MapMatches(entry, path)) continue;
    accept.push_back({{"kind", KindName(entry.kind)}, {"slots", entry.slots ? json(*entry.slots) : json(nullptr)}});
  }
  return {{"min_spacing", options.min_spacing},
          {"max_link", OptionalLimit(options.max_link)},
          {"max_climb", OptionalLimit(options.max_climb)},
          {"max_fall", OptionalLimit(options.max_fall)},
          {"select", SelectorNames(rules.select)},
          {"ignore", SelectorNames(rules.ignore)},
          {"severities", severities},
          {"accept", accept}};
}

PageSettings PageSettingsFromJson(const json& settings) {
  PageSettings page;
  // value() below throws on JSON that is not an object, so such input returns the defaults at
  // once.
  if (!settings.is_object()) return page;
  // min_spacing is assigned only when given, to keep its default; the other limits are optional
  // and take nullopt as it comes.
  if (const auto spacing = LimitOf(settings, "min_spacing")) page.options.min_spacing = *spacing;
  page.options.max_link = LimitOf(settings, "max_link");
  page.options.max_climb = LimitOf(settings, "max_climb");
  page.options.max_fall = LimitOf(settings, "max_fall");
  page.rules.select = SelectorsOf(settings, "select");
  page.rules.ignore = SelectorsOf(settings, "ignore");
  for (const json& pair : settings.value("severities", json::array())) {
    if (!pair.is_array() || pair.size() != 2 || !pair[1].is_string()) continue;
    const std::optional<Kind> kind = KindOf(pair[0]);
    const std::optional<Severity> severity = ParseSeverity(pair[1].get<std::string>());
    if (kind && severity) page.rules.severities.emplace_back(*kind, *severity);
  }
  for (const json& entry : settings.value("accept", json::array())) {
    const std::optional<Kind> kind = entry.is_object() ? KindOf(entry.value("kind", json())) : std::nullopt;
    if (!kind) continue;
    // The command matched the map already: the pattern names every map.
    AcceptedFinding accepted{"*", "", *kind, std::nullopt, ""};
    // Null, as written for an entry without slots, leaves accepted.slots unset, which is not the
    // same as an empty list.
    if (entry.contains("slots") && entry["slots"].is_array())
      accepted.slots = entry["slots"].get<std::vector<int32_t>>();
    page.rules.accept.push_back(std::move(accepted));
  }
  return page;
}

// Runs a made-up finding through Review instead of reading the rules here, so the answer follows
// what Review does. Each kind has its own probe, so an empty result speaks for that kind alone.
json KindsJson(const FindingRules& rules) {
  json kinds = json::array();
  for (const KindInfo& info : FindingKinds()) {
    // A finding of the kind at its own severity, reviewed as check reviews it.
    MapReport probe;
    probe.SetFindings({Finding{info.kind, info.severity, {}, {}, "", {}}});
    const ReviewedMap reviewed = Review(std::move(probe), rules);
    const bool reported = !reviewed.report.findings.empty();
    // A kind the rules leave out has no reviewed finding to read, so it keeps its registry
    // severity beside a false "reported".
    const Severity severity = reported ? reviewed.report.findings.front().severity : info.severity;
    kinds.push_back({{"name", info.name},
                     {"severity", SeverityName(severity)},
                     {"reported", reported},
                     {"mark", MarkName(info.mark)},
                     {"summary", info.summary},
                     {"explanation", info.explanation}});
  }
  return kinds;
}

}  // namespace nodetools

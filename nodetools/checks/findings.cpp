// Finding lists and the run of every check over one map.
#include "checks/findings.h"

#include <algorithm>
#include <tuple>

#include "checks/checks.h"

namespace nodetools {

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::error: return "error";
    case Severity::warning: return "warning";
    case Severity::note: return "note";
  }
  return "error";
}

std::optional<Severity> ParseSeverity(std::string_view name) {
  for (Severity s : {Severity::error, Severity::warning, Severity::note}) {
    if (name == SeverityName(s)) return s;
  }
  return std::nullopt;
}

void MapReport::SetFindings(std::vector<Finding> sorted) {
  findings = std::move(sorted);
  counts = {};
  for (const Finding& f : findings) counts[static_cast<std::size_t>(f.severity)]++;
}

std::optional<Severity> MapReport::Worst() const {
  for (Severity s : {Severity::error, Severity::warning, Severity::note}) {
    if (Count(s) > 0) return s;
  }
  return std::nullopt;
}

void FindingList::Add(Severity severity, std::string_view kind, std::vector<int32_t> slots, std::string message) {
  std::vector<Vector> positions;
  positions.reserve(slots.size());
  for (int32_t slot : slots) positions.push_back(graph_.Position(slot));
  findings_.push_back({severity, std::string(kind), std::move(slots), std::move(positions), std::move(message)});
}

std::vector<Finding> FindingList::TakeSorted() {
  std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.severity, a.kind, a.slots) < std::tie(b.severity, b.kind, b.slots);
  });
  return std::move(findings_);
}

MapReport CheckGraph(const NodeGraph& graph, const CheckOptions& options) {
  MapReport report;
  report.path = graph.Path();
  report.nodes = static_cast<int32_t>(graph.Nodes().size());
  report.links = graph.LinkEntryCount();
  report.thresholds.min_spacing = options.min_spacing;

  FindingList findings(graph);
  CheckPositions(graph, findings);
  CheckLinks(graph, findings);
  CheckIsolation(graph, findings);
  CheckSuspiciousPairs(graph, findings);
  CheckAreas(graph, findings);
  CheckSpacing(graph, options.min_spacing, findings);
  CheckLinkLengths(graph, options.max_link, report.thresholds, findings);
  CheckCells(graph, findings);
  report.SetFindings(findings.TakeSorted());
  return report;
}

namespace {

MapReport DamagedReport(const std::string& path, std::string message, const CheckOptions& options) {
  MapReport report;
  report.path = path;
  report.damaged = true;
  report.thresholds.min_spacing = options.min_spacing;
  report.thresholds.max_link = options.max_link;
  report.SetFindings({{Severity::error, "damaged-file", {}, {}, std::move(message)}});
  return report;
}

MapReport CheckLoaded(LoadedMap loaded, const CheckOptions& options) {
  if (auto* refusal = std::get_if<std::string>(&loaded)) return DamagedReport("", std::move(*refusal), options);
  return CheckGraph(std::get<NodeGraph>(loaded), options);
}

}  // namespace

MapReport CheckFile(const std::string& path, const CheckOptions& options) {
  MapReport report = CheckLoaded(LoadNodeGraph(path), options);
  report.path = path;
  return report;
}

MapReport CheckBytes(const std::string& path, const unsigned char* bytes, std::size_t size,
                     const CheckOptions& options) {
  MapReport report = CheckLoaded(DecodeNodeGraph(path, bytes, size), options);
  report.path = path;
  return report;
}

}  // namespace nodetools

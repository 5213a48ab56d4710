// Runs every check over one map; a file that cannot be read gives a report
// whose only finding says why.
#include "checks/check_map.h"

#include "NodeMachine.h"
#include "checks/checks.h"

namespace nodetools {

// The order matters at the start: the limits in report.thresholds must be measured before
// CheckLinkLengths and CheckAreas read them. One FindingList gathers from every check, and is
// emptied into the report only after the last.
MapReport CheckGraph(const NodeGraph& graph, const CheckOptions& options, const FindingDemand& demand) {
  MapReport report;
  report.path = graph.Path();
  report.nodes = static_cast<int32_t>(graph.Nodes().size());
  report.links = graph.LinkEntryCount();
  FindingList findings(graph, demand);
  {
    // The lengths are dropped once the long links are found: their block
    // (half a MiB on a dense map) serves the checks after.
    const LinkLengths links = MeasureLinks(graph);
    report.thresholds = MeasureThresholds(graph, links, options);
    // The lengths carry no slot numbers and are matched to pairs by visiting order, so `links`
    // must have been measured from this same graph.
    CheckLinkLengths(graph, links, report.thresholds, findings);
  }
  CheckPositions(graph, findings);
  CheckLinks(graph, findings);
  CheckSuspiciousPairs(graph, findings);
  CheckAreas(graph, report.thresholds, findings);
  CheckOneWayPaths(graph, findings);
  CheckSpacing(graph, options.min_spacing, findings);
  CheckCells(graph, findings);
  report.counted = findings.TakeCounted();
  report.SetFindings(findings.TakeSorted());
  return report;
}

namespace {

// With no graph there are no links to learn limits from, so the thresholds are just what the
// options hold, and the node and link counts keep their defaults.
MapReport DamagedReport(const std::string& path, std::string message, const CheckOptions& options) {
  MapReport report;
  report.path = path;
  report.damaged = true;
  report.thresholds.min_spacing = options.min_spacing;
  report.thresholds.max_link = options.max_link;
  report.thresholds.max_climb = options.max_climb;
  report.thresholds.max_fall = options.max_fall;
  report.SetFindings({{Kind::damaged_file, InfoOf(Kind::damaged_file).severity, {}, {}, std::move(message), {}}});
  return report;
}

// Takes the map by value so that a refusal's text can be moved into the report. The empty path
// given there is a placeholder that both callers overwrite.
MapReport CheckLoaded(LoadedMap loaded, const CheckOptions& options, const FindingDemand& demand) {
  if (auto* refusal = std::get_if<std::string>(&loaded)) return DamagedReport("", std::move(*refusal), options);
  return CheckGraph(std::get<NodeGraph>(loaded), options, demand);
}

}  // namespace

MapReport CheckFile(const std::string& path, const CheckOptions& options, const FindingDemand& demand) {
  MapReport report = CheckLoaded(LoadNodeGraph(path), options, demand);
  // Set on either outcome, as a refused file comes back with an empty path.
  report.path = path;
  return report;
}

MapReport CheckBytes(const std::string& path, const unsigned char* bytes, std::size_t size, const CheckOptions& options,
                     const FindingDemand& demand) {
  MapReport report = CheckLoaded(DecodeNodeGraph(path, bytes, size), options, demand);
  report.path = path;
  return report;
}

// Nothing is loaded here, so the path goes straight into the report as well as into the message.
MapReport UnreadableReport(const std::string& path, const std::string& reason, const CheckOptions& options) {
  return DamagedReport(path, "cannot read " + path + ": " + reason, options);
}

}  // namespace nodetools

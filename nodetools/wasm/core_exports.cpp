// The functions the page calls in the WebAssembly build of its core: one
// PageCore per page, made by core_create and handed back with each call;
// text answers and tables stay in the host object until its next call.
// Built only by Emscripten (nodetools/wasm/CMakeLists.txt).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/routes.h"
#include "wasm/core_host.h"

namespace nodetools {
namespace {

std::string JsonAnswer(const PageEdit& edit) {
  nlohmann::json answer = {{"done", edit.done}};
  if (edit.done) {
    answer["line"] = edit.line;
    answer["note"] = edit.note;
  } else {
    answer["reason"] = edit.reason;
  }
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

const std::vector<int32_t>& TableOf(const CoreHost& host, int32_t which) {
  const FindingTables& f = host.core.Findings();
  const GraphTables& g = host.core.Graph();
  switch (which) {
    case FINDING_KIND: return f.kind;
    case FINDING_SEVERITY: return f.severity;
    case FINDING_SLOT_BEGIN: return f.slot_begin;
    case FINDING_SLOTS: return f.slots;
    case FINDING_LINK_BEGIN: return f.link_begin;
    case FINDING_LINKS: return f.links;
    case NODE_SLOT: return g.slots;
    case NODE_OUT_BEGIN: return g.out_begin;
    case NODE_OUT: return g.out;
    case DEPTH: return host.depth;
    case ROUTE: return host.route;
    case FINDING_MERGE_BEGIN: return f.merge_begin;
    case FINDING_MERGES: return f.merges;
    default: return host.none;
  }
}

std::string SummaryJson(const MapReport& report) {
  const nlohmann::json summary = {{"nodes", report.nodes},
                                  {"links", report.links},
                                  {"errors", report.Count(Severity::error)},
                                  {"warnings", report.Count(Severity::warning)},
                                  {"notes", report.Count(Severity::note)}};
  return summary.dump();
}

}  // namespace
}  // namespace nodetools

using nodetools::CoreHost;

extern "C" {

EMSCRIPTEN_KEEPALIVE void* core_allocate(int32_t size) { return new char[static_cast<std::size_t>(std::max(size, 1))]; }
EMSCRIPTEN_KEEPALIVE void core_release(void* memory) { delete[] static_cast<char*>(memory); }

// The page's core for the map `path` with the bytes of its file and its
// settings (the JSON the command wrote).
EMSCRIPTEN_KEEPALIVE CoreHost* core_create(const char* path, int32_t path_size, const char* file, int32_t file_size,
                                           const char* settings, int32_t settings_size) {
  const auto parsed = nlohmann::json::parse(settings, settings + settings_size, nullptr, false);
  return new CoreHost(nodetools::PageCore(std::string(path, static_cast<std::size_t>(path_size)),
                                          std::string(file, static_cast<std::size_t>(file_size)),
                                          nodetools::PageSettingsFromJson(parsed)));
}

EMSCRIPTEN_KEEPALIVE void core_destroy(CoreHost* host) { delete host; }

// One edit line; the answer's JSON is then the core's text.
EMSCRIPTEN_KEEPALIVE void core_apply(CoreHost* host, const char* line, int32_t size) {
  host->text = nodetools::JsonAnswer(host->core.Apply(std::string_view(line, static_cast<std::size_t>(size))));
}

// The file as read, then the lines (one a line).
EMSCRIPTEN_KEEPALIVE void core_replay(CoreHost* host, const char* lines, int32_t size) {
  host->core.Replay(nodetools::LinesOf(std::string_view(lines, static_cast<std::size_t>(size))));
}

EMSCRIPTEN_KEEPALIVE void core_check(CoreHost* host) { host->core.Check(); }
EMSCRIPTEN_KEEPALIVE double core_findings_digest(CoreHost* host) { return host->core.FindingsDigest(); }
// The index in the last check of the finding `previous` of the check before, by its identity; -1 none.
EMSCRIPTEN_KEEPALIVE int32_t core_paired(CoreHost* host, int32_t previous) {
  return previous < 0 ? -1 : host->core.PairedIndex(static_cast<std::size_t>(previous));
}

EMSCRIPTEN_KEEPALIVE const char* core_file(CoreHost* host) { return host->core.File().data(); }
EMSCRIPTEN_KEEPALIVE int32_t core_file_size(CoreHost* host) { return static_cast<int32_t>(host->core.File().size()); }

EMSCRIPTEN_KEEPALIVE const int32_t* core_table(CoreHost* host, int32_t which) {
  return nodetools::TableOf(*host, which).data();
}
EMSCRIPTEN_KEEPALIVE int32_t core_table_size(CoreHost* host, int32_t which) {
  return static_cast<int32_t>(nodetools::TableOf(*host, which).size());
}
// The stored positions of the graph's nodes: axis 0 x, 1 y, 2 z.
EMSCRIPTEN_KEEPALIVE const float* core_positions(CoreHost* host, int32_t axis) {
  const nodetools::GraphTables& g = host->core.Graph();
  return axis == 0 ? g.x.data() : axis == 1 ? g.y.data() : g.z.data();
}

// Sets the core's text: a finding's JSON object (index), all of them, the
// messages of MESSAGE_BLOCK findings from index on, the kinds as the rules
// make them, or the summary counts; answers its size.
EMSCRIPTEN_KEEPALIVE int32_t core_text(CoreHost* host, int32_t which, int32_t index) {
  const nodetools::MapReport& report = host->core.Report();
  switch (which) {
    case nodetools::FINDING_JSON:
      host->text = index >= 0 && static_cast<std::size_t>(index) < report.findings.size()
                       ? nodetools::FindingJsonText(report.findings[static_cast<std::size_t>(index)])
                       : "null";
      break;
    case nodetools::FINDINGS_JSON: host->text = nodetools::FindingsJsonText(report); break;
    case nodetools::MESSAGES_JSON: host->text = nodetools::MessagesText(report, index, nodetools::MESSAGE_BLOCK); break;
    case nodetools::KINDS_JSON: host->text = nodetools::KindsJson(host->core.Settings().rules).dump(); break;
    default: host->text = nodetools::SummaryJson(report);
  }
  return static_cast<int32_t>(host->text.size());
}
EMSCRIPTEN_KEEPALIVE const char* core_text_data(CoreHost* host) { return host->text.data(); }
EMSCRIPTEN_KEEPALIVE int32_t core_text_size(CoreHost* host) { return static_cast<int32_t>(host->text.size()); }

// Depths in links from the node at `slot` along the links (as draw --from),
// or with `towards` the fewest links from each node to it (as reach --to),
// per node of the graph tables; answers the deepest.
EMSCRIPTEN_KEEPALIVE int32_t core_depths(CoreHost* host, int32_t slot, int32_t towards) {
  host->depth.assign(host->core.Graph().slots.size(), -1);
  if (!host->core.HasGraph() || !host->core.CurrentGraph().IsUsed(slot)) return 0;
  const nodetools::NodeGraph& graph = host->core.CurrentGraph();
  const std::vector<int32_t> by_slot = towards ? nodetools::FewestLinks(graph, slot, nodetools::Direction::backward)
                                               : nodetools::BreadthFirstDepths(graph, slot);
  int32_t deepest = 0;
  for (std::size_t n = 0; n < graph.Nodes().size(); n++) {
    host->depth[n] = by_slot[static_cast<std::size_t>(graph.Nodes()[n])];
    deepest = std::max(deepest, host->depth[n]);
  }
  return deepest;
}

// The shortest route, as `nodetools route` finds it; answers its links, or
// -1 when there is none (the route table then empty).
EMSCRIPTEN_KEEPALIVE int32_t core_route(CoreHost* host, int32_t from, int32_t to) {
  host->route.clear();
  host->route_length = 0;
  if (!host->core.HasGraph()) return -1;
  const nodetools::NodeGraph& graph = host->core.CurrentGraph();
  if (!graph.IsUsed(from) || !graph.IsUsed(to)) return -1;
  const std::optional<nodetools::Route> route = nodetools::ShortestRoute(graph, from, to);
  if (!route) return -1;
  host->route = route->slots;
  host->route_length = route->length;
  return route->Links();
}
EMSCRIPTEN_KEEPALIVE double core_route_length(CoreHost* host) { return host->route_length; }

// The edit lines Apply makes for the finding at `index`, as `fix --bridges
// --only` makes them (`merge KEPT MERGED` first, then `link FROM TO`), and
// how many of each, as the core's JSON text; answers its size.
EMSCRIPTEN_KEEPALIVE int32_t core_mend(CoreHost* host, int32_t index) {
  const nodetools::MendEdits edits =
      index < 0 ? nodetools::MendEdits{} : host->core.MendOf(static_cast<std::size_t>(index));
  nlohmann::json lines = nlohmann::json::array();
  for (const nodetools::SuggestedMerge& merge : edits.merges)
    lines.push_back("merge " + std::to_string(merge.kept) + " " + std::to_string(merge.merged));
  for (const nodetools::SuggestedLink& link : edits.links)
    lines.push_back("link " + std::to_string(link.from) + " " + std::to_string(link.to));
  const nlohmann::json answer = {{"lines", lines}, {"merges", edits.merges.size()}, {"links", edits.links.size()}};
  host->text = answer.dump();
  return static_cast<int32_t>(host->text.size());
}

}  // extern "C"

// The core the page runs as WebAssembly: the node file it edits, the edit
// lines applied to it by the rules of `nodetools edit`, and after each edit
// the graph and the findings that `nodetools check` reports for its bytes,
// with the page's settings. Also built natively, for its tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/findings.h"
#include "checks/mend_links.h"
#include "model/node_graph.h"
#include "node_image.h"
#include "page_core/page_settings.h"

namespace nodetools {

// What one edit line did: done (the file changed) with the line as the edit
// list shows it and the command's notes, or not done with the reason (the
// command's refusal, or its notes when the line changed nothing).
struct PageEdit {
  bool done = false;
  std::string line;    // done: the operation in its plain spelling ("move 8 260.5 150 80")
  std::string note;    // done: "added slot 12", "note: 2 already links to 5", joined by "; "
  std::string reason;  // not done
};

// The findings of the last check, as flat tables the page reads in place.
struct FindingTables {
  std::vector<int32_t> kind;        // per finding, its kind's place in FindingKinds()
  std::vector<int32_t> severity;    // per finding: 0 error, 1 warning, 2 note
  std::vector<int32_t> slot_begin;  // finding f's slots are slots[slot_begin[f] .. slot_begin[f + 1])
  std::vector<int32_t> slots;
  std::vector<int32_t> link_begin;   // finding f's suggested links are links[2 * link_begin[f] ..]
  std::vector<int32_t> links;        // from, to of each suggested link
  std::vector<int32_t> merge_begin;  // finding f's suggested merges are merges[2 * merge_begin[f] ..]
  std::vector<int32_t> merges;       // kept, merged of each suggested merge
};

// The graph of the last check, as flat tables: the used slots, their stored
// positions and their links out as slots.
struct GraphTables {
  std::vector<int32_t> slots;
  std::vector<float> x, y, z;
  std::vector<int32_t> out_begin;  // node n's links out are out[out_begin[n] .. out_begin[n + 1])
  std::vector<int32_t> out;
};

class PageCore {
 public:
  PageCore(std::string path, std::string file, PageSettings settings);

  // Applies one line; a refused or empty line leaves the file as it was.
  PageEdit Apply(std::string_view line);
  // The file as read, then these lines (the ones done before), each applied.
  void Replay(const std::vector<std::string>& lines);
  // The graph of the current bytes and its tables (no findings: a new
  // core has none until its first check).
  void Decode();
  // Decode, then check on the graph: the findings and their tables.
  void Check();

  const std::string& File() const { return image_.Bytes(); }
  const MapReport& Report() const { return report_; }
  const FindingTables& Findings() const { return findings_; }
  // A digest of the findings (kinds, severities, slots, messages, suggested
  // links), so that the page rebuilds its list only when they changed.
  double FindingsDigest() const { return digest_; }
  const GraphTables& Graph() const { return graph_tables_; }
  // The merges and links Apply makes for the finding at `index` of the last
  // check, as `fix --bridges --only` makes them: its own and those of the
  // pieces they lead into; none for a finding that links do not mend.
  MendEdits MendOf(std::size_t index) const;
  // The finding of the last check that the finding at `previous` of the
  // check before pairs with, by the identity check's baselines use (its
  // slots, cell, links or shared nodes, as its kind has it); -1 for none.
  int32_t PairedIndex(std::size_t previous) const;
  // Whether the bytes ever decoded (a page of `view` always holds a file that does).
  bool HasGraph() const { return graph_.has_value(); }
  const NodeGraph& CurrentGraph() const { return *graph_; }
  const PageSettings& Settings() const { return settings_; }

 private:
  std::string path_;
  std::string original_;
  NodeImage image_;
  PageSettings settings_;
  std::optional<NodeGraph> graph_;
  MapReport report_;
  std::vector<Finding> previous_;  // the findings of the check before
  FindingTables findings_;
  double digest_ = 0;
  GraphTables graph_tables_;
};

// The finding's object of `check --json`; the findings' array as its text.
std::string FindingJsonText(const Finding& finding);
std::string FindingsJsonText(const MapReport& report);
// The messages of the findings from `first` on, at most `count`, as a JSON
// array of strings (empty when `first` is past the last).
std::string MessagesText(const MapReport& report, int32_t first, int32_t count);

}  // namespace nodetools

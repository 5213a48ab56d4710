// The page's core: edits by the rules of `nodetools edit`, findings as
// `nodetools check` reports them.
#include "page_core/page_core.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>

#include "checks/check_map.h"
#include "checks/mend_links.h"
#include "edit/edit_operations.h"
#include "edit/node_edits.h"
#include "report/finding_pairs.h"
#include "report/json_report.h"
#include "report/review.h"

namespace nodetools {

namespace {

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text.append(text.empty() ? "" : "; ").append(part);
  return text;
}

// The tables carry a kind's place in FindingKinds(), not its enum value; -1 stands for a kind that
// list does not hold.
int32_t KindPlace(Kind kind) {
  const auto kinds = FindingKinds();
  for (std::size_t k = 0; k < kinds.size(); k++) {
    if (kinds[k].kind == kind) return static_cast<int32_t>(k);
  }
  return -1;
}

// Flattens the findings into parallel arrays, one row each, where row f owns the entries from
// begin[f] up to begin[f + 1]. Links and merges lie as two numbers each, and their offsets count
// pairs: a finding with two links followed by one with a single link gives six numbers in links
// and 0, 2, 3 in link_begin.
FindingTables TablesOf(const MapReport& report) {
  FindingTables tables;
  tables.slot_begin.push_back(0);
  tables.link_begin.push_back(0);
  tables.merge_begin.push_back(0);
  for (const Finding& finding : report.findings) {
    tables.kind.push_back(KindPlace(finding.kind));
    tables.severity.push_back(static_cast<int32_t>(finding.severity));
    tables.slots.insert(tables.slots.end(), finding.slots.begin(), finding.slots.end());
    tables.slot_begin.push_back(static_cast<int32_t>(tables.slots.size()));
    for (const SuggestedLink& link : finding.suggested_links) {
      tables.links.push_back(link.from);
      tables.links.push_back(link.to);
    }
    tables.link_begin.push_back(static_cast<int32_t>(tables.links.size() / 2));
    for (const SuggestedMerge& merge : finding.suggested_merges) {
      tables.merges.push_back(merge.kept);
      tables.merges.push_back(merge.merged);
    }
    tables.merge_begin.push_back(static_cast<int32_t>(tables.merges.size() / 2));
  }
  return tables;
}

// Two FNV-1a hashes of every finding's kind, severity, slots, message and
// suggested links, as one double of 53 bits (a number JavaScript holds exactly).
double DigestOf(const MapReport& report) {
  // The two hashes read the same bytes but start apart, and the second also adds 1 at each step,
  // so that they do not run alike.
  uint32_t a = 2166136261u, b = 2166136261u ^ 0x5bd1e995u;
  const auto add = [&](uint32_t value) {
    for (int k = 0; k < 4; k++) {
      const uint32_t byte = (value >> (8 * k)) & 0xFFu;
      a = (a ^ byte) * 16777619u;
      b = (b ^ byte) * 16777619u + 1u;
    }
  };
  for (const Finding& finding : report.findings) {
    add(static_cast<uint32_t>(finding.kind));
    add(static_cast<uint32_t>(finding.severity));
    // The count goes in before the slots, so that the last slot and the first character of the
    // message cannot change places unnoticed.
    add(static_cast<uint32_t>(finding.slots.size()));
    for (int32_t slot : finding.slots) add(static_cast<uint32_t>(slot));
    for (char c : finding.message) add(static_cast<unsigned char>(c));
    for (const SuggestedLink& link : finding.suggested_links) {
      add(static_cast<uint32_t>(link.from));
      add(static_cast<uint32_t>(link.to));
    }
    // Suggested merges count as well: a report that differs only in them feeds other bytes to the
    // hashes.
    for (const SuggestedMerge& merge : finding.suggested_merges) {
      add(static_cast<uint32_t>(merge.kept));
      add(static_cast<uint32_t>(merge.merged));
    }
  }
  // 2097152 is 2 to the 21st: the 32 bits of a stand above the low 21 bits of b, 53 in all. With a
  // = 1 and b = 5 the digest is 2097157.
  return static_cast<double>(a) * 2097152.0 + static_cast<double>(b & 0x1FFFFFu);
}

// Rows follow the order of graph.Nodes(), so a row number is not a slot number; slots gives the
// slot of each row. The links out of row i lie in out from out_begin[i] up to out_begin[i + 1].
GraphTables TablesOf(const NodeGraph& graph) {
  GraphTables tables;
  tables.out_begin.push_back(0);
  for (int32_t slot : graph.Nodes()) {
    const Vector& p = graph.Position(slot);
    tables.slots.push_back(slot);
    tables.x.push_back(p.x);
    tables.y.push_back(p.y);
    tables.z.push_back(p.z);
    const auto out = graph.Out(slot);
    tables.out.insert(tables.out.end(), out.begin(), out.end());
    tables.out_begin.push_back(static_cast<int32_t>(tables.out.size()));
  }
  return tables;
}

}  // namespace

// Members are initialised in the order the class declares them, so original_ must stay declared
// before image_: it copies `file`, which image_ then moves from. Only the graph is ready
// afterwards; findings wait for the first Check.
PageCore::PageCore(std::string path, std::string file, PageSettings settings)
    : path_(std::move(path)), original_(file), image_(std::move(file)), settings_(std::move(settings)) {
  Decode();
}

PageEdit PageCore::Apply(std::string_view line) {
  PageEdit edit;
  const ParsedLine parsed = ParseEditLine(line);
  if (const auto* malformed = std::get_if<std::string>(&parsed)) {
    edit.reason = *malformed;
    return edit;
  }
  const auto& operation = std::get<std::optional<EditOperation>>(parsed);
  if (!operation) {
    edit.reason = "nothing to do";
    return edit;
  }
  // The edit is tried on a copy, so a refusal, or an edit without effect, leaves image_ as it was.
  // A successful one changes image_ alone: the graph and the findings stay those of the earlier
  // bytes until Decode or Check runs.
  NodeImage edited = image_;
  EditOutcome outcome = ApplyEdit(edited, *operation);
  if (outcome.refusal) {
    edit.reason = *outcome.refusal;
    return edit;
  }
  if (outcome.added)
    outcome.notes.insert(outcome.notes.begin(), std::string("added slot ").append(std::to_string(*outcome.added)));
  // An edit that leaves the bytes equal is not counted as done, and its notes, if it has any,
  // serve as the reason.
  if (edited.Bytes() == image_.Bytes()) {
    edit.reason = outcome.notes.empty() ? "nothing to do" : Joined(outcome.notes);
    return edit;
  }
  image_ = std::move(edited);
  edit.done = true;
  edit.line = OperationLine(*operation);
  edit.note = Joined(outcome.notes);
  return edit;
}

// Starts again from the first bytes, so edits not among `lines` are dropped. What Apply answers is
// ignored: a refused line is passed over and the later ones still run. The graph and the findings
// are not refreshed here.
void PageCore::Replay(const std::vector<std::string>& lines) {
  image_ = NodeImage(original_);
  for (const std::string& line : lines) Apply(line);
}

void PageCore::Decode() {
  const std::string& bytes = image_.Bytes();
  LoadedMap loaded = DecodeNodeGraph(path_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The page holds only files view read (edits keep the size and the
  // version word): a refusal leaves the last graph.
  if (auto* graph = std::get_if<NodeGraph>(&loaded)) graph_.emplace(std::move(*graph));
  graph_tables_ = graph_ ? TablesOf(*graph_) : GraphTables{{}, {}, {}, {}, {0}, {}};
}

void PageCore::Check() {
  Decode();
  const std::string& bytes = image_.Bytes();
  MapReport checked =
      graph_ ? CheckGraph(*graph_, settings_.options)
             : CheckBytes(path_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), settings_.options);
  // The old findings must be moved out before report_ is overwritten, since PairedIndex matches
  // them with the new ones. Only one step back is kept: a second Check without an edit between
  // them compares the same map with itself.
  previous_ = std::move(report_.findings);
  report_ = Review(std::move(checked), settings_.rules).report;
  // Tables and digest are taken from the reviewed report, so their row numbers are the indexes
  // that MendOf and PairedIndex use.
  findings_ = TablesOf(report_);
  digest_ = DigestOf(report_);
}

std::string FindingJsonText(const Finding& finding) {
  std::string text;
  AppendFindingText(finding, text);
  return text;
}

std::string FindingsJsonText(const MapReport& report) {
  std::string text = "[";
  for (const Finding& finding : report.findings) {
    if (text.size() > 1) text += ',';
    AppendFindingText(finding, text);
  }
  return text.append("]");
}

std::string MessagesText(const MapReport& report, int32_t first, int32_t count) {
  nlohmann::json messages = nlohmann::json::array();
  const auto size = static_cast<int64_t>(report.findings.size());
  // The sum is made in 64 bits, so a huge count cannot overflow. Of 10 findings, first 8 and count
  // 5 give 8 and 9; a negative first starts at 0 with the count unchanged, and a negative count
  // gives an empty list.
  const int64_t begin = std::clamp<int64_t>(first, 0, size), end = std::min<int64_t>(begin + std::max(count, 0), size);
  for (int64_t f = begin; f < end; f++) messages.push_back(report.findings[static_cast<std::size_t>(f)].message);
  return JsonText(messages);
}

// Takes an index into the findings before the last Check and gives the index of the same finding
// in the present report, or -1 when it has no partner there.
int32_t PageCore::PairedIndex(std::size_t previous) const {
  if (previous >= previous_.size()) return -1;
  // Keys pair only within a family: the family of the finding is enough.
  const FindingKey chosen = IdentityKey(previous_[previous]);
  const auto keys = [&](const std::vector<Finding>& findings) {
    std::vector<std::optional<FindingKey>> list(findings.size());
    for (std::size_t i = 0; i < findings.size(); i++) {
      // Findings of other families keep an empty key in their own place, so that positions in the
      // lists remain finding indexes. The family is asked with no slots first, and the full key is
      // made only where it matches.
      if (IdentityKey(findings[i].kind, {}, std::nullopt).family == chosen.family) list[i] = IdentityKey(findings[i]);
    }
    return list;
  };
  const std::vector<std::size_t> partner = PairKeys(keys(previous_), keys(report_.findings));
  for (std::size_t i = 0; i < partner.size(); i++) {
    if (partner[i] == previous) return static_cast<int32_t>(i);
  }
  return -1;
}

// Gives the edits without applying them. The result is empty for an index past the end, a finding
// that is not mendable or one without slots; otherwise the mend is looked up by the finding's
// first slot.
MendEdits PageCore::MendOf(std::size_t index) const {
  if (index >= report_.findings.size()) return {};
  const Finding& finding = report_.findings[index];
  if (!finding.mendable || finding.slots.empty()) return {};
  return MendEditsOf(report_, finding.slots.front());
}

}  // namespace nodetools

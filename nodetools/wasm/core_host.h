// The host object of the page's core in its WebAssembly build: the
// PageCore and what its last answers left for the page to read; and the
// numbers of the tables and texts the page asks for, with the names the
// page reads them by (core_names).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diff/map_diff.h"
#include "page_core/finding_marks.h"
#include "page_core/page_core.h"

namespace nodetools {

struct CoreHost {
  explicit CoreHost(PageCore page_core) : core(std::move(page_core)) {}
  PageCore core;
  std::string text;
  std::vector<int32_t> depth;  // per node of the graph tables: links from (or to) the chosen node, -1 none
  std::vector<int32_t> route;  // the slots of the last route
  double route_length = 0;
  std::vector<int32_t> none;      // the answer to a table not named
  FindingMarks marks;             // of the last core_marks
  std::optional<MapDiff> review;  // the review page's changes from another core to this one
};

// Which table core_table answers with.
enum Table : int32_t {
  FINDING_KIND,
  FINDING_SEVERITY,
  FINDING_SLOT_BEGIN,
  FINDING_SLOTS,
  FINDING_LINK_BEGIN,
  FINDING_LINKS,
  NODE_SLOT,
  NODE_OUT_BEGIN,
  NODE_OUT,
  DEPTH,
  ROUTE,
  FINDING_MERGE_BEGIN,
  FINDING_MERGES,
};

// Which text core_text answers with.
enum Text : int32_t { FINDING_JSON, FINDINGS_JSON, KINDS_JSON, SUMMARY_JSON, MESSAGES_JSON };

// How many findings' messages one MESSAGES_JSON text holds: a page of the
// findings list asks once, not once a finding.
inline constexpr int32_t MESSAGE_BLOCK = 256;

// Which table of the marks core_mark_table answers with.
enum MarkTable : int32_t { MARK_SHAPE, MARK_SLOT_BEGIN, MARK_SLOTS };

// clang-format off
inline constexpr std::array<std::pair<std::string_view, int32_t>, 13> TABLE_NAMES{{
    {"kind", FINDING_KIND}, {"severity", FINDING_SEVERITY}, {"slotBegin", FINDING_SLOT_BEGIN}, {"slots", FINDING_SLOTS},
    {"linkBegin", FINDING_LINK_BEGIN}, {"links", FINDING_LINKS}, {"nodeSlot", NODE_SLOT}, {"outBegin", NODE_OUT_BEGIN},
    {"out", NODE_OUT}, {"depth", DEPTH}, {"route", ROUTE}, {"mergeBegin", FINDING_MERGE_BEGIN},
    {"merges", FINDING_MERGES}}};
inline constexpr std::array<std::pair<std::string_view, int32_t>, 5> TEXT_NAMES{{
    {"finding", FINDING_JSON}, {"findings", FINDINGS_JSON}, {"kinds", KINDS_JSON}, {"summary", SUMMARY_JSON},
    {"messages", MESSAGES_JSON}}};
inline constexpr std::array<std::pair<std::string_view, int32_t>, 3> MARK_TABLE_NAMES{{
    {"shape", MARK_SHAPE}, {"slotBegin", MARK_SLOT_BEGIN}, {"slots", MARK_SLOTS}}};
inline constexpr std::array<std::pair<std::string_view, MarkShape>, 5> MARK_SHAPE_NAMES{{
    {"none", MarkShape::none}, {"ring", MarkShape::ring}, {"tint", MarkShape::tint}, {"cell", MarkShape::cell},
    {"link", MarkShape::link}}};
// clang-format on

}  // namespace nodetools

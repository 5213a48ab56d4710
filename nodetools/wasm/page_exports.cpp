// More functions the page calls in the WebAssembly build of its core
// (beside core_exports.cpp): the names of the core's tables and texts, the
// marks of the findings, and the text of a coordinate.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "format/text_format.h"
#include "wasm/core_host.h"

namespace nodetools {
namespace {

template <typename Names>
nlohmann::json NumberedNames(const Names& names) {
  nlohmann::json numbers = nlohmann::json::object();
  for (const auto& [name, number] : names) numbers[std::string(name)] = static_cast<int32_t>(number);
  return numbers;
}

std::string NamesJson() {
  nlohmann::json severities = nlohmann::json::array();
  for (Severity severity : {Severity::error, Severity::warning, Severity::note})
    severities.push_back(SeverityName(severity));
  const nlohmann::json names = {{"tables", NumberedNames(TABLE_NAMES)},
                                {"texts", NumberedNames(TEXT_NAMES)},
                                {"markTables", NumberedNames(MARK_TABLE_NAMES)},
                                {"markShapes", NumberedNames(MARK_SHAPE_NAMES)},
                                {"severities", severities},
                                {"messageBlock", MESSAGE_BLOCK}};
  return names.dump();
}

const std::vector<int32_t>& MarkTableOf(const CoreHost& host, int32_t which) {
  switch (which) {
    case MARK_SHAPE: return host.marks.shape;
    case MARK_SLOT_BEGIN: return host.marks.slot_begin;
    case MARK_SLOTS: return host.marks.slots;
    default: return host.none;
  }
}

}  // namespace
}  // namespace nodetools

using nodetools::CoreHost;

extern "C" {

// Sets the core's text to the names of its tables and texts, its severities
// in their order, the shapes of marks and how many messages a text of
// them holds, as JSON; answers its size.
EMSCRIPTEN_KEEPALIVE int32_t core_names(CoreHost* host) {
  host->text = nodetools::NamesJson();
  return static_cast<int32_t>(host->text.size());
}

// Works out the marks of the last check's findings.
EMSCRIPTEN_KEEPALIVE void core_marks(CoreHost* host) { host->marks = nodetools::MarksOf(host->core.Report()); }
EMSCRIPTEN_KEEPALIVE const int32_t* core_mark_table(CoreHost* host, int32_t which) {
  return nodetools::MarkTableOf(*host, which).data();
}
EMSCRIPTEN_KEEPALIVE int32_t core_mark_table_size(CoreHost* host, int32_t which) {
  return static_cast<int32_t>(nodetools::MarkTableOf(*host, which).size());
}
EMSCRIPTEN_KEEPALIVE const float* core_cell_boxes(CoreHost* host) { return host->marks.cell_boxes.data(); }
EMSCRIPTEN_KEEPALIVE int32_t core_cell_boxes_size(CoreHost* host) {
  return static_cast<int32_t>(host->marks.cell_boxes.size());
}

// Sets the core's text to a coordinate as the tools write it: the fewest
// digits that read back as the same float; answers its size.
EMSCRIPTEN_KEEPALIVE int32_t core_float_text(CoreHost* host, double value) {
  host->text = nodetools::FormatFloat(static_cast<float>(value));
  return static_cast<int32_t>(host->text.size());
}

}  // extern "C"

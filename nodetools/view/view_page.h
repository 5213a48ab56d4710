// The page of `nodetools view`: the map's nodes, links, findings and colours
// as JSON, embedded with the viewer's script and style in one HTML file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "checks/findings.h"
#include "model/node_graph.h"

namespace nodetools {

// Samples of the depth colours the page picks from: depth d of deepest D
// takes sample round(d * (DEPTH_RAMP_SAMPLES - 1) / D).
inline constexpr int32_t DEPTH_RAMP_SAMPLES = 256;

// What the page shows first: title and path, summary counts, colours, the
// nodes with their links out, the start of the depth colouring, and the
// node file itself as base64 ("file"), which the page's core edits and
// checks: the bytes given (the whole file as read), else the records the
// graph holds; and the settings the core checks with ("settings", JSON
// that page_core/page_settings.h writes and this layer only carries).
nlohmann::json PageData(const NodeGraph& graph, const MapReport& report, std::optional<int32_t> start,
                        std::string_view file_bytes = {}, const nlohmann::json& settings = nlohmann::json::object());
// The same without "nodes", for a page that draws once its core has read
// the file; `file` is what "file" holds (FileBase64, or a pack's PackedFile).
nlohmann::json PageDataWithoutNodes(const NodeGraph& graph, const MapReport& report, std::optional<int32_t> start,
                                    const nlohmann::json& file, const nlohmann::json& settings);
// The bytes given as base64, else the records the graph holds.
std::string FileBase64(const NodeGraph& graph, std::string_view file_bytes);

// JSON text that can stand inside a <script> element: '<', '>', '&' and the
// JavaScript line separators are written as \u escapes, so no content can
// close the element or open a comment; bytes that are not UTF-8 become U+FFFD.
std::string ScriptSafeJson(const nlohmann::json& value);

// Bytes as base64, padded.
std::string Base64(std::string_view bytes);

// `page` with each placeholder replaced once, in the order given, so that
// nothing inserted is looked at again.
std::string FillTemplate(std::string_view page,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> parts);

// Text for HTML element content or a quoted attribute value.
std::string HtmlEscape(std::string_view text);

// The whole page, with the core's loader and its WebAssembly.
std::string ViewPage(const NodeGraph& graph, const MapReport& report, std::optional<int32_t> start,
                     std::string_view file_bytes = {}, const nlohmann::json& settings = nlohmann::json::object());

// A pack's map page (view DIR -o OUTDIR): the same page, which loads the
// core and its script from the two files beside it (SharedCoreScript,
// SharedPageScript under these names) instead of carrying them, its node
// file as PackedFile, and no node list: it draws the map once that core has
// read the file.
inline constexpr std::string_view SHARED_CORE_SCRIPT = "nodetools-core.js";
inline constexpr std::string_view SHARED_PAGE_SCRIPT = "nodetools-page.js";
std::string SharedMapPage(const NodeGraph& graph, const MapReport& report, std::string_view file_bytes = {},
                          const nlohmann::json& settings = nlohmann::json::object());
// The core's loader with its WebAssembly as base64 (the global NodeCoreWasm).
std::string SharedCoreScript();
std::string_view SharedPageScript();

// Bytes as a list of parts: [size, text], `size` bytes as the text gives
// them (base64 of a mask of the bytes that are not zero, a bit a byte from
// the lowest, then those bytes), and between them [distance, length]: that
// many bytes copied from `distance` bytes back, one by one (a run of equal
// records). The page's core_client.js reads it back.
nlohmann::json PackedFile(std::string_view bytes);

}  // namespace nodetools

// The ends of a route as `route`, `reach` and `draw --route` take them (a
// slot, or X,Y[,Z] for the nearest node), and the words for a route that
// does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "commands/start_option.h"
#include "model/node_graph.h"

namespace nodetools {

// Resolves one end as --from does; a refusal names the argument (`name`,
// e.g. "FROM") instead of --from.
std::variant<StartNode, std::string> ResolveEnd(const NodeGraph& graph, const std::string& text, std::string_view name);

// "FROM:TO" as its two ends; none without exactly one colon.
std::optional<std::pair<std::string, std::string>> SplitRouteEnds(const std::string& text);

// Why no route leads from `from` to `to`: the ends without a finite
// position, the areas of the check that hold either end, and the node
// nearest to `to` that `from` reaches. One line each, without a newline.
std::vector<std::string> NoRouteReasons(const NodeGraph& graph, int32_t from, int32_t to);

}  // namespace nodetools

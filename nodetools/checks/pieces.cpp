// Finds the problem pieces and their mends. A piece and the main area form a
// graph whose strongly connected parts make a DAG; joining it into one part
// takes max(sources, sinks) new links (Eswaran and Tarjan), which the mend
// reaches by pairing each source with a sink it reaches and linking the
// pairs into one ring.
#include "checks/pieces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "model/geometry.h"
#include "model/strong_components.h"

namespace nodetools {

namespace {

constexpr int32_t MAIN = 0;  // the main area's index among a piece's parts

std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }

// What the pieces of one map share.
struct MapParts {
  Components components;
  int32_t main = -1;
  std::vector<char> reached, reaches;  // per slot, from and to the main area
};

// The weakly connected pieces of the nodes outside the main area that have
// an edge, each sorted.
std::vector<std::vector<int32_t>> WeakPieces(const NodeGraph& graph, const MapParts& parts) {
  std::vector<char> seen(NODE_SLOTS, 0);
  std::vector<std::vector<int32_t>> pieces;
  const auto left = [&](int32_t slot) {
    return parts.components.component_of[At(slot)] != parts.main && !(graph.Out(slot).empty() && graph.In(slot).empty());
  };
  for (int32_t first : graph.Nodes()) {
    if (seen[At(first)] || !left(first)) continue;
    std::vector<int32_t> piece = {first};
    seen[At(first)] = 1;
    for (std::size_t head = 0; head < piece.size(); head++) {
      for (const auto& next_list : {graph.Out(piece[head]), graph.In(piece[head])}) {
        for (int32_t next : next_list) {
          if (seen[At(next)] || !left(next)) continue;
          seen[At(next)] = 1;
          piece.push_back(next);
        }
      }
    }
    std::sort(piece.begin(), piece.end());
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// The DAG of a piece's strongly connected parts, the main area being part 0.
struct PartGraph {
  std::vector<std::vector<int32_t>> members;  // slots of each part
  std::vector<std::vector<int32_t>> out;      // distinct parts each links to
  std::vector<std::vector<int32_t>> in;
};

PartGraph PartsOf(const NodeGraph& graph, const MapParts& parts, const std::vector<int32_t>& piece) {
  PartGraph dag;
  dag.members.push_back(parts.components.members[At(parts.main)]);
  std::vector<int32_t> part_of_component(parts.components.members.size(), -1);
  part_of_component[At(parts.main)] = MAIN;
  for (int32_t slot : piece) {
    int32_t& part = part_of_component[At(parts.components.component_of[At(slot)])];
    if (part < 0) {
      part = static_cast<int32_t>(dag.members.size());
      dag.members.emplace_back();
    }
    dag.members[At(part)].push_back(slot);
  }
  dag.out.resize(dag.members.size());
  dag.in.resize(dag.members.size());
  const auto part = [&](int32_t slot) { return part_of_component[At(parts.components.component_of[At(slot)])]; };
  const auto join = [&](int32_t a, int32_t b) {
    if (a == b || std::find(dag.out[At(a)].begin(), dag.out[At(a)].end(), b) != dag.out[At(a)].end()) return;
    dag.out[At(a)].push_back(b);
    dag.in[At(b)].push_back(a);
  };
  for (int32_t slot : piece) {
    for (int32_t target : graph.Out(slot)) join(part(slot), part(target));
    for (int32_t source : graph.In(slot)) {
      if (part(source) == MAIN) join(MAIN, part(slot));
    }
  }
  return dag;
}

// Pairs sources with sinks they reach, no part used twice, searching from
// each source in turn through parts no earlier search visited: every other
// source then reaches a paired sink and every other sink is reached from a
// paired source.
std::vector<std::pair<int32_t, int32_t>> PairSourcesWithSinks(const std::vector<std::vector<int32_t>>& out,
                                                              const std::vector<int32_t>& sources) {
  std::vector<char> visited(out.size(), 0);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t source : sources) {
    // Depth first: a visited part is either explored to the end or on the
    // way to the sink found.
    std::vector<int32_t> stack = {source};
    while (!stack.empty()) {
      const int32_t part = stack.back();
      stack.pop_back();
      if (visited[At(part)]) continue;
      visited[At(part)] = 1;
      if (out[At(part)].empty()) {
        pairs.emplace_back(source, part);
        break;
      }
      for (int32_t next : out[At(part)]) {
        if (!visited[At(next)]) stack.push_back(next);
      }
    }
  }
  return pairs;
}

// The part-to-part links that make the DAG strongly connected, fewest, for
// a DAG with at least as many sinks as sources.
std::vector<std::pair<int32_t, int32_t>> JoiningLinks(const std::vector<std::vector<int32_t>>& out,
                                                      const std::vector<std::vector<int32_t>>& in) {
  std::vector<int32_t> sources, sinks;
  for (int32_t part = 0; part < static_cast<int32_t>(out.size()); part++) {
    if (in[At(part)].empty()) sources.push_back(part);
    if (out[At(part)].empty()) sinks.push_back(part);
  }
  const auto pairs = PairSourcesWithSinks(out, sources);
  // The paired ones first, in pairing order; then the rest.
  std::vector<int32_t> s, t;
  for (const auto& [source, sink] : pairs) {
    s.push_back(source);
    t.push_back(sink);
  }
  for (int32_t source : sources) {
    if (std::find(s.begin(), s.end(), source) == s.end()) s.push_back(source);
  }
  for (int32_t sink : sinks) {
    if (std::find(t.begin(), t.end(), sink) == t.end()) t.push_back(sink);
  }
  const std::size_t p = pairs.size(), q = s.size(), r = t.size();
  std::vector<std::pair<int32_t, int32_t>> links;
  if (p == 0) return links;  // a DAG of one part or none: nothing to join
  // The pairs in one ring, each unpaired source hung from an unpaired sink,
  // the sinks left over threaded into the ring before it closes.
  for (std::size_t i = 0; i + 1 < p; i++) links.emplace_back(t[i], s[i + 1]);
  for (std::size_t i = p; i < q; i++) links.emplace_back(t[i], s[i]);
  int32_t last = t[p - 1];
  for (std::size_t i = q; i < r; i++) {
    links.emplace_back(last, t[i]);
    last = t[i];
  }
  links.emplace_back(last, s[0]);
  return links;
}

// The shortest link from one of `from` to one of `to` (3-D, finite
// positions first; ties to the lower slots).
SuggestedLink Shortest(const NodeGraph& graph, const std::vector<int32_t>& from, const std::vector<int32_t>& to) {
  SuggestedLink best{from.front(), to.front(), std::numeric_limits<double>::infinity(), 0};
  bool found = false;
  for (int32_t a : from) {
    const Vector& p = graph.Position(a);
    if (HasBadPosition(p)) continue;
    for (int32_t b : to) {
      const Vector& q = graph.Position(b);
      if (HasBadPosition(q)) continue;
      const double length = Distance(p, q);
      if (!found || length < best.length || (length == best.length && std::pair(a, b) < std::pair(best.from, best.to))) {
        best = {a, b, length, 0};
        found = true;
      }
    }
  }
  if (!found) best.length = std::numeric_limits<double>::quiet_NaN();
  best.rise = static_cast<double>(graph.Position(best.to).z) - static_cast<double>(graph.Position(best.from).z);
  return best;
}

// The part-to-part links of the mend. A piece the main area reaches whole
// needs a link out of each sink part, straight back to it; one that reaches
// it whole, a link into each source part, straight from it. Other pieces
// take the ring of paired sources and sinks.
std::vector<std::pair<int32_t, int32_t>> MendParts(const PartGraph& dag) {
  std::vector<std::pair<int32_t, int32_t>> into_main, out_of_main;
  int32_t sources = 0, sinks = 0;
  for (int32_t part = 0; part < static_cast<int32_t>(dag.out.size()); part++) {
    if (dag.in[At(part)].empty()) {
      sources++;
      out_of_main.emplace_back(MAIN, part);
    }
    if (dag.out[At(part)].empty()) {
      sinks++;
      into_main.emplace_back(part, MAIN);
    }
  }
  if (sources == 1 && out_of_main.front().second == MAIN) return into_main;
  if (sinks == 1 && into_main.front().first == MAIN) return out_of_main;
  // With more sources than sinks, the same on the reversed DAG, reversed back.
  if (sources <= sinks) return JoiningLinks(dag.out, dag.in);
  std::vector<std::pair<int32_t, int32_t>> links = JoiningLinks(dag.in, dag.out);
  for (auto& [a, b] : links) std::swap(a, b);
  return links;
}

std::vector<SuggestedLink> Mend(const NodeGraph& graph, const MapParts& parts, const std::vector<int32_t>& piece) {
  const PartGraph dag = PartsOf(graph, parts, piece);
  const std::vector<std::pair<int32_t, int32_t>> links = MendParts(dag);
  // A link into the main area may go to any node that reaches it, and one
  // out of it may leave from any node it reaches: the shortest serves.
  std::vector<int32_t> reaching = dag.members[MAIN], reached = dag.members[MAIN];
  for (int32_t slot : piece) {
    if (parts.reaches[At(slot)]) reaching.push_back(slot);
    if (parts.reached[At(slot)]) reached.push_back(slot);
  }
  std::vector<SuggestedLink> mend;
  for (const auto& [a, b] : links) {
    mend.push_back(Shortest(graph, a == MAIN ? reached : dag.members[At(a)], b == MAIN ? reaching : dag.members[At(b)]));
  }
  std::sort(mend.begin(), mend.end(),
            [](const SuggestedLink& x, const SuggestedLink& y) { return std::pair(x.from, x.to) < std::pair(y.from, y.to); });
  return mend;
}

Piece Describe(const NodeGraph& graph, const MapParts& parts, std::vector<int32_t> slots) {
  Piece piece;
  const auto in_main = [&](int32_t slot) { return parts.components.component_of[At(slot)] == parts.main; };
  for (int32_t slot : slots) {
    if (parts.reached[At(slot)]) piece.trapped++;
    else if (parts.reaches[At(slot)]) piece.unreached++;
    else piece.detached++;
    for (int32_t target : graph.Out(slot)) piece.exits += in_main(target);
    for (int32_t source : graph.In(slot)) piece.entries += in_main(source);
    if (graph.Out(slot).empty()) piece.dead_ends.push_back(slot);
  }
  piece.mend = Mend(graph, parts, slots);
  piece.slots = std::move(slots);
  return piece;
}

}  // namespace

std::vector<Piece> ProblemPieces(const NodeGraph& graph) {
  MapParts parts;
  parts.components = StrongComponents(graph);
  parts.main = MainComponent(parts.components);
  if (parts.main < 0) return {};
  const std::vector<int32_t>& main = parts.components.members[At(parts.main)];
  parts.reached = Reachable(graph, main, true);
  parts.reaches = Reachable(graph, main, false);
  std::vector<Piece> pieces;
  for (std::vector<int32_t>& slots : WeakPieces(graph, parts)) pieces.push_back(Describe(graph, parts, std::move(slots)));
  return pieces;
}

std::vector<SuggestedLink> SuggestedLinks(const NodeGraph& graph) {
  std::vector<SuggestedLink> links;
  for (const Piece& piece : ProblemPieces(graph)) links.insert(links.end(), piece.mend.begin(), piece.mend.end());
  return links;
}

}  // namespace nodetools

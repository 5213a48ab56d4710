// The edits on a graph of identities, each as `nodetools edit` applies it
// to a file: a merge gives the kept node the other's links and turns links
// to the other into links to it; a delete removes the links to the node.
#include "merge/model_edits.h"

#include "NodeMachine.h"

namespace nodetools {

namespace {

bool Exists(const ModelGraph& graph, NodeId node) { return graph.nodes.count(node) != 0; }

bool IsRaw(NodeId node) { return node >= RAW_TARGET; }

// Removing a node already removed (deleted, or merged into any node)
// changes nothing more: no clash. What else the second removal would have
// done (a merge's links) shows in the other order.
bool AlreadyGone(const ModelGraph& graph, NodeId node) { return graph.gone.count(node) != 0; }

void RemoveNode(ModelGraph& graph, NodeId node, NodeId heir) {
  const NodeSet targets = graph.nodes[node].links;
  for (NodeId target : targets) RemoveLink(graph, node, target);
  const NodeSet holders = graph.holders[node];
  for (NodeId holder : holders) RemoveLink(graph, holder, node);
  graph.holders.erase(node);
  graph.nodes.erase(node);
  graph.gone[node] = heir;
}

bool Remove(ModelGraph& graph, NodeId node) {
  if (!Exists(graph, node)) return AlreadyGone(graph, node);
  RemoveNode(graph, node, NO_HEIR);
  return true;
}

// As edit's merge: A's links without B, then B's (B read as A) that are
// neither A nor there already; every other node linking to B links to A.
bool Merge(ModelGraph& graph, NodeId a, NodeId b) {
  if (!Exists(graph, b)) return Exists(graph, a) && AlreadyGone(graph, b);
  if (!Exists(graph, a) || a == b) return false;
  NodeSet merged = graph.nodes[a].links;
  merged.erase(b);
  for (NodeId target : graph.nodes[b].links) {
    const NodeId read = target == b ? a : target;
    if (read != a) merged.insert(read);
  }
  if (merged.size() > NEIGHBOUR_SLOTS) return false;
  const NodeSet holders = graph.holders[b];
  for (NodeId holder : holders) {
    if (holder == a || holder == b) continue;
    RemoveLink(graph, holder, b);
    AddLink(graph, holder, a);
  }
  const NodeSet old_links = graph.nodes[a].links;
  for (NodeId target : old_links) RemoveLink(graph, a, target);
  for (NodeId target : merged) AddLink(graph, a, target);
  RemoveNode(graph, b, a);
  return true;
}

bool Link(ModelGraph& graph, NodeId from, NodeId to) {
  if (!Exists(graph, from) || !(IsRaw(to) || Exists(graph, to))) return false;
  NodeSet& links = graph.nodes[from].links;
  if (links.count(to) != 0) return true;
  if (links.size() >= NEIGHBOUR_SLOTS) return false;
  AddLink(graph, from, to);
  return true;
}

bool Unlink(ModelGraph& graph, NodeId from, NodeId to) {
  if (!Exists(graph, from) || !(IsRaw(to) || Exists(graph, to))) return false;
  RemoveLink(graph, from, to);
  return true;
}

}  // namespace

void AddLink(ModelGraph& graph, NodeId from, NodeId to) {
  graph.nodes[from].links.insert(to);
  graph.holders[to].insert(from);
}

void RemoveLink(ModelGraph& graph, NodeId from, NodeId to) {
  graph.nodes[from].links.erase(to);
  const auto holders = graph.holders.find(to);
  if (holders == graph.holders.end()) return;
  holders->second.erase(from);
  if (holders->second.empty()) graph.holders.erase(holders);
}

bool ApplyModelEdit(ModelGraph& graph, const ModelEdit& edit) {
  switch (edit.kind) {
    case ModelEditKind::add:
      // The same node added on both sides (the same change made twice).
      if (Exists(graph, edit.a)) return graph.nodes[edit.a].origin == edit.origin;
      graph.nodes[edit.a] = {edit.origin, 0, {}};
      return true;
    case ModelEditKind::merge: return Merge(graph, edit.a, edit.b);
    case ModelEditKind::remove: return Remove(graph, edit.a);
    case ModelEditKind::move:
    case ModelEditKind::bits: {
      const auto node = graph.nodes.find(edit.a);
      if (node == graph.nodes.end()) return false;
      if (edit.kind == ModelEditKind::move) node->second.origin = edit.origin;
      if (edit.kind == ModelEditKind::bits) node->second.bits = edit.bits;
      return true;
    }
    case ModelEditKind::unlink: return Unlink(graph, edit.a, edit.b);
    case ModelEditKind::link: return Link(graph, edit.a, edit.b);
  }
  return false;
}

int64_t SlotNaming(NodeId node) { return IsRaw(node) ? node - RAW_TARGET : node % SIDE_STRIDE; }

std::string DescribeModelEdit(const ModelEdit& edit) {
  const std::string a = std::to_string(SlotNaming(edit.a)), b = std::to_string(SlotNaming(edit.b));
  switch (edit.kind) {
    case ModelEditKind::add: return "add (slot " + a + ")";
    case ModelEditKind::merge: return "merge " + a + " " + b;
    case ModelEditKind::remove: return "delete " + a;
    case ModelEditKind::move: return "move " + a;
    case ModelEditKind::bits: return "bits of " + a;
    case ModelEditKind::unlink: return "unlink " + a + " " + b;
    case ModelEditKind::link: return "link " + a + " " + b;
  }
  return "";
}

}  // namespace nodetools

// nodetools view: what the review page draws: the old map, the new one or
// both in one frame, from the two graphs and the changes the core found
// (`diff --json`'s object). Links and nodes fall into the kinds of change
// the key names, each drawn in its colour, width and dash; the unchanged
// graph is dimmed and drawn first. A moved node gets a thin segment from its
// other place. Nodes are named by key: a new map's slot s is s, an old
// map's slot s is 4096 + s; both name one node where it is drawn once.
// Uses: MapModel (map_model.js) models of both graphs; the page data's review colours.
const ReviewScene = (function () {
  const OLD = 4096;
  const pairKey = (a, b) => a * 4096 + b;

  // The changes as sets and maps of slots, for drawing.
  function indexChanges(changes, older) {
    const setOf = (list) => new Set(list.map(([a, b]) => pairKey(a, b)));
    const removed = new Set(changes.nodes_removed), renumbered = new Map(changes.renumbered.map(([o, n]) => [o, n]));
    const newOfOld = (slot) => (removed.has(slot) || older.indexOfSlot[slot] < 0 ? -1 : renumbered.has(slot) ? renumbered.get(slot) : slot);
    return {
      newOfOld, removed,
      added: new Set(changes.nodes_added),
      moved: new Map(changes.nodes_moved.map((m) => [m.slot, m])),
      bits: new Set(changes.bits_changed.map((b) => b.slot)),
      bitsOld: new Set(changes.bits_changed.map((b) => b.old_slot)),
      movedOld: new Map(changes.nodes_moved.map((m) => [m.old_slot, m])),
      linksAdded: setOf(changes.links_added), linksRemoved: setOf(changes.links_removed),
      twoWay: setOf(changes.links_now_two_way), oneWay: setOf(changes.links_now_one_way),
    };
  }

  // The drawing order of the kinds: the dimmed graph under the changes.
  const SEGMENT_KINDS = ['unchanged', 'moved', 'oneWay', 'twoWay', 'removed', 'added'];
  const NODE_KINDS = ['unchanged', 'ghost', 'bits', 'moved', 'removed', 'added'];
  function segmentStyle(kind, colours) {
    return {
      unchanged: { colour: colours.unchanged, width: 1 }, moved: { colour: colours.moved, width: 1 },
      added: { colour: colours.added, width: 3 }, removed: { colour: colours.removed, width: 3, dash: [7, 4] },
      twoWay: { colour: colours.twoWay, width: 3, dash: [2, 3] }, oneWay: { colour: colours.oneWay, width: 3, dash: [10, 3, 2, 3] },
    }[kind];
  }
  function nodeStyle(kind, colours) {
    return {
      unchanged: { colour: colours.unchanged, grow: 0 }, ghost: { colour: colours.moved, grow: -2 },
      bits: { colour: colours.bits, grow: 3 }, moved: { colour: colours.moved, grow: 2 },
      removed: { colour: colours.removed, grow: 4 }, added: { colour: colours.added, grow: 4 },
    }[kind];
  }

  // Collects the nodes and segments of one frame into the model the panes draw.
  function Composer() {
    const x = [], y = [], z = [], labels = [], nodeKinds = [], versions = [], segA = [], segB = [], segBoth = [], segKinds = [];
    const keys = new Int32Array(2 * OLD).fill(-1);
    return {
      keys,
      node(px, py, pz, label, kind, version) {
        x.push(px); y.push(py); z.push(pz); labels.push(label); nodeKinds.push(kind); versions.push(version);
        return x.length - 1;
      },
      segment(a, b, both, kind) { segA.push(a); segB.push(b); segBoth.push(both); segKinds.push(kind); },
      finish(colours) {
        const count = x.length, wx = Float64Array.from(x), wy = Float64Array.from(y), wz = Float64Array.from(z);
        const placed = new Uint8Array(count);
        for (let i = 0; i < count; i++) placed[i] = Number.isFinite(wx[i]) && Number.isFinite(wy[i]) && Number.isFinite(wz[i]) ? 1 : 0;
        const model = { count, slots: Int32Array.from(labels), wx, wy, wz, placed,
          segA: Int32Array.from(segA), segB: Int32Array.from(segB), segBoth: Uint8Array.from(segBoth), segments: segA.length };
        const seg = runsOf(segKinds, SEGMENT_KINDS, (kind) => segmentStyle(kind, colours));
        const nodes = runsOf(nodeKinds, NODE_KINDS, (kind) => nodeStyle(kind, colours));
        return { model, segOrder: seg.order, segRuns: seg.runs, nodeOrder: nodes.order, nodeRuns: nodes.runs,
          indexOf: (key) => (key >= 0 && key < 2 * OLD ? keys[key] : -1), nodeKinds, versions };
      },
    };
  }
  // The items sorted by kind, in the kinds' order, as runs of one style
  // (counted, then placed: one pass over the items each).
  function runsOf(itemKinds, kinds, styleOf) {
    const rank = new Map(kinds.map((kind, r) => [kind, r])), ranks = new Int32Array(itemKinds.length);
    const begin = new Int32Array(kinds.length + 1);
    for (let item = 0; item < itemKinds.length; item++) {
      const r = rank.has(itemKinds[item]) ? rank.get(itemKinds[item]) : -1;
      ranks[item] = r;
      if (r >= 0) begin[r + 1]++;
    }
    for (let r = 0; r < kinds.length; r++) begin[r + 1] += begin[r];
    const order = new Int32Array(itemKinds.length), next = begin.slice(0, kinds.length), runs = [];
    for (let item = 0; item < itemKinds.length; item++) if (ranks[item] >= 0) order[next[ranks[item]]++] = item;
    kinds.forEach((kind, r) => { if (begin[r + 1] > begin[r]) runs.push({ kind, begin: begin[r], end: begin[r + 1], ...styleOf(kind) }); });
    return { order, runs };
  }

  // The kind of the new map's segment a -> b (slots; both: linked both ways).
  function newSegmentKind(c, a, b, both) {
    if (c.twoWay.has(pairKey(a, b)) || c.twoWay.has(pairKey(b, a))) return 'twoWay';
    if (c.linksAdded.has(pairKey(a, b)) || (both && c.linksAdded.has(pairKey(b, a)))) return 'added';
    if (c.oneWay.has(pairKey(a, b))) return 'oneWay';
    return 'unchanged';
  }
  // The kind of the old map's segment a -> b, or null when the new map
  // draws it: a pair that lost every link is removed.
  function oldSegmentKind(c, newer, a, b, both) {
    if (!c.linksRemoved.has(pairKey(a, b)) && !(both && c.linksRemoved.has(pairKey(b, a)))) return null;
    const na = c.newOfOld(a), nb = c.newOfOld(b);
    const i = na >= 0 ? newer.indexOfSlot[na] : -1, j = nb >= 0 ? newer.indexOfSlot[nb] : -1;
    if (i >= 0 && j >= 0 && (newer.hasEdge(i, j) || newer.hasEdge(j, i))) return 'oneWay';
    return 'removed';
  }
  const newNodeKind = (c, slot) => (c.added.has(slot) ? 'added' : c.moved.has(slot) ? 'moved' : c.bits.has(slot) ? 'bits' : 'unchanged');
  const oldNodeKind = (c, slot) => (c.removed.has(slot) ? 'removed' : c.movedOld.has(slot) ? 'moved' : c.bitsOld.has(slot) ? 'bits' : 'unchanged');

  // The new map's nodes and segments; its slots' keys, and the matched old ones'.
  function addNewer(k, c, older, newer, oldOfNew) {
    for (let i = 0; i < newer.count; i++) {
      const slot = newer.slots[i], at = k.node(newer.wx[i], newer.wy[i], newer.wz[i], slot, newNodeKind(c, slot), 'NEW');
      k.keys[slot] = at;
      if (oldOfNew[slot] >= 0) k.keys[OLD + oldOfNew[slot]] = at;
    }
    for (let s = 0; s < newer.segments; s++) {
      const a = newer.segA[s], b = newer.segB[s], both = newer.segBoth[s];
      k.segment(a, b, both, newSegmentKind(c, newer.slots[a], newer.slots[b], both));
    }
  }
  // The old map's nodes and segments; with `onlyRemoved` (over the new map)
  // only the nodes it does not draw and the links removed.
  function addOlder(k, c, older, newer, onlyRemoved) {
    const at = new Int32Array(older.count);
    for (let i = 0; i < older.count; i++) {
      const slot = older.slots[i], known = k.keys[OLD + slot];
      at[i] = onlyRemoved && known >= 0 ? known : k.node(older.wx[i], older.wy[i], older.wz[i], slot, oldNodeKind(c, slot), 'OLD');
      k.keys[OLD + slot] = at[i];
      const matched = c.newOfOld(slot);
      if (!onlyRemoved && matched >= 0) k.keys[matched] = at[i];
    }
    for (let s = 0; s < older.segments; s++) {
      const a = older.segA[s], b = older.segB[s], both = older.segBoth[s];
      const kind = oldSegmentKind(c, newer, older.slots[a], older.slots[b], both);
      if (onlyRemoved && kind !== 'removed') continue;
      k.segment(at[a], at[b], both, onlyRemoved ? kind : kind || oldTwoWayKind(c, older.slots[a], older.slots[b]));
    }
  }
  // An old segment the new map links both ways now.
  function oldTwoWayKind(c, a, b) {
    const na = c.newOfOld(a), nb = c.newOfOld(b);
    return c.twoWay.has(pairKey(na, nb)) || c.twoWay.has(pairKey(nb, na)) ? 'twoWay' : 'unchanged';
  }
  // A small mark at each moved node's other place, with a thin segment to it.
  function addGhosts(k, moves, place, slotKey, version) {
    for (const m of moves) {
      const i = k.keys[slotKey(m)];
      if (i < 0) continue;
      const p = place(m).map((v) => (v === null ? NaN : v));
      k.segment(k.node(p[0], p[1], p[2], version === 'NEW' ? m.slot : m.old_slot, 'ghost', version), i, 0, 'moved');
    }
  }

  // The frame of `shown` ('old', 'new' or 'both').
  function compose(shown, older, newer, changes, colours) {
    const c = indexChanges(changes, older), k = Composer();
    const oldOfNew = new Int32Array(OLD).fill(-1);
    for (let i = 0; i < older.count; i++) { const n = c.newOfOld(older.slots[i]); if (n >= 0) oldOfNew[n] = older.slots[i]; }
    if (shown === 'old') {
      addOlder(k, c, older, newer, false);
      addGhosts(k, changes.nodes_moved, (m) => m.to, (m) => OLD + m.old_slot, 'NEW');
    } else {
      addNewer(k, c, older, newer, oldOfNew);
      if (shown === 'both') addOlder(k, c, older, newer, true);
      addGhosts(k, changes.nodes_moved, (m) => m.from, (m) => m.slot, 'OLD');
    }
    return k.finish(colours);
  }

  return Object.freeze({ compose, OLD, segmentStyle, nodeStyle });
})();

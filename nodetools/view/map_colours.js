// nodetools view: the colours links and nodes are drawn in: by depth from
// the chosen node, or by height, faint outside the height window; the
// segments and nodes sorted into runs of one colour for the panes.
// Uses: a MapState (map_state.js) and the page data's colours.
function MapColours(map, colours) {
  const ramp = colours.depth;
  let segOrder = new Int32Array(0), nodeOrder = new Int32Array(0), segRuns = [], nodeRuns = [];
  const rampIndex = (value, top) => (top > 0 ? Math.max(0, Math.min(ramp.length - 1, Math.round((value * (ramp.length - 1)) / top))) : 0);
  function heightKey(i) {
    const state = map.state, bounds = map.bounds;
    const low = Math.max(state.heightLow, bounds.z[0]), high = Math.min(state.heightHigh, bounds.z[1]);
    return 3 + rampIndex(map.doc.model.wz[i] - low, high - low);
  }
  // Palette of both kinds of run: 0 faint, 1 plain, 2 unreachable, 3.. the ramp.
  function nodeKey(i) {
    const state = map.state;
    if (!map.inWindow(i)) return 0;
    if (state.colourBy === 'height') return heightKey(i);
    if (state.start < 0) return 1;
    return state.depth[i] < 0 ? 2 : 3 + rampIndex(state.depth[i], state.deepest);
  }
  // A segment takes the depth of the end the walk leaves it from.
  function segmentKey(s) {
    const m = map.doc.model, state = map.state, a = m.segA[s], b = m.segB[s];
    if (!map.inWindow(a) || !map.inWindow(b)) return 0;
    if (state.colourBy === 'height') return 1;
    if (state.start < 0) return 1;
    const da = state.depth[state.towards ? b : a], db = state.depth[state.towards ? a : b];
    let depth = da;
    if (m.segBoth[s] && db >= 0 && (depth < 0 || db < depth)) depth = db;
    return depth < 0 ? 2 : 3 + rampIndex(depth, state.deepest);
  }
  function sortByColour(order, items, keyOf, palette) {
    const begin = new Int32Array(palette.length + 1), keys = new Int32Array(items);
    for (let k = 0; k < items; k++) { keys[k] = keyOf(k); begin[keys[k] + 1]++; }
    for (let b = 0; b < palette.length; b++) begin[b + 1] += begin[b];
    const runs = palette.map((colour, b) => ({ colour, begin: begin[b], end: begin[b + 1] }));
    for (let k = 0; k < items; k++) order[begin[keys[k]]++] = k;
    return runs.filter((run) => run.end > run.begin);
  }
  function recolour() {
    const m = map.doc.model;
    if (segOrder.length !== m.segments) segOrder = new Int32Array(m.segments);
    if (nodeOrder.length !== m.count) nodeOrder = new Int32Array(m.count);
    segRuns = sortByColour(segOrder, m.segments, segmentKey, [colours.faint, colours.link, colours.link].concat(ramp));
    nodeRuns = sortByColour(nodeOrder, m.count, nodeKey, [colours.faint, colours.node, colours.unreachable].concat(ramp));
  }

  return {
    recolour,
    get segRuns() { return segRuns; }, get segOrder() { return segOrder; },
    get nodeRuns() { return nodeRuns; }, get nodeOrder() { return nodeOrder; },
  };
}

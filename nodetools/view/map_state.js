// nodetools view: the map as the page holds it: the model (from the core's
// graph, or from the page data while the core loads), its bounds, the
// findings of the last check with their marks, and what is chosen on it (the node depths are
// counted from, the route's end, the nodes highlighted, the height window).
// Uses: MapModel (map_model.js); the core (core_client.js) for depths and routes.
function MapState(data) {
  const doc = { model: null, findings: [], marks: null, checked: false };  // marks: core.marks() of the findings
  const state = {
    start: -1,               // slot chosen: depths from it (or towards it), -1 for none
    towards: false,          // "reaches here": depths of the links to the chosen node
    routeTo: -1,             // slot of the route's end, -1 for none
    route: null,             // {slots, length, links} or null
    depth: null, deepest: 0,
    colourBy: 'depth',
    highlighted: [],         // slots
    selectedFinding: -1,
    heightLow: -Infinity, heightHigh: Infinity,
    editing: false, tool: 'link',
  };
  let bounds = null;

  function modelBounds(model) {
    const b = { x: [Infinity, -Infinity], y: [Infinity, -Infinity], z: [Infinity, -Infinity] };
    for (let i = 0; i < model.count; i++) {
      if (!model.placed[i]) continue;
      b.x[0] = Math.min(b.x[0], model.wx[i]); b.x[1] = Math.max(b.x[1], model.wx[i]);
      b.y[0] = Math.min(b.y[0], model.wy[i]); b.y[1] = Math.max(b.y[1], model.wy[i]);
      b.z[0] = Math.min(b.z[0], model.wz[i]); b.z[1] = Math.max(b.z[1], model.wz[i]);
    }
    for (const axis of ['x', 'y', 'z']) if (b[axis][0] > b[axis][1]) b[axis] = [-1, 1];
    return b;
  }

  const indexOf = (slot) => (slot >= 0 && slot < 4096 ? doc.model.indexOfSlot[slot] : -1);
  const inWindow = (i) => doc.model.wz[i] >= state.heightLow && doc.model.wz[i] <= state.heightHigh;

  // Depths and the route follow the chosen slots through edits; a slot that
  // no longer holds a node drops out. The core works them out (none before it is loaded).
  function refreshSelection(core) {
    if (state.start >= 0 && indexOf(state.start) < 0) { state.start = -1; state.routeTo = -1; }
    if (state.routeTo >= 0 && indexOf(state.routeTo) < 0) state.routeTo = -1;
    const found = core && state.start >= 0 ? core.depths(state.start, state.towards) : { depth: new Int32Array(doc.model.count).fill(-1), deepest: 0 };
    state.depth = found.depth; state.deepest = found.deepest;
    state.route = core && state.start >= 0 && state.routeTo >= 0 ? core.route(state.start, state.routeTo) : null;
    state.highlighted = state.highlighted.filter((slot) => indexOf(slot) >= 0);
  }

  // The model from the core's graph (the page data's before it is loaded).
  function rebuild(core) {
    doc.model = core ? MapModel.build(core.graph()) : MapModel.fromPageData(data.nodes);
    bounds = modelBounds(doc.model);
    refreshSelection(core);
  }

  return { doc, state, get bounds() { return bounds; }, indexOf, inWindow, rebuild, refreshSelection };
}

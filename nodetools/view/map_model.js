// nodetools view: the map as the page draws it, from the graph the core
// gives (before it is loaded, from the page data): nodes by index (slots increasing), their stored float positions,
// the links out and in, and one segment per linked pair. Uses: the core's graph tables (core_client.js), through the viewer.
const MapModel = (function () {
  // From {slots, x, y, z, outBegin, out}: the links out as slots. The
  // edges of node i are list[start[i]..start[i+1]), out and in, in typed
  // arrays (the links in by counting: in the order of their sources).
  function build(graph) {
    const count = graph.slots.length, slots = Int32Array.from(graph.slots), indexOfSlot = new Int32Array(4096).fill(-1);
    for (let i = 0; i < count; i++) indexOfSlot[slots[i]] = i;
    const wx = Float64Array.from(graph.x), wy = Float64Array.from(graph.y), wz = Float64Array.from(graph.z);
    const placed = new Uint8Array(count);
    for (let i = 0; i < count; i++) placed[i] = Number.isFinite(wx[i]) && Number.isFinite(wy[i]) && Number.isFinite(wz[i]) ? 1 : 0;
    const begin = graph.outBegin[0], edges = graph.outBegin[count] - begin;
    const out = { start: new Int32Array(count + 1), list: new Int32Array(edges) };
    for (let i = 0; i <= count; i++) out.start[i] = graph.outBegin[i] - begin;
    for (let k = 0; k < edges; k++) out.list[k] = indexOfSlot[graph.out[begin + k]];
    // into.edge: the place in out.list of each link in.
    const into = { start: new Int32Array(count + 1), list: new Int32Array(edges), edge: new Int32Array(edges) };
    for (let k = 0; k < edges; k++) if (out.list[k] >= 0) into.start[out.list[k] + 1]++;
    for (let i = 0; i < count; i++) into.start[i + 1] += into.start[i];
    const filled = into.start.slice(0, count);
    for (let i = 0; i < count; i++) {
      for (let k = out.start[i]; k < out.start[i + 1]; k++) {
        const j = out.list[k];
        if (j < 0) continue;
        into.list[filled[j]] = i;
        into.edge[filled[j]++] = k;
      }
    }
    const model = { count, slots, indexOfSlot, wx, wy, wz, placed, out, into };
    model.hasEdge = (i, j) => {
      for (let k = out.start[i]; k < out.start[i + 1]; k++) if (out.list[k] === j) return true;
      return false;
    };
    buildSegments(model);
    return model;
  }

  // From the page data's nodes ({slot, x, y, z, out}: positions as the
  // shortest decimals of the stored floats, null where not finite), which
  // the page draws while its core loads.
  function fromPageData(nodes) {
    const float = (list) => Float32Array.from(list, (v) => (v === null ? NaN : v));
    const outBegin = new Int32Array(nodes.slot.length + 1);
    nodes.out.forEach((list, i) => { outBegin[i + 1] = outBegin[i] + list.length; });
    return build({ slots: nodes.slot, x: float(nodes.x), y: float(nodes.y), z: float(nodes.z), outBegin, out: Int32Array.from(nodes.out.flat()) });
  }

  // One segment per linked pair (`both` when it links both ways), and for
  // each edge whether the link back exists.
  function buildSegments(model) {
    const { start, list } = model.out, into = model.into, back = new Uint8Array(list.length);
    // A link b -> a has its link back when a's links out, marked, include b.
    const marked = new Int32Array(model.count).fill(-1);
    for (let a = 0; a < model.count; a++) {
      for (let k = start[a]; k < start[a + 1]; k++) if (list[k] >= 0) marked[list[k]] = a;
      for (let p = into.start[a]; p < into.start[a + 1]; p++) back[into.edge[p]] = marked[into.list[p]] === a ? 1 : 0;
    }
    let segments = 0;
    for (let i = 0; i < model.count; i++) {
      for (let k = start[i]; k < start[i + 1]; k++) if (!back[k] || i < list[k]) segments++;
    }
    const segA = new Int32Array(segments), segB = new Int32Array(segments), segBoth = new Uint8Array(segments);
    let s = 0;
    for (let i = 0; i < model.count; i++) {
      for (let k = start[i]; k < start[i + 1]; k++) {
        if (back[k] && i > list[k]) continue;
        segA[s] = i; segB[s] = list[k]; segBoth[s++] = back[k];
      }
    }
    Object.assign(model, { back, segA, segB, segBoth, segments });
  }

  return Object.freeze({ build, fromPageData });
})();

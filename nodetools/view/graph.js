// nodetools view: the graph the page shows, built from the node file's bytes
// as the C++ model builds it (every used slot a node, links to distinct other
// used slots), and what is computed on it: depths, routes, areas, and the
// findings that come from the links alone.
const Graph = (function () {
  const SLOTS = 4096;

  // Compressed adjacency: the edges of node i are list[start[i]..start[i+1]).
  function compress(lists, count) {
    const start = new Int32Array(count + 1);
    for (let i = 0; i < count; i++) start[i + 1] = start[i] + lists[i].length;
    const list = new Int32Array(start[count]);
    for (let i = 0; i < count; i++) list.set(lists[i], start[i]);
    return { start, list };
  }

  // The model of `bytes`: nodes by index (slots increasing), positions as
  // the stored floats, edges, the segments drawn (one per linked pair), the
  // raw entries and the count of link entries as check counts them.
  function build(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const slotList = [], indexOfSlot = new Int32Array(SLOTS).fill(-1);
    for (let s = 0; s < SLOTS; s++) {
      const o = 4 + s * 80;
      const x = view.getFloat32(o, true), y = view.getFloat32(o + 4, true), z = view.getFloat32(o + 8, true);
      if (x === 9999 && y === 9999 && z === 9999) continue;
      indexOfSlot[s] = slotList.length;
      slotList.push(s);
    }
    const count = slotList.length;
    const slots = Int32Array.from(slotList);
    const wx = new Float64Array(count), wy = new Float64Array(count), wz = new Float64Array(count);
    const placed = new Uint8Array(count);
    const entries = new Array(count);
    const outLists = new Array(count);
    let linkEntries = 0;
    for (let i = 0; i < count; i++) {
      const o = 4 + slots[i] * 80;
      wx[i] = view.getFloat32(o, true); wy[i] = view.getFloat32(o + 4, true); wz[i] = view.getFloat32(o + 8, true);
      placed[i] = Number.isFinite(wx[i]) && Number.isFinite(wy[i]) && Number.isFinite(wz[i]) ? 1 : 0;
      const list = [], targets = [];
      for (let k = 0; k < 16; k++) {
        const e = view.getInt32(o + 12 + 4 * k, true);
        if (e < 0) break;
        list.push(e);
        const j = e < SLOTS ? indexOfSlot[e] : -1;
        if (j >= 0 && j !== i && !targets.includes(j)) targets.push(j);
      }
      linkEntries += list.length;
      entries[i] = list;
      outLists[i] = targets;
    }
    const inLists = outLists.map(() => []);
    outLists.forEach((targets, i) => targets.forEach((j) => inLists[j].push(i)));
    const out = compress(outLists, count), into = compress(inLists, count);
    const model = { count, slots, indexOfSlot, wx, wy, wz, placed, entries, out, into, linkEntries };
    model.hasEdge = (i, j) => {
      for (let k = out.start[i]; k < out.start[i + 1]; k++) if (out.list[k] === j) return true;
      return false;
    };
    buildSegments(model);
    return model;
  }

  // One segment per linked pair (`both` when it links both ways), and for
  // each edge whether the link back exists.
  function buildSegments(model) {
    const { start, list } = model.out, back = new Uint8Array(list.length);
    let segments = 0;
    for (let i = 0; i < model.count; i++) {
      for (let k = start[i]; k < start[i + 1]; k++) {
        back[k] = model.hasEdge(list[k], i) ? 1 : 0;
        if (!back[k] || i < list[k]) segments++;
      }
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

  // Breadth-first depth in links from `start` along the links, or with
  // `towards` against them (how many links each node is from reaching it).
  function depths(model, start, towards) {
    const depth = new Int32Array(model.count).fill(-1), queue = new Int32Array(model.count);
    const edges = towards ? model.into : model.out;
    let deepest = 0;
    if (start < 0) return { depth, deepest };
    let head = 0, tail = 0;
    depth[start] = 0;
    queue[tail++] = start;
    while (head < tail) {
      const i = queue[head++], next = depth[i] + 1;
      for (let k = edges.start[i]; k < edges.start[i + 1]; k++) {
        const j = edges.list[k];
        if (depth[j] < 0) { depth[j] = next; queue[tail++] = j; deepest = next; }
      }
    }
    return { depth, deepest };
  }

  // 3-D length between nodes i and j in double from the stored floats.
  function linkLength(model, i, j) {
    const dx = model.wx[i] - model.wx[j], dy = model.wy[i] - model.wy[j], dz = model.wz[i] - model.wz[j];
    return Math.sqrt(dx * dx + dy * dy + dz * dz);
  }

  // A binary heap of routes found so far, [length, links, node], the
  // shortest on top, then the one of fewer links, then the lower slot.
  function RouteQueue() {
    const heap = [];
    const before = (p, q) => p[0] < q[0] || (p[0] === q[0] && (p[1] < q[1] || (p[1] === q[1] && p[2] < q[2])));
    return {
      get size() { return heap.length; },
      push(item) {
        heap.push(item);
        for (let c = heap.length - 1; c > 0;) {
          const p = (c - 1) >> 1;
          if (!before(heap[c], heap[p])) break;
          [heap[p], heap[c]] = [heap[c], heap[p]]; c = p;
        }
      },
      pop() {
        const top = heap[0], last = heap.pop();
        if (heap.length === 0) return top;
        heap[0] = last;
        for (let p = 0; ;) {
          const l = 2 * p + 1, r = l + 1;
          let m = p;
          if (l < heap.length && before(heap[l], heap[m])) m = l;
          if (r < heap.length && before(heap[r], heap[m])) m = r;
          if (m === p) return top;
          [heap[p], heap[m]] = [heap[m], heap[p]]; p = m;
        }
      },
    };
  }

  // The shortest way from `from` to `to` along links by 3-D length
  // (Dijkstra; of equal lengths the one of fewer links), through nodes with
  // finite positions only, as `nodetools route` finds it: {nodes, length}
  // or null when there is none.
  function route(model, from, to) {
    if (from === to) return { nodes: [from], length: 0 };
    const n = model.count, length = new Float64Array(n).fill(Infinity), links = new Int32Array(n).fill(-1);
    const previous = new Int32Array(n).fill(-1), done = new Uint8Array(n), queue = RouteQueue();
    if (!model.placed[from]) return null;
    length[from] = 0; links[from] = 0;
    queue.push([0, 0, from]);
    while (queue.size > 0) {
      const [d, l, i] = queue.pop();
      if (done[i]) continue;
      done[i] = 1;
      if (i === to) break;
      for (let k = model.out.start[i]; k < model.out.start[i + 1]; k++) {
        const j = model.out.list[k];
        if (done[j] || !model.placed[j]) continue;
        const offer = d + linkLength(model, i, j);
        if (links[j] >= 0 && !(offer < length[j] || (offer === length[j] && l + 1 < links[j]))) continue;
        length[j] = offer; links[j] = l + 1; previous[j] = i;
        queue.push([offer, l + 1, j]);
      }
    }
    if (!done[to]) return null;
    const nodes = [];
    for (let i = to; i >= 0; i = previous[i]) nodes.push(i);
    return { nodes: nodes.reverse(), length: length[to] };
  }

  // Strongly connected components (Tarjan, without recursion): component of
  // each node, numbered in the order they complete.
  function strongComponents(model) {
    const n = model.count, index = new Int32Array(n).fill(-1), low = new Int32Array(n);
    const component = new Int32Array(n).fill(-1), onStack = new Uint8Array(n);
    const stack = [], frames = [];
    let counter = 0, components = 0;
    for (let root = 0; root < n; root++) {
      if (index[root] >= 0) continue;
      frames.push([root, model.out.start[root]]);
      index[root] = low[root] = counter++; stack.push(root); onStack[root] = 1;
      while (frames.length > 0) {
        const frame = frames[frames.length - 1], i = frame[0];
        if (frame[1] < model.out.start[i + 1]) {
          const j = model.out.list[frame[1]++];
          if (index[j] < 0) {
            index[j] = low[j] = counter++; stack.push(j); onStack[j] = 1;
            frames.push([j, model.out.start[j]]);
          } else if (onStack[j]) low[i] = Math.min(low[i], index[j]);
          continue;
        }
        frames.pop();
        if (frames.length > 0) { const parent = frames[frames.length - 1][0]; low[parent] = Math.min(low[parent], low[i]); }
        if (low[i] === index[i]) {
          for (let j = -1; j !== i;) { j = stack.pop(); onStack[j] = 0; component[j] = components; }
          components++;
        }
      }
    }
    return { component, components };
  }

  // The areas: the main area (the largest strongly connected component,
  // ties to the lowest slot) and the weakly connected pieces of what is left
  // apart from lone nodes, each with what a bot meets there.
  function areas(model) {
    const { component, components } = strongComponents(model);
    const size = new Int32Array(components), lowest = new Int32Array(components).fill(SLOTS);
    for (let i = 0; i < model.count; i++) { size[component[i]]++; lowest[component[i]] = Math.min(lowest[component[i]], model.slots[i]); }
    let main = -1;
    for (let c = 0; c < components; c++) {
      if (main < 0 || size[c] > size[main] || (size[c] === size[main] && lowest[c] < lowest[main])) main = c;
    }
    const inMain = (i) => component[i] === main;
    const fromMain = reachableFrom(model, inMain, model.out), toMain = reachableFrom(model, inMain, model.into);
    const lone = (i) => model.out.start[i] === model.out.start[i + 1] && model.into.start[i] === model.into.start[i + 1];
    const piece = new Int32Array(model.count).fill(-1), pieces = [];
    for (let i = 0; i < model.count; i++) {
      if (inMain(i) || lone(i) || piece[i] >= 0) continue;
      const members = [i];
      piece[i] = pieces.length;
      for (let k = 0; k < members.length; k++) {
        const m = members[k];
        for (const edges of [model.out, model.into]) {
          for (let e = edges.start[m]; e < edges.start[m + 1]; e++) {
            const j = edges.list[e];
            if (!inMain(j) && piece[j] < 0) { piece[j] = pieces.length; members.push(j); }
          }
        }
      }
      members.sort((p, q) => p - q);
      pieces.push({ members });
    }
    return { inMain: Uint8Array.from({ length: model.count }, (_, i) => (inMain(i) ? 1 : 0)), pieces, fromMain, toMain };
  }

  function reachableFrom(model, seed, edges) {
    const seen = new Uint8Array(model.count), queue = [];
    for (let i = 0; i < model.count; i++) if (seed(i)) { seen[i] = 1; queue.push(i); }
    for (let k = 0; k < queue.length; k++) {
      const i = queue[k];
      for (let e = edges.start[i]; e < edges.start[i + 1]; e++) {
        const j = edges.list[e];
        if (!seen[j]) { seen[j] = 1; queue.push(j); }
      }
    }
    return seen;
  }

  return Object.freeze({ build, depths, route, linkLength, areas, strongComponents });
})();
if (typeof module !== 'undefined') module.exports = Graph;

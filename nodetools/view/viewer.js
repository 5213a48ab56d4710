// nodetools view: draws the node graph of the embedded file in a top view and
// a side view, lets one pan, zoom, inspect nodes, colour depths and heights,
// follow routes, visit the findings, and edit the map (saved as the file
// `nodetools edit --ops` writes). Plain JavaScript, no network, works from file://.
// Uses: PageCore (core.js: edits, findings, depths, routes), MapModel
// (map_model.js), Kinds and FindingsPanel (findings_panel.js), MapPanes
// (panes.js), EditController (edit_controller.js), TestHook (test_hook.js).
(function () {
  const data = JSON.parse(document.getElementById('map-data').textContent);
  const $ = (id) => document.getElementById(id);
  document.title = data.title + ' · nodetools view';
  $('title').textContent = data.path;
  // The map is drawn from the page's data first, then the core is loaded.
  start(() => PageCore.load(data));

  function start(loadCore) {
    let core = null;  // once loaded
    const colours = data.colours, ramp = colours.depth;

    // ---- the map as edited: the model and the findings of the core's last check
    const doc = { model: null, findings: [], checked: false };
    const severityRank = { error: 0, warning: 1, note: 2 };
    const kinds = Kinds([]);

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

    function rebuild() {
      doc.model = core ? MapModel.build(core.graph()) : MapModel.fromPageData(data.nodes);
      bounds = modelBounds(doc.model);
      refreshSelection();
      // Node indices change when nodes come and go: the marks wait for the findings.
      if (worstOn.length !== doc.model.count) { worstOn = new Uint8Array(doc.model.count).fill(3); tints = []; markedLinks = []; suggestedLinks = []; }
    }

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
    function refreshSelection() {
      if (state.start >= 0 && indexOf(state.start) < 0) { state.start = -1; state.routeTo = -1; }
      if (state.routeTo >= 0 && indexOf(state.routeTo) < 0) state.routeTo = -1;
      const found = core && state.start >= 0 ? core.depths(state.start, state.towards) : { depth: new Int32Array(doc.model.count).fill(-1), deepest: 0 };
      state.depth = found.depth; state.deepest = found.deepest;
      state.route = core && state.start >= 0 && state.routeTo >= 0 ? core.route(state.start, state.routeTo) : null;
      state.highlighted = state.highlighted.filter((slot) => indexOf(slot) >= 0);
    }

    // ---- colours: segments and nodes sorted into runs by the colour they are drawn in
    let segOrder = new Int32Array(0), nodeOrder = new Int32Array(0), segRuns = [], nodeRuns = [];
    const rampIndex = (value, top) => (top > 0 ? Math.max(0, Math.min(ramp.length - 1, Math.round((value * (ramp.length - 1)) / top))) : 0);
    function heightKey(i) {
      const low = Math.max(state.heightLow, bounds.z[0]), high = Math.min(state.heightHigh, bounds.z[1]);
      return 3 + rampIndex(doc.model.wz[i] - low, high - low);
    }
    // Palette of both kinds of run: 0 faint, 1 plain, 2 unreachable, 3.. the ramp.
    function nodeKey(i) {
      if (!inWindow(i)) return 0;
      if (state.colourBy === 'height') return heightKey(i);
      if (state.start < 0) return 1;
      return state.depth[i] < 0 ? 2 : 3 + rampIndex(state.depth[i], state.deepest);
    }
    // A segment takes the depth of the end the walk leaves it from.
    function segmentKey(s) {
      const m = doc.model, a = m.segA[s], b = m.segB[s];
      if (!inWindow(a) || !inWindow(b)) return 0;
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
      const m = doc.model;
      if (segOrder.length !== m.segments) segOrder = new Int32Array(m.segments);
      if (nodeOrder.length !== m.count) nodeOrder = new Int32Array(m.count);
      segRuns = sortByColour(segOrder, m.segments, segmentKey, [colours.faint, colours.link, colours.link].concat(ramp));
      nodeRuns = sortByColour(nodeOrder, m.count, nodeKey, [colours.faint, colours.node, colours.unreachable].concat(ramp));
      showLegend();
      requestDraw();
    }

    // ---- marks of the findings shown, as the registry says: a ring of its
    // severity at the node it is reported at (every node of a note), a tint
    // under an area in its kind's colour, a wide line under a link; and the
    // links findings suggest, dashed
    let worstOn = new Uint8Array(0), tints = [], markedLinks = [], suggestedLinks = [];
    const markColours = [colours.error, colours.warning, colours.note];
    const tintOf = (kind) => (colours.areas && colours.areas[kind]) || colours.area;
    function remark() {
      worstOn = new Uint8Array(doc.model.count).fill(3);
      const tinted = new Map(), markOf = new Map(), tintCounts = new Map();
      markedLinks = [];
      suggestedLinks = [];
      const suggestions = new Set();  // each link once, however many findings it mends
      const drawnPairs = new Set();
      for (const finding of doc.findings) {
        if (!markOf.has(finding.kind)) markOf.set(finding.kind, kinds.mark(finding.kind));
        const mark = markOf.get(finding.kind);
        if (!panel.shown(finding)) continue;
        for (const [from, to] of finding.suggested) {
          const a = indexOf(from), b = indexOf(to), pair = Math.min(a, b) * 4096 + Math.max(a, b);
          // Both ways along one line are drawn once, so that the dashes stay apart.
          if (a >= 0 && b >= 0 && !drawnPairs.has(pair)) { drawnPairs.add(pair); suggestedLinks.push([a, b]); }
          suggestions.add(from * 4096 + to);
        }
        if (mark === 'none' || mark === 'cell' || finding.slots.length === 0) continue;
        const rank = severityRank[finding.severity], slots = finding.slots;
        if (mark === 'area') {
          if (!tinted.has(finding.kind)) tinted.set(finding.kind, []);
          const nodes = tinted.get(finding.kind);
          for (const slot of slots) if (indexOf(slot) >= 0) nodes.push(indexOf(slot));
          tintCounts.set(finding.kind, (tintCounts.get(finding.kind) || 0) + 1);
        } else if (mark === 'link' && slots.length === 2 && indexOf(slots[0]) >= 0 && indexOf(slots[1]) >= 0) {
          markedLinks.push([indexOf(slots[0]), indexOf(slots[1]), rank]);
        } else {
          // A note rings every node it names, a warning or an error the first.
          for (let k = 0; k < (rank === 2 ? slots.length : 1); k++) {
            const i = indexOf(slots[k]);
            if (i >= 0 && rank < worstOn[i]) worstOn[i] = rank;
          }
        }
      }
      tints = [...tinted].map(([kind, nodes]) => ({ kind, colour: tintOf(kind), nodes: Int32Array.from(nodes) }));
      showMarkLegend(tintCounts, suggestions.size);
      requestDraw();
    }
    // One row per area kind tinted and one for the suggested links.
    function showMarkLegend(tintCounts, suggestions) {
      const legend = $('mark-legend');
      legend.textContent = '';
      const row = (swatchClass, colour, text) => {
        const line = document.createElement('div');
        line.className = 'mark-row';
        const swatch = document.createElement('span');
        swatch.className = swatchClass;
        if (swatchClass === 'swatch') swatch.style.background = colour; else swatch.style.borderTopColor = colour;
        line.append(swatch, text);
        legend.append(line);
      };
      for (const [kind, count] of [...tintCounts].sort()) row('swatch', tintOf(kind), kind + ' (' + count + ')');
      if (suggestions > 0) row('dash', colours.suggested, (suggestions === 1 ? 'suggested link' : 'suggested links') + ' (' + suggestions + ')');
      legend.hidden = legend.childElementCount === 0;
    }
    // The findings on a node, for its tooltip.
    function findingsOn(slot) {
      return doc.findings.filter((f) => f.slots.includes(slot));
    }

    // ---- the panes, drawn from this scene
    const scene = {
      get model() { return doc.model; }, get bounds() { return bounds; }, state, colours, markColours,
      get segRuns() { return segRuns; }, get segOrder() { return segOrder; },
      get nodeRuns() { return nodeRuns; }, get nodeOrder() { return nodeOrder; },
      get worstOn() { return worstOn; }, get tints() { return tints; }, get markedLinks() { return markedLinks; },
      get suggestedLinks() { return suggestedLinks; }, get drag() { return drag; }, indexOf,
    };
    const {
      panes, top, side, visible, axes, axisBounds, toScreen, toWorld, nodeSize, requestDraw, requestPaneDraw, requestMove,
      requestPreview, resize, fitPane, fit, zoomAt, panBy, showNodes, nodeAt, frameRecord,
    } = MapPanes($('canvas'), $('side-canvas'), scene);

    // ---- tooltip and status
    const tooltip = $('tooltip');
    const floatText = MapModel.floatText;
    function slotList(indices, limit) {
      const shown = indices.slice(0, limit).map((i) => doc.model.slots[i]).join(', ');
      return indices.length > limit ? shown + ', … (' + indices.length + ')' : shown || '—';
    }
    function nodeText(i) {
      const m = doc.model;
      const outs = Array.from(m.out.list.subarray(m.out.start[i], m.out.start[i + 1]));
      const ins = Array.from(m.into.list.subarray(m.into.start[i], m.into.start[i + 1]));
      const named = [...new Set(findingsOn(m.slots[i]).map((f) => f.severity + ' ' + f.kind))];
      const position = m.placed[i] ? [m.wx[i], m.wy[i], m.wz[i]].map(floatText).join(', ') : 'not a finite position';
      const lines = ['slot ' + m.slots[i], 'position ' + position,
        'links out (' + outs.length + '): ' + slotList(outs, 16), 'links in (' + ins.length + '): ' + slotList(ins, 24)];
      if (state.start >= 0) {
        const d = state.depth[i];
        if (state.towards) lines.push(d >= 0 ? d + ' links to slot ' + state.start : 'cannot reach slot ' + state.start);
        else lines.push(d >= 0 ? 'depth ' + d : 'unreachable from ' + state.start);
      }
      if (named.length > 0) lines.push('findings: ' + named.join(', '));
      return lines.join('\n');
    }
    function showTooltip(pane, i, px, py) {
      if (i < 0) { tooltip.hidden = true; return; }
      tooltip.textContent = nodeText(i);
      tooltip.hidden = false;
      const rect = pane.canvas.getBoundingClientRect(), box = $('map').getBoundingClientRect();
      const x = px + rect.left - box.left, y = py + rect.top - box.top;
      const left = x + 14 + tooltip.offsetWidth > box.width ? x - 14 - tooltip.offsetWidth : x + 14;
      const topEdge = y + 14 + tooltip.offsetHeight > box.height ? y - 14 - tooltip.offsetHeight : y + 14;
      tooltip.style.left = Math.max(0, left) + 'px';
      tooltip.style.top = Math.max(0, topEdge) + 'px';
    }
    function setStatus(text) { $('status').textContent = text; }
    const units = (length) => length.toFixed(1) + ' units';

    // ---- choosing nodes: depths from (or towards) one, a route to a second
    function choose(slot) {
      state.start = slot;
      state.routeTo = -1;
      refreshSelection();
      recolour();
      describeChoice();
    }
    function chooseRouteEnd(slot) {
      state.routeTo = slot;
      refreshSelection();
      recolour();
      describeChoice();
    }
    function describeChoice() {
      if (state.start < 0) { setStatus(''); return; }
      if (state.routeTo >= 0) {
        setStatus(state.route
          ? 'route ' + state.start + ' → ' + state.routeTo + ': ' + state.route.links + (state.route.links === 1 ? ' link, ' : ' links, ') + units(state.route.length)
          : 'no route from slot ' + state.start + ' to slot ' + state.routeTo);
        return;
      }
      setStatus(state.towards ? 'nodes that reach slot ' + state.start + ' (farthest ' + state.deepest + ' links)'
        : 'depths from slot ' + state.start + ' (deepest ' + state.deepest + ')');
    }

    function showLegend() {
      const legend = $('legend'), height = state.colourBy === 'height';
      legend.hidden = !height && state.start < 0;
      if (legend.hidden) return;
      const stops = [];
      for (let k = 0; k <= 16; k++) stops.push(ramp[Math.round((k * (ramp.length - 1)) / 16)]);
      $('legend-ramp').style.background = 'linear-gradient(to right, ' + stops.join(', ') + ')';
      $('legend-unreachable-swatch').style.background = colours.unreachable;
      const row = $('legend-unreachable').parentElement;
      row.hidden = height;
      if (height) {
        const low = Math.max(state.heightLow, bounds.z[0]), high = Math.min(state.heightHigh, bounds.z[1]);
        $('legend-title').textContent = 'height';
        $('legend-low').textContent = floatText(low);
        $('legend-deepest').textContent = floatText(high);
      } else {
        let unreachable = 0;
        for (let i = 0; i < doc.model.count; i++) if (state.depth[i] < 0) unreachable++;
        $('legend-title').textContent = (state.towards ? 'links to slot ' : 'depth from slot ') + state.start;
        $('legend-low').textContent = '0';
        $('legend-deepest').textContent = String(state.deepest);
        $('legend-unreachable').textContent = unreachable + (state.towards ? ' cannot reach it' : ' unreachable');
      }
      const route = $('legend-route');
      route.hidden = !state.route;
      if (state.route) route.textContent = 'route to ' + state.routeTo + ': ' + state.route.links + ' links, ' + units(state.route.length);
    }

    // ---- pointer and keys, on both panes
    let drag = null;  // {pane, mode: 'pan' | 'edit', slot, x, y, moved}
    const pointer = { pane: null, x: 0, y: 0, pending: false };
    const DRAG_TOOLS = new Set(['link', 'link-both', 'unlink', 'unlink-both', 'move', 'merge']);
    function localPoint(pane, event) {
      const rect = pane.canvas.getBoundingClientRect();
      return { x: event.clientX - rect.left, y: event.clientY - rect.top };
    }
    for (const pane of panes) {
      const canvas = pane.canvas;
      canvas.addEventListener('pointerdown', (event) => {
        if (event.button !== 0) return;
        const p = localPoint(pane, event), i = nodeAt(pane, p.x, p.y);
        const editDrag = state.editing && i >= 0 && DRAG_TOOLS.has(state.tool);
        drag = { pane, mode: editDrag ? 'edit' : 'pan', slot: i >= 0 ? doc.model.slots[i] : -1, x: p.x, y: p.y, moved: false,
          startX: p.x, startY: p.y };
        canvas.setPointerCapture(event.pointerId);
      });
      canvas.addEventListener('pointermove', (event) => {
        const p = localPoint(pane, event);
        if (drag && drag.pane === pane) {
          const dx = p.x - drag.x, dy = p.y - drag.y;
          if (drag.moved || Math.abs(p.x - drag.startX) + Math.abs(p.y - drag.startY) > 3) {
            if (!drag.moved) { drag.moved = true; canvas.classList.add('dragging'); showTooltip(pane, -1); }
            drag.x = p.x; drag.y = p.y;
            if (drag.mode === 'pan') panBy(pane, dx, dy); else requestPreview(pane);
          }
          return;
        }
        Object.assign(pointer, { pane, x: p.x, y: p.y });
        if (!pointer.pending) {
          pointer.pending = true;
          requestAnimationFrame(() => {
            pointer.pending = false;
            showTooltip(pointer.pane, nodeAt(pointer.pane, pointer.x, pointer.y), pointer.x, pointer.y);
          });
        }
      });
      canvas.addEventListener('pointerup', (event) => {
        if (!drag || drag.pane !== pane) return;
        const done = drag;
        drag = null;
        canvas.classList.remove('dragging');
        const p = localPoint(pane, event), i = nodeAt(pane, p.x, p.y);
        if (done.mode === 'edit' && done.moved) { finishEditDrag(pane, done, p, i); return; }
        if (done.moved) { requestPaneDraw(pane); return; }
        clicked(pane, p, i, event.shiftKey);
      });
      // The browser took the pointer (its own drag, a touch gesture): the drag ends there, without an edit.
      const dropDrag = () => {
        if (!drag || drag.pane !== pane) return;
        drag = null;
        canvas.classList.remove('dragging');
        requestPaneDraw(pane);
      };
      canvas.addEventListener('pointercancel', dropDrag);
      canvas.addEventListener('lostpointercapture', dropDrag);
      canvas.addEventListener('pointerleave', () => { if (!drag) showTooltip(pane, -1); });
      canvas.addEventListener('wheel', (event) => {
        event.preventDefault();
        const p = localPoint(pane, event);
        zoomAt(pane, Math.exp(-event.deltaY * 0.0015), p.x, p.y);
      }, { passive: false });
    }

    function clicked(pane, p, i, shift) {
      const slot = i >= 0 ? doc.model.slots[i] : -1;
      if (state.editing && state.tool === 'add' && i < 0) { edits.edit('add ' + newPosition(pane, p).join(' ')); return; }
      if (state.editing && state.tool === 'delete' && i >= 0) { edits.edit('delete ' + slot); return; }
      if (shift && i >= 0 && state.start >= 0 && slot !== state.start) chooseRouteEnd(slot);
      else {
        if (i < 0) highlight([], -1);
        choose(slot);
      }
      showTooltip(pane, i, p.x, p.y);
    }

    // A coordinate typed by hand would be short: positions placed with the
    // mouse are rounded to hundredths.
    const rounded = (value) => String(Math.round(value * 100) / 100);
    // The position under the pointer; the coordinate the pane does not show
    // comes from `keep` (a node's own), else from the nearest node on screen.
    function newPosition(pane, p, keep) {
      const [u, v] = toWorld(pane, p.x, p.y).map(rounded);
      const m = doc.model;
      let other = keep;
      if (other === undefined) {
        const [U, V] = axes(pane);
        let best = -1, bestDistance = Infinity;
        for (let i = 0; i < m.count; i++) {
          if (!m.placed[i]) continue;
          const d = (U[i] - Number(u)) ** 2 + (V[i] - Number(v)) ** 2;
          if (d < bestDistance) { best = i; bestDistance = d; }
        }
        other = best < 0 ? 0 : pane.axis === 'xy' ? m.wz[best] : pane.axis === 'xz' ? m.wy[best] : m.wx[best];
      }
      const hidden = floatText(other);
      return pane.axis === 'xy' ? [u, v, hidden] : pane.axis === 'xz' ? [u, hidden, v] : [hidden, u, v];
    }

    function finishEditDrag(pane, done, p, i) {
      const from = done.slot, to = i >= 0 ? doc.model.slots[i] : -1;
      if (state.tool === 'move') {
        const j = indexOf(from), m = doc.model;
        const keep = pane.axis === 'xy' ? m.wz[j] : pane.axis === 'xz' ? m.wy[j] : m.wx[j];
        edits.edit('move ' + from + ' ' + newPosition(pane, p, keep).join(' '));
        return;
      }
      if (to < 0 || to === from) { requestPaneDraw(pane); return; }
      // Merge: the node dragged goes into the one it is dropped on.
      edits.edit(state.tool === 'merge' ? 'merge ' + to + ' ' + from : state.tool + ' ' + from + ' ' + to);
    }

    window.addEventListener('keydown', (event) => {
      if (event.target instanceof HTMLInputElement || event.target instanceof HTMLTextAreaElement ||
          event.target instanceof HTMLSelectElement) return;
      if ((event.ctrlKey || event.metaKey) && !event.altKey) {
        const key = event.key.toLowerCase();
        if (key === 'z' && !event.shiftKey) { event.preventDefault(); edits.undo(); } else if (key === 'y' || (key === 'z' && event.shiftKey)) { event.preventDefault(); edits.redo(); }
        return;
      }
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const pane = visible(top) ? top : side, step = 80, mid = () => [pane.view.width / 2, pane.view.height / 2];
      const actions = {
        '+': () => zoomAt(pane, 1.25, ...mid()), '=': () => zoomAt(pane, 1.25, ...mid()),
        '-': () => zoomAt(pane, 0.8, ...mid()), f: fit, F: fit, 0: fit,
        ArrowLeft: () => panBy(pane, step, 0), ArrowRight: () => panBy(pane, -step, 0),
        ArrowUp: () => panBy(pane, 0, step), ArrowDown: () => panBy(pane, 0, -step),
        Escape: () => { choose(-1); highlight([], -1); },
        e: () => edits.setEditing(!state.editing), E: () => edits.setEditing(!state.editing),
      };
      const action = actions[event.key];
      if (action) { event.preventDefault(); action(); }
    });
    window.addEventListener('resize', resize);
    $('fit').addEventListener('click', fit);
    $('zoom-in').addEventListener('click', () => panes.forEach((p) => zoomAt(p, 1.25, p.view.width / 2, p.view.height / 2)));
    $('zoom-out').addEventListener('click', () => panes.forEach((p) => zoomAt(p, 0.8, p.view.width / 2, p.view.height / 2)));

    // ---- layout, side axis, colouring, reaches here
    // A pane that comes into sight is fitted; one that stays keeps its view.
    function setLayout(layout) {
      const before = panes.map(visible);
      $('map').dataset.layout = layout;
      $('side-axis-label').hidden = layout === 'top';
      resize();
      panes.forEach((pane, k) => { if (!before[k] && visible(pane)) fitPane(pane); });
    }
    $('layout').addEventListener('change', (event) => setLayout(event.target.value));
    $('side-axis').addEventListener('change', (event) => {
      side.axis = event.target.value;
      const name = side.axis[0] + '-' + side.axis[1];
      $('side-canvas').setAttribute('aria-label', 'Side view (' + name + ') of the node graph');
      $('side-label').textContent = 'side ' + name;
      fitPane(side);
    });
    $('colour-by').addEventListener('change', (event) => { state.colourBy = event.target.value; recolour(); });
    $('towards').addEventListener('change', (event) => {
      state.towards = event.target.checked;
      refreshSelection();
      recolour();
      describeChoice();
    });

    // ---- highlight and slot box
    function highlight(slotsShown, finding) {
      state.highlighted = slotsShown;
      state.selectedFinding = finding;
      panel.select(finding);
      requestDraw();
    }
    $('jump').addEventListener('submit', (event) => {
      event.preventDefault();
      const text = $('slot').value.trim(), slot = Number(text);
      const i = Number.isInteger(slot) ? indexOf(slot) : -1;
      if (i < 0) { setStatus(text === '' ? '' : 'slot ' + text + ' holds no node'); return; }
      highlight([slot], -1);
      setStatus(showNodes([slot]) ? nodeText(i).split('\n').slice(0, 2).join(' · ') : 'slot ' + slot + ' has no finite position');
    });

    // ---- height window
    function setupHeights() {
      const low = $('height-low'), high = $('height-high');
      const apply = () => {
        const lo = Number(low.value), hi = Number(high.value);
        state.heightLow = low.value === '' || !Number.isFinite(lo) ? -Infinity : lo;
        state.heightHigh = high.value === '' || !Number.isFinite(hi) ? Infinity : hi;
        recolour();
      };
      // "all": no window at all, whatever heights later edits give.
      const reset = () => { state.heightLow = -Infinity; state.heightHigh = Infinity; showHeights(); recolour(); };
      low.addEventListener('input', apply);
      high.addEventListener('input', apply);
      $('height-all').addEventListener('click', reset);
      showHeights();
    }
    // The box is shown once the map has heights to choose among; an end not
    // set by hand shows the map's own, as edited.
    function showHeights() {
      $('heights').hidden = !(bounds.z[0] < bounds.z[1]);
      if (state.heightLow === -Infinity) $('height-low').value = floatText(bounds.z[0]);
      if (state.heightHigh === Infinity) $('height-high').value = floatText(bounds.z[1]);
    }

    // ---- findings panel
    const panel = FindingsPanel({
      container: $('findings'), severities: $('severities'), kinds, markColours, severityRank,
      findings: () => doc.findings,
      onSelect: selectFinding,
      onFilter: remark,
      onApply: (finding) => edits.applyFinding(finding),
    });
    function selectFinding(f) {
      const finding = doc.findings[f];
      const shown = Array.from(finding.slots).filter((slot) => indexOf(slot) >= 0);
      highlight(shown, f);
      const placed = showNodes(shown);
      setStatus(finding.severity + ' ' + finding.kind + ': ' + finding.message + (placed ? '' : ' (no position to show)'));
    }

    // ---- the findings of the core's last check, shown
    // Whether two findings' kinds and lists of slots are the same.
    const sameFinding = (f, g) => f.kind === g.kind && f.slots.length === g.slots.length && f.slots.every((s, k) => s === g.slots[k]);
    let shownDigest = null;
    function showFindings() {
      const chosen = doc.findings[state.selectedFinding];
      doc.findings = core.findings();
      doc.checked = true;
      // The finding chosen keeps its place in the new list (found by its kind
      // and slots), or is no longer chosen when the edit made it go.
      state.selectedFinding = chosen ? doc.findings.findIndex((f) => sameFinding(f, chosen)) : -1;
      // The list is built again only when the findings changed (a list kept
      // names them by their place, which is theirs in the new check too).
      const digest = core.digest();
      if (digest !== shownDigest) panel.rebuild();
      shownDigest = digest;
      panel.select(state.selectedFinding);
      remark();
      $('summary').textContent = summaryText();
    }

    // ---- edits: the controller applies them through the core; after each
    // the map, the selection and the findings follow at once
    const edits = EditController({
      core: () => core, state, setStatus, requestDraw,
      // Each part timed, for inspect(): the check, the model and colours, the findings shown.
      refresh() {
        const t0 = performance.now();
        core.check();
        const t1 = performance.now();
        rebuild();
        recolour();
        const t2 = performance.now();
        showFindings();
        showHeights();
        lastRefresh = { check: t1 - t0, model: t2 - t1, findings: performance.now() - t2 };
      },
      summaryText: () => summaryText(),
    });

    let lastRefresh = null;

    // ---- summary
    function plural(n, word) { return n + ' ' + word + (n === 1 ? '' : 's'); }
    function summaryText() {
      const s = doc.checked ? core.summary() : data.summary;
      return plural(s.nodes, 'node') + ', ' + plural(s.links, 'link') + ' · findings: ' + plural(s.errors, 'error') +
        ', ' + plural(s.warnings, 'warning') + ', ' + plural(s.notes, 'note');
    }

    rebuild();
    $('findings').textContent = 'checking…';
    setupHeights();
    edits.showEdits();
    edits.setEditing(false);
    $('side-label').textContent = 'side x-z';
    setLayout('top');
    fit();
    const from = data.from !== null && indexOf(data.from) >= 0 ? data.from : -1;
    choose(from);
    // Then, after the first frame, the core: the map from its graph, the
    // depths asked for, and its first check in a task of its own.
    const afterFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const checked = afterFrame().then(loadCore).then((loaded) => {
      core = loaded;
      kinds.set(core.kinds);
      rebuild();
      choose(state.start);
      return afterFrame();
    }).then(() => {
      core.check();
      showFindings();
    });
    checked.catch((error) => setStatus('the page\'s core did not start: ' + error));

    window.nodeView = TestHook({
      core: () => core, doc, state, panes, top, side, visible, axes, toScreen, frameRecord, indexOf, panel, edits, checked,
      tooltip, $, lastRefresh: () => lastRefresh,
    });
  }
})();

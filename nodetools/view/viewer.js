// nodetools view: draws the node graph embedded in the page on a canvas and
// lets one pan, zoom, inspect nodes, colour breadth-first depths and visit
// the findings. Plain JavaScript, no network, works from file://.
'use strict';
(function () {
  const data = JSON.parse(document.getElementById('map-data').textContent);
  const colours = data.colours;
  const $ = (id) => document.getElementById(id);

  // ---- graph: typed arrays indexed by node (the order of data.nodes.slot)
  const slots = Int32Array.from(data.nodes.slot);
  const count = slots.length;
  const wx = new Float64Array(count), wy = new Float64Array(count), wz = new Float64Array(count);
  const placed = new Uint8Array(count);  // a finite position: drawable
  const indexOfSlot = new Int32Array(4096).fill(-1);
  for (let i = 0; i < count; i++) {
    indexOfSlot[slots[i]] = i;
    const x = data.nodes.x[i], y = data.nodes.y[i], z = data.nodes.z[i];
    placed[i] = Number.isFinite(x) && Number.isFinite(y) && Number.isFinite(z) ? 1 : 0;
    wx[i] = placed[i] ? x : 0; wy[i] = placed[i] ? y : 0; wz[i] = placed[i] ? z : 0;
  }

  // Compressed adjacency: the edges of node i are list[start[i]..start[i+1]).
  function compress(lists) {
    const start = new Int32Array(count + 1);
    for (let i = 0; i < count; i++) start[i + 1] = start[i] + lists[i].length;
    const list = new Int32Array(start[count]);
    for (let i = 0; i < count; i++) {
      for (let k = 0; k < lists[i].length; k++) list[start[i] + k] = lists[i][k];
    }
    return { start, list };
  }
  const outLists = data.nodes.out.map((targets) => targets.map((slot) => indexOfSlot[slot]));
  const inLists = outLists.map(() => []);
  outLists.forEach((targets, i) => targets.forEach((j) => inLists[j].push(i)));
  const out = compress(outLists);
  const into = compress(inLists);

  // One segment per linked pair; `both` when the pair links both ways.
  const segmentPairs = [];
  for (let i = 0; i < count; i++) {
    for (let k = out.start[i]; k < out.start[i + 1]; k++) {
      const j = out.list[k];
      const back = outLists[j].includes(i);
      if (!back || i < j) segmentPairs.push(i, j, back ? 1 : 0);
    }
  }
  const segments = segmentPairs.length / 3;
  const segA = new Int32Array(segments), segB = new Int32Array(segments), segBoth = new Uint8Array(segments);
  for (let s = 0; s < segments; s++) {
    segA[s] = segmentPairs[3 * s]; segB[s] = segmentPairs[3 * s + 1]; segBoth[s] = segmentPairs[3 * s + 2];
  }

  // Findings of each node, and the worst severity of the findings on a few
  // nodes that it carries, marked by a ring (0 error .. 2 note, 3 none).
  // Findings over many nodes (a crowded cell, an area) show when selected;
  // the nodes of unreachable areas lie on a tint.
  const MARKED_SLOTS = 4;
  const severityRank = { error: 0, warning: 1, note: 2 };
  const findingsOf = Array.from({ length: count }, () => []);
  const worstOn = new Uint8Array(count).fill(3);
  const tinted = [];
  data.findings.forEach((finding, f) => {
    const rank = severityRank[finding.severity];
    for (const slot of finding.slots) {
      const i = slot >= 0 && slot < 4096 ? indexOfSlot[slot] : -1;
      if (i < 0) continue;
      if (!findingsOf[i].includes(f)) findingsOf[i].push(f);
      if (finding.slots.length <= MARKED_SLOTS) worstOn[i] = Math.min(worstOn[i], rank);
      if (data.kinds[finding.kind].mark === 'area') tinted.push(i);
    }
  });
  const tintedNodes = Int32Array.from(tinted);
  const markColours = [colours.error, colours.warning, colours.note];

  // ---- world bounds and a uniform grid of the nodes for hit tests
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity, minZ = Infinity, maxZ = -Infinity;
  for (let i = 0; i < count; i++) {
    if (!placed[i]) continue;
    minX = Math.min(minX, wx[i]); maxX = Math.max(maxX, wx[i]);
    minY = Math.min(minY, wy[i]); maxY = Math.max(maxY, wy[i]);
    minZ = Math.min(minZ, wz[i]); maxZ = Math.max(maxZ, wz[i]);
  }
  if (minX > maxX) { minX = minY = minZ = -1; maxX = maxY = maxZ = 1; }
  const grid = (function buildGrid() {
    const side = Math.max(1, Math.ceil(Math.sqrt(count / 2)));
    const cellW = Math.max((maxX - minX) / side, 1e-9), cellH = Math.max((maxY - minY) / side, 1e-9);
    const cellOf = (x, y) => {
      const cx = Math.min(side - 1, Math.max(0, Math.floor((x - minX) / cellW)));
      const cy = Math.min(side - 1, Math.max(0, Math.floor((y - minY) / cellH)));
      return cy * side + cx;
    };
    const start = new Int32Array(side * side + 1);
    for (let i = 0; i < count; i++) if (placed[i]) start[cellOf(wx[i], wy[i]) + 1]++;
    for (let c = 0; c < side * side; c++) start[c + 1] += start[c];
    const fill = start.slice(0, side * side);
    const items = new Int32Array(start[side * side]);
    for (let i = 0; i < count; i++) if (placed[i]) items[fill[cellOf(wx[i], wy[i])]++] = i;
    return { side, cellW, cellH, start, items };
  })();

  // ---- view state
  const canvas = $('canvas');
  const ctx = canvas.getContext('2d', { alpha: false });
  const view = { cx: 0, cy: 0, scale: 1, width: 1, height: 1, dpr: 1 };
  const state = {
    start: -1,                 // node index of the depth colouring, -1 for none
    depth: new Int32Array(count).fill(-1),
    deepest: 0,
    highlighted: [],           // node indices
    selectedFinding: -1,
    heightLow: minZ, heightHigh: maxZ,
    hover: -1,
  };
  const sx = new Float32Array(count), sy = new Float32Array(count);
  // Frame times, from the start of a draw to the next animation frame (so
  // that the browser's rasterisation counts), in a ring of the latest ones.
  const frameTimes = new Float64Array(240), frameQuick = new Uint8Array(240);
  let frameCount = 0, firstRenderMs = -1, drawPending = false, drawBegan = 0, drewQuick = false;
  // A scene whose full frames take longer than this is panned and zoomed by
  // moving the picture of its last full frame, and redrawn once the view rests.
  const HEAVY_FRAME_MS = 30, REST_MS = 120;
  let lastFullFrameMs = 0, quickPending = false, restTimer = 0;
  const snapshot = document.createElement('canvas');
  const snapshotContext = snapshot.getContext('2d', { alpha: false });
  const snapshotView = { cx: 0, cy: 0, scale: 1 }, drawnView = { cx: 0, cy: 0, scale: 1 };

  // ---- colour buckets: segments and nodes sorted by the colour they are drawn in
  const ramp = colours.depth;
  const segOrder = new Int32Array(segments), nodeOrder = new Int32Array(count);
  let segBuckets = [], nodeBuckets = [];  // runs of segOrder / nodeOrder: {colour, begin, end}

  function rampIndex(depth) {
    return state.deepest > 0 ? Math.round((depth * (ramp.length - 1)) / state.deepest) : 0;
  }
  function inWindow(i) { return wz[i] >= state.heightLow && wz[i] <= state.heightHigh; }

  // Sorts the items 0..items-1 into `order` by the palette entry `keyOf`
  // gives each (counting sort); returns the non-empty runs with their colours.
  function sortByColour(order, items, keyOf, palette) {
    const begin = new Int32Array(palette.length + 1);
    const keys = new Int32Array(items);
    for (let k = 0; k < items; k++) { keys[k] = keyOf(k); begin[keys[k] + 1]++; }
    for (let b = 0; b < palette.length; b++) begin[b + 1] += begin[b];
    const runs = palette.map((colour, b) => ({ colour, begin: begin[b], end: begin[b + 1] }));
    for (let k = 0; k < items; k++) order[begin[keys[k]]++] = k;
    return runs.filter((run) => run.end > run.begin);
  }

  // Palette layout of both kinds of bucket: 0 faint, 1 plain, 2 unreachable, 3.. the depth ramp.
  const bucketPalette = (plain, unreachable) => [colours.faint, plain, unreachable].concat(ramp);

  function nodeKey(i) {
    if (!inWindow(i)) return 0;
    if (state.start < 0) return 1;
    return state.depth[i] < 0 ? 2 : 3 + rampIndex(state.depth[i]);
  }
  // A segment takes the depth of the end the walk leaves it from.
  function segmentKey(s) {
    const a = segA[s], b = segB[s];
    if (!inWindow(a) || !inWindow(b)) return 0;
    if (state.start < 0) return 1;
    let depth = state.depth[a];
    if (segBoth[s] && state.depth[b] >= 0 && (depth < 0 || state.depth[b] < depth)) depth = state.depth[b];
    return depth < 0 ? 2 : 3 + rampIndex(depth);
  }
  function recolour() {
    segBuckets = sortByColour(segOrder, segments, segmentKey, bucketPalette(colours.link, colours.link));
    nodeBuckets = sortByColour(nodeOrder, count, nodeKey, bucketPalette(colours.node, colours.unreachable));
    requestDraw();
  }

  // ---- breadth-first depths along the links, as `draw --from` colours them
  const queue = new Int32Array(count);
  function colourFrom(index) {
    state.depth.fill(-1);
    state.start = index;
    state.deepest = 0;
    if (index >= 0) {
      let head = 0, tail = 0;
      state.depth[index] = 0;
      queue[tail++] = index;
      while (head < tail) {
        const i = queue[head++];
        const next = state.depth[i] + 1;
        for (let k = out.start[i]; k < out.start[i + 1]; k++) {
          const j = out.list[k];
          if (state.depth[j] < 0) { state.depth[j] = next; queue[tail++] = j; state.deepest = next; }
        }
      }
    }
    showLegend();
    recolour();
  }

  function showLegend() {
    const legend = $('legend');
    legend.hidden = state.start < 0;
    if (state.start < 0) return;
    let unreachable = 0;
    for (let i = 0; i < count; i++) if (state.depth[i] < 0) unreachable++;
    $('legend-start').textContent = String(slots[state.start]);
    $('legend-deepest').textContent = String(state.deepest);
    const stops = [];
    for (let k = 0; k <= 16; k++) stops.push(ramp[Math.round((k * (ramp.length - 1)) / 16)]);
    $('legend-ramp').style.background = 'linear-gradient(to right, ' + stops.join(', ') + ')';
    $('legend-unreachable-swatch').style.background = colours.unreachable;
    $('legend-unreachable').textContent = unreachable + ' unreachable';
  }

  // ---- drawing
  function requestDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(draw);
  }
  // For view moves: a full frame, or on a heavy scene the last one moved.
  function requestMove() {
    if (lastFullFrameMs <= HEAVY_FRAME_MS || snapshot.width !== canvas.width || snapshot.height !== canvas.height) {
      requestDraw();
      return;
    }
    clearTimeout(restTimer);
    restTimer = setTimeout(requestDraw, REST_MS);
    if (quickPending || drawPending) return;
    quickPending = true;
    requestAnimationFrame(drawQuick);
  }
  function framePresented() {
    const now = performance.now(), k = frameCount % frameTimes.length;
    frameTimes[k] = now - drawBegan;
    frameQuick[k] = drewQuick ? 1 : 0;
    frameCount++;
    if (firstRenderMs < 0) firstRenderMs = now;
    if (drewQuick) return;
    lastFullFrameMs = frameTimes[k];
    if (lastFullFrameMs > HEAVY_FRAME_MS) keepSnapshot();
  }

  function project() {
    const halfW = view.width / 2, halfH = view.height / 2, scale = view.scale, cx = view.cx, cy = view.cy;
    for (let i = 0; i < count; i++) {
      sx[i] = (wx[i] - cx) * scale + halfW;
      sy[i] = halfH - (wy[i] - cy) * scale;
    }
  }

  function drawSegments() {
    const w = view.width, h = view.height;
    ctx.lineWidth = 1;
    for (let b = 0; b < segBuckets.length; b++) {
      const bucket = segBuckets[b];
      ctx.strokeStyle = bucket.colour;
      ctx.beginPath();
      for (let k = bucket.begin; k < bucket.end; k++) {
        const s = segOrder[k], a = segA[s], c = segB[s];
        if (!placed[a] || !placed[c]) continue;
        const x1 = sx[a], y1 = sy[a], x2 = sx[c], y2 = sy[c];
        if ((x1 < 0 && x2 < 0) || (x1 > w && x2 > w) || (y1 < 0 && y2 < 0) || (y1 > h && y2 > h)) continue;
        ctx.moveTo(x1, y1);
        ctx.lineTo(x2, y2);
      }
      ctx.stroke();
    }
  }

  function nodeSize() { return Math.min(6, Math.max(2, view.scale * 12)); }

  // The tint under the nodes of unreachable areas.
  // Fills squares of side `size` on the nodes list[begin..end) that are in view.
  function fillSquares(list, begin, end, size, colour) {
    const w = view.width, h = view.height, half = size / 2;
    ctx.fillStyle = colour;
    ctx.beginPath();
    for (let k = begin; k < end; k++) {
      const i = list[k];
      const x = sx[i], y = sy[i];
      if (!placed[i] || x < -half || y < -half || x > w + half || y > h + half) continue;
      ctx.rect(x - half, y - half, size, size);
    }
    ctx.fill();
  }

  function drawTint() {
    fillSquares(tintedNodes, 0, tintedNodes.length, nodeSize() + 10, colours.area);
  }

  function drawNodes() {
    for (const bucket of nodeBuckets) fillSquares(nodeOrder, bucket.begin, bucket.end, nodeSize(), bucket.colour);
  }

  // Rings around nodes that carry findings, one path per severity.
  function drawMarks() {
    const w = view.width, h = view.height, radius = nodeSize() / 2 + 3;
    ctx.lineWidth = 1;
    for (let rank = 2; rank >= 0; rank--) {
      ctx.strokeStyle = markColours[rank];
      ctx.beginPath();
      for (let i = 0; i < count; i++) {
        if (worstOn[i] !== rank || !placed[i]) continue;
        const x = sx[i], y = sy[i];
        if (x < -radius || y < -radius || x > w + radius || y > h + radius) continue;
        ctx.moveTo(x + radius, y);
        ctx.arc(x, y, radius, 0, 2 * Math.PI);
      }
      ctx.stroke();
    }
  }

  function drawRings(indices, colour, radius, width) {
    ctx.strokeStyle = colour;
    ctx.lineWidth = width;
    ctx.beginPath();
    for (let k = 0; k < indices.length; k++) {
      const i = indices[k];
      if (!placed[i]) continue;
      ctx.moveTo(sx[i] + radius, sy[i]);
      ctx.arc(sx[i], sy[i], radius, 0, 2 * Math.PI);
    }
    ctx.stroke();
  }

  const startRing = [0];
  // The last full frame, scaled and moved to the current view.
  function drawQuick() {
    quickPending = false;
    if (drawPending) return;
    drawBegan = performance.now();
    drewQuick = true;
    const ratio = view.scale / snapshotView.scale;
    const left = view.width / 2 * (1 - ratio) + (snapshotView.cx - view.cx) * view.scale;
    const top = view.height / 2 * (1 - ratio) - (snapshotView.cy - view.cy) * view.scale;
    ctx.setTransform(view.dpr, 0, 0, view.dpr, 0, 0);
    ctx.fillStyle = colours.background;
    ctx.fillRect(0, 0, view.width, view.height);
    ctx.drawImage(snapshot, left, top, view.width * ratio, view.height * ratio);
    requestAnimationFrame(framePresented);
  }

  function keepSnapshot() {
    if (snapshot.width !== canvas.width || snapshot.height !== canvas.height) {
      snapshot.width = canvas.width;
      snapshot.height = canvas.height;
    }
    snapshotContext.drawImage(canvas, 0, 0);
    snapshotView.cx = drawnView.cx; snapshotView.cy = drawnView.cy; snapshotView.scale = drawnView.scale;
  }

  function draw() {
    drawPending = false;
    const began = performance.now();
    drawBegan = began;
    drewQuick = false;
    clearTimeout(restTimer);
    drawnView.cx = view.cx; drawnView.cy = view.cy; drawnView.scale = view.scale;
    ctx.setTransform(view.dpr, 0, 0, view.dpr, 0, 0);
    ctx.fillStyle = colours.background;
    ctx.fillRect(0, 0, view.width, view.height);
    project();
    if (tintedNodes.length > 0) drawTint();
    drawSegments();
    drawNodes();
    drawMarks();
    if (state.start >= 0) { startRing[0] = state.start; drawRings(startRing, colours.start, nodeSize() / 2 + 6, 2.5); }
    if (state.highlighted.length > 0) drawRings(state.highlighted, colours.highlight, nodeSize() / 2 + 9, 2.5);
    requestAnimationFrame(framePresented);
  }

  // ---- view changes
  function resize() {
    const rect = canvas.getBoundingClientRect();
    view.dpr = window.devicePixelRatio || 1;
    view.width = Math.max(1, rect.width);
    view.height = Math.max(1, rect.height);
    canvas.width = Math.round(view.width * view.dpr);
    canvas.height = Math.round(view.height * view.dpr);
    requestDraw();
  }

  // Fits the world box [x0,x1]×[y0,y1] into the canvas with a margin.
  function fitBox(x0, y0, x1, y1) {
    const spanX = Math.max(x1 - x0, 1), spanY = Math.max(y1 - y0, 1);
    view.scale = 0.92 * Math.min(view.width / spanX, view.height / spanY);
    view.cx = (x0 + x1) / 2;
    view.cy = (y0 + y1) / 2;
    requestDraw();
  }
  function fit() { fitBox(minX, minY, maxX, maxY); }

  function zoomAt(factor, px, py) {
    const scale = Math.min(1e4, Math.max(1e-6, view.scale * factor));
    const worldX = view.cx + (px - view.width / 2) / view.scale;
    const worldY = view.cy - (py - view.height / 2) / view.scale;
    view.scale = scale;
    view.cx = worldX - (px - view.width / 2) / scale;
    view.cy = worldY + (py - view.height / 2) / scale;
    requestMove();
  }
  function panBy(dx, dy) {
    view.cx -= dx / view.scale;
    view.cy += dy / view.scale;
    requestMove();
  }

  // Centres the view on the given nodes, zooming out when they do not fit.
  function centreOn(indices) {
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (const i of indices) {
      if (!placed[i]) continue;
      x0 = Math.min(x0, wx[i]); x1 = Math.max(x1, wx[i]); y0 = Math.min(y0, wy[i]); y1 = Math.max(y1, wy[i]);
    }
    if (x0 > x1) return false;
    const fits = (x1 - x0) * view.scale < 0.8 * view.width && (y1 - y0) * view.scale < 0.8 * view.height;
    if (fits) { view.cx = (x0 + x1) / 2; view.cy = (y0 + y1) / 2; requestDraw(); }
    else fitBox(x0, y0, x1, y1);
    return true;
  }

  // ---- hit test: the nearest placed node within a few pixels of (px, py)
  function nodeAt(px, py) {
    const worldX = view.cx + (px - view.width / 2) / view.scale;
    const worldY = view.cy - (py - view.height / 2) / view.scale;
    const reach = Math.max(6, nodeSize()) / view.scale;
    const side = grid.side;
    const c0 = Math.max(0, Math.floor((worldX - reach - minX) / grid.cellW));
    const c1 = Math.min(side - 1, Math.floor((worldX + reach - minX) / grid.cellW));
    const r0 = Math.max(0, Math.floor((worldY - reach - minY) / grid.cellH));
    const r1 = Math.min(side - 1, Math.floor((worldY + reach - minY) / grid.cellH));
    let best = -1, bestDistance = reach * reach;
    for (let r = r0; r <= r1; r++) {
      for (let c = c0; c <= c1; c++) {
        const cell = r * side + c;
        for (let k = grid.start[cell]; k < grid.start[cell + 1]; k++) {
          const i = grid.items[k];
          const dx = wx[i] - worldX, dy = wy[i] - worldY, d = dx * dx + dy * dy;
          if (d < bestDistance || (d === bestDistance && best >= 0 && slots[i] < slots[best])) { best = i; bestDistance = d; }
        }
      }
    }
    return best;
  }

  // ---- tooltip
  const tooltip = $('tooltip');
  function slotList(indices, limit) {
    const shown = indices.slice(0, limit).map((i) => slots[i]).join(', ');
    return indices.length > limit ? shown + ', … (' + indices.length + ')' : shown || '—';
  }
  function nodeText(i) {
    const outs = Array.from(out.list.subarray(out.start[i], out.start[i + 1]));
    const ins = Array.from(into.list.subarray(into.start[i], into.start[i + 1]));
    const kinds = [...new Set(findingsOf[i].map((f) => data.findings[f].severity + ' ' + data.findings[f].kind))];
    const position = placed[i] ? data.nodes.x[i] + ', ' + data.nodes.y[i] + ', ' + data.nodes.z[i] : 'not a finite position';
    const lines = ['slot ' + slots[i], 'position ' + position,
      'links out (' + outs.length + '): ' + slotList(outs, 16), 'links in (' + ins.length + '): ' + slotList(ins, 24)];
    if (state.start >= 0) lines.push(state.depth[i] >= 0 ? 'depth ' + state.depth[i] : 'unreachable from ' + slots[state.start]);
    if (kinds.length > 0) lines.push('findings: ' + kinds.join(', '));
    return lines.join('\n');
  }
  function showTooltip(i, px, py) {
    state.hover = i;
    if (i < 0) { tooltip.hidden = true; return; }
    tooltip.textContent = nodeText(i);
    tooltip.hidden = false;
    const left = px + 14 + tooltip.offsetWidth > view.width ? px - 14 - tooltip.offsetWidth : px + 14;
    const top = py + 14 + tooltip.offsetHeight > view.height ? py - 14 - tooltip.offsetHeight : py + 14;
    tooltip.style.left = Math.max(0, left) + 'px';
    tooltip.style.top = Math.max(0, top) + 'px';
  }

  // ---- pointer and keys
  let drag = null;  // {x, y, moved}
  let pointer = { x: 0, y: 0, pending: false };
  function localPoint(event) {
    const rect = canvas.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  }
  canvas.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    const p = localPoint(event);
    drag = { x: p.x, y: p.y, moved: false };
    canvas.setPointerCapture(event.pointerId);
  });
  canvas.addEventListener('pointermove', (event) => {
    const p = localPoint(event);
    if (drag) {
      const dx = p.x - drag.x, dy = p.y - drag.y;
      if (drag.moved || Math.abs(dx) + Math.abs(dy) > 3) {
        if (!drag.moved) { drag.moved = true; canvas.classList.add('dragging'); showTooltip(-1); }
        panBy(dx, dy);
        drag.x = p.x; drag.y = p.y;
      }
      return;
    }
    pointer.x = p.x; pointer.y = p.y;
    if (!pointer.pending) {
      pointer.pending = true;
      requestAnimationFrame(() => { pointer.pending = false; showTooltip(nodeAt(pointer.x, pointer.y), pointer.x, pointer.y); });
    }
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!drag) return;
    const moved = drag.moved;
    drag = null;
    canvas.classList.remove('dragging');
    if (moved) { requestDraw(); return; }
    const p = localPoint(event);
    const i = nodeAt(p.x, p.y);
    if (i < 0) highlight([], -1);
    colourFrom(i);
    setStatus(i >= 0 ? 'depths from slot ' + slots[i] + ' (deepest ' + state.deepest + ')' : '');
    showTooltip(i, p.x, p.y);
  });
  canvas.addEventListener('pointerleave', () => { if (!drag) showTooltip(-1); });
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    const p = localPoint(event);
    zoomAt(Math.exp(-event.deltaY * 0.0015), p.x, p.y);
  }, { passive: false });
  window.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) return;
    const step = 80;
    const actions = {
      '+': () => zoomAt(1.25, view.width / 2, view.height / 2), '=': () => zoomAt(1.25, view.width / 2, view.height / 2),
      '-': () => zoomAt(0.8, view.width / 2, view.height / 2), f: fit, F: fit, 0: fit,
      ArrowLeft: () => panBy(step, 0), ArrowRight: () => panBy(-step, 0),
      ArrowUp: () => panBy(0, step), ArrowDown: () => panBy(0, -step),
      Escape: () => { colourFrom(-1); highlight([], -1); },
    };
    const action = actions[event.key];
    if (action) { event.preventDefault(); action(); }
  });
  window.addEventListener('resize', resize);
  $('fit').addEventListener('click', fit);
  $('zoom-in').addEventListener('click', () => zoomAt(1.25, view.width / 2, view.height / 2));
  $('zoom-out').addEventListener('click', () => zoomAt(0.8, view.width / 2, view.height / 2));

  // ---- highlight, slot box, status
  function setStatus(text) { $('status').textContent = text; }
  function highlight(indices, finding) {
    state.highlighted = indices;
    state.selectedFinding = finding;
    document.querySelectorAll('.findings li button.selected').forEach((b) => b.classList.remove('selected'));
    if (finding >= 0 && findingButtons[finding]) findingButtons[finding].classList.add('selected');
    requestDraw();
  }
  $('jump').addEventListener('submit', (event) => {
    event.preventDefault();
    const text = $('slot').value.trim();
    const slot = Number(text);
    const i = Number.isInteger(slot) && slot >= 0 && slot < 4096 ? indexOfSlot[slot] : -1;
    if (i < 0) { setStatus(text === '' ? '' : 'slot ' + text + ' holds no node'); return; }
    highlight([i], -1);
    setStatus(centreOn([i]) ? nodeText(i).split('\n').slice(0, 2).join(' · ') : 'slot ' + slot + ' has no finite position');
  });

  // ---- height window
  function setupHeights() {
    if (!(minZ < maxZ)) return;
    $('heights').hidden = false;
    const low = $('height-low'), high = $('height-high');
    const apply = () => {
      const lo = Number(low.value), hi = Number(high.value);
      state.heightLow = low.value === '' || !Number.isFinite(lo) ? minZ : lo;
      state.heightHigh = high.value === '' || !Number.isFinite(hi) ? maxZ : hi;
      recolour();
    };
    const reset = () => { low.value = String(minZ); high.value = String(maxZ); apply(); };
    low.addEventListener('input', apply);
    high.addEventListener('input', apply);
    $('height-all').addEventListener('click', reset);
    low.value = String(minZ); high.value = String(maxZ);
  }

  // ---- findings panel, grouped by severity and kind
  const findingButtons = [];
  const ITEMS_PER_GROUP = 500;
  function buildFindings() {
    const panel = $('findings');
    if (data.findings.length === 0) { panel.textContent = 'none'; return; }
    const groups = new Map();
    data.findings.forEach((finding, f) => {
      const key = finding.severity + ' ' + finding.kind;
      if (!groups.has(key)) groups.set(key, []);
      groups.get(key).push(f);
    });
    for (const [key, members] of groups) {
      const first = data.findings[members[0]];
      const details = document.createElement('details');
      details.open = members.length <= 50;
      const summary = document.createElement('summary');
      const dot = document.createElement('span');
      dot.className = 'severity';
      dot.style.background = markColours[severityRank[first.severity]];
      summary.append(dot, key + ' (' + members.length + ')');
      const list = document.createElement('ul');
      for (const f of members.slice(0, ITEMS_PER_GROUP)) {
        const finding = data.findings[f];
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.finding = String(f);
        button.textContent = slotLabel(finding.slots) + ': ' + finding.message;
        button.addEventListener('click', () => selectFinding(f));
        findingButtons[f] = button;
        const item = document.createElement('li');
        item.append(button);
        list.append(item);
      }
      if (members.length > ITEMS_PER_GROUP) {
        const more = document.createElement('li');
        more.className = 'more';
        more.textContent = '… ' + (members.length - ITEMS_PER_GROUP) + ' more';
        list.append(more);
      }
      details.append(summary, list);
      panel.append(details);
    }
  }
  function slotLabel(list) {
    if (list.length === 1) return 'slot ' + list[0];
    const shown = list.slice(0, 6).join(', ');
    return 'slots ' + (list.length > 6 ? shown + ', … (' + list.length + ')' : shown);
  }
  function selectFinding(f) {
    const finding = data.findings[f];
    const indices = finding.slots.map((slot) => (slot >= 0 && slot < 4096 ? indexOfSlot[slot] : -1)).filter((i) => i >= 0);
    highlight(indices, f);
    const centred = centreOn(indices);
    setStatus(finding.severity + ' ' + finding.kind + ': ' + finding.message + (centred ? '' : ' (no position to show)'));
  }

  // ---- summary and start
  function plural(n, word) { return n + ' ' + word + (n === 1 ? '' : 's'); }
  function summaryText() {
    const s = data.summary;
    return plural(s.nodes, 'node') + ', ' + plural(s.links, 'link') + ' · findings: ' + plural(s.errors, 'error') +
      ', ' + plural(s.warnings, 'warning') + ', ' + plural(s.notes, 'note');
  }

  // Read-only view of the page's state for tests and for the curious.
  window.nodeView = Object.freeze({
    inspect() {
      const recent = Math.min(frameCount, frameTimes.length);
      return {
        ready: firstRenderMs >= 0,
        // Nothing left to draw: the canvas shows a full frame of the current view.
        settled: !drawPending && !quickPending && frameCount > 0 && frameQuick[(frameCount - 1) % frameTimes.length] === 0 &&
          drawnView.cx === view.cx && drawnView.cy === view.cy && drawnView.scale === view.scale,
        firstRenderMs,
        frames: frameCount,
        // The latest frames, oldest first: {ms, quick} (quick: the last full frame moved).
        frameTimes: Array.from({ length: recent }, (_, n) => {
          const k = (frameCount - recent + n) % frameTimes.length;
          return { ms: frameTimes[k], quick: frameQuick[k] === 1 };
        }),
        summary: $('summary').textContent,
        centre: { x: view.cx, y: view.cy },
        scale: view.scale,
        start: state.start >= 0 ? slots[state.start] : null,
        deepest: state.deepest,
        depths: state.start >= 0 ? Object.fromEntries(Array.from(slots, (slot, i) => [slot, state.depth[i]])) : null,
        highlighted: state.highlighted.map((i) => slots[i]),
        tooltip: tooltip.hidden ? null : tooltip.textContent,
        status: $('status').textContent,
      };
    },
    // Where a node is drawn, in the page's CSS pixels (null when it is not drawn).
    screenPosition(slot) {
      const i = slot >= 0 && slot < 4096 ? indexOfSlot[slot] : -1;
      if (i < 0 || !placed[i]) return null;
      const rect = canvas.getBoundingClientRect();
      return {
        x: rect.left + (wx[i] - view.cx) * view.scale + view.width / 2,
        y: rect.top + view.height / 2 - (wy[i] - view.cy) * view.scale,
      };
    },
  });

  document.title = data.title + ' · nodetools view';
  $('title').textContent = data.path;
  $('summary').textContent = summaryText();
  buildFindings();
  setupHeights();
  resize();
  fit();
  const from = data.from !== null && data.from >= 0 && data.from < 4096 ? indexOfSlot[data.from] : -1;
  colourFrom(from);
  if (from >= 0) setStatus('depths from slot ' + data.from + ' (deepest ' + state.deepest + ')');
})();

// nodetools view: the map panes, a top view (x-y) and a side view (x-z or
// y-z), each a canvas with its own pan and zoom, drawn from the scene the
// viewer keeps: links and nodes in runs of one colour, the marks of the
// findings (areas tinted in their kind's colour, cells outlined, suggested
// links dashed), the chosen nodes, the route and an edit drag. A scene
// whose full frame is slow is panned, zoomed and dragged on over its last
// full frame.
// Uses: the scene the viewer (viewer.js) passes.

// `scene` gives: model, bounds, state, colours, markColours, the colour runs
// (segRuns, segOrder, nodeRuns, nodeOrder; a run may give its line's width
// and dash, or how much larger its squares are: grow), the marks (worstOn, tints: a
// list of {colour, nodes}, cells: a list of {box, rank}, markedLinks,
// suggestedLinks), drag, indexOf.
function MapPanes(topCanvas, sideCanvas, scene) {
  // ---- panes: the top view (x-y) and the side view (x-z or y-z)
  const panes = [Pane('top', topCanvas, 'xy'), Pane('side', sideCanvas, 'xz')];
  const [top, side] = panes;
  const frameTimes = new Float64Array(240), frameQuick = new Uint8Array(240);
  let frameCount = 0, firstRenderMs = -1;

  function Pane(name, canvas, axis) {
    const snapshot = document.createElement('canvas');
    return {
      name, canvas, axis, ctx: canvas.getContext('2d', { alpha: false }),
      view: { cx: 0, cy: 0, scale: 1, width: 1, height: 1, dpr: 1 },
      sx: new Float32Array(0), sy: new Float32Array(0),
      drawPending: false, quickPending: false, restTimer: 0, lastFullMs: 0, lastQuick: false, began: 0,
      snapshot, snapshotContext: snapshot.getContext('2d', { alpha: false }),
      snapshotView: { cx: 0, cy: 0, scale: 1 }, drawnView: { cx: 0, cy: 0, scale: 1 },
    };
  }
  // From the layout chosen, not from the page's layout, which asking would
  // have the browser work out at once after every change to the page.
  const map = topCanvas.closest('.map');
  const visible = (pane) => (pane === top ? map.dataset.layout !== 'side' : map.dataset.layout !== 'top');
  // The world coordinates a pane shows across and up.
  function axes(pane) {
    const m = scene.model;
    return pane.axis === 'xy' ? [m.wx, m.wy] : pane.axis === 'xz' ? [m.wx, m.wz] : [m.wy, m.wz];
  }
  function axisBounds(pane) {
    const b = scene.bounds;
    return pane.axis === 'xy' ? [b.x, b.y] : pane.axis === 'xz' ? [b.x, b.z] : [b.y, b.z];
  }
  function toScreen(pane, u, v) {
    const w = pane.view;
    return [(u - w.cx) * w.scale + w.width / 2, w.height / 2 - (v - w.cy) * w.scale];
  }
  function toWorld(pane, px, py) {
    const w = pane.view;
    return [w.cx + (px - w.width / 2) / w.scale, w.cy - (py - w.height / 2) / w.scale];
  }

  // Wide lines of their severity under the links that findings are about.
  function drawMarkedLinks(pane) {
    const ctx = pane.ctx;
    ctx.lineWidth = 5;
    ctx.globalAlpha = 0.45;
    for (const [a, b, rank] of scene.markedLinks) {
      if (!scene.model.placed[a] || !scene.model.placed[b]) continue;
      ctx.strokeStyle = scene.markColours[rank];
      ctx.beginPath();
      ctx.moveTo(pane.sx[a], pane.sy[a]);
      ctx.lineTo(pane.sx[b], pane.sy[b]);
      ctx.stroke();
    }
    ctx.globalAlpha = 1;
  }
  // The links findings suggest, not made yet: dashed lines.
  function drawSuggestedLinks(pane) {
    const ctx = pane.ctx, m = scene.model;
    ctx.strokeStyle = scene.colours.suggested;
    ctx.lineWidth = 2;
    ctx.setLineDash([6, 4]);
    ctx.beginPath();
    for (const [a, b] of scene.suggestedLinks) {
      if (!m.placed[a] || !m.placed[b]) continue;
      ctx.moveTo(pane.sx[a], pane.sy[a]);
      ctx.lineTo(pane.sx[b], pane.sy[b]);
    }
    ctx.stroke();
    ctx.setLineDash([]);
  }
  // ---- drawing
  function requestDraw() { for (const pane of panes) requestPaneDraw(pane); }
  function requestPaneDraw(pane) {
    if (pane.drawPending || !visible(pane)) return;
    pane.drawPending = true;
    requestAnimationFrame(() => draw(pane));
  }
  // For view moves: a full frame, or on a heavy scene the last one moved.
  const HEAVY_FRAME_MS = 30, REST_MS = 120;
  function requestMove(pane) {
    const c = pane.canvas;
    if (pane.lastFullMs <= HEAVY_FRAME_MS || pane.snapshot.width !== c.width || pane.snapshot.height !== c.height) {
      requestPaneDraw(pane);
      return;
    }
    clearTimeout(pane.restTimer);
    pane.restTimer = setTimeout(() => requestPaneDraw(pane), REST_MS);
    if (pane.quickPending || pane.drawPending) return;
    pane.quickPending = true;
    requestAnimationFrame(() => drawQuick(pane));
  }
  function framePresented(pane, quick) {
    const now = performance.now(), k = frameCount % frameTimes.length;
    frameTimes[k] = now - pane.began;
    frameQuick[k] = quick ? 1 : 0;
    if (pane === top || !visible(top)) frameCount++;
    pane.lastQuick = quick;
    if (firstRenderMs < 0) firstRenderMs = now;
    if (quick) return;
    pane.lastFullMs = frameTimes[k];
    if (pane.lastFullMs > HEAVY_FRAME_MS) keepSnapshot(pane);
  }

  function project(pane) {
    const m = scene.model, [U, V] = axes(pane), w = pane.view;
    if (pane.sx.length !== m.count) { pane.sx = new Float32Array(m.count); pane.sy = new Float32Array(m.count); }
    const halfW = w.width / 2, halfH = w.height / 2;
    for (let i = 0; i < m.count; i++) {
      pane.sx[i] = (U[i] - w.cx) * w.scale + halfW;
      pane.sy[i] = halfH - (V[i] - w.cy) * w.scale;
    }
  }
  const nodeSize = (pane) => Math.min(6, Math.max(2, pane.view.scale * 12));

  // Thin lines in one path per run; wide ones (the review's changes) each
  // stroked alone, which the rasterizer draws several times faster than
  // the same lines in one path, dashed or not.
  function drawSegments(pane) {
    const m = scene.model, ctx = pane.ctx, w = pane.view.width, h = pane.view.height, sx = pane.sx, sy = pane.sy;
    for (const run of scene.segRuns) {
      const alone = (run.width || 1) > 1;
      ctx.strokeStyle = run.colour;
      ctx.lineWidth = run.width || 1;
      ctx.setLineDash(run.dash || []);
      ctx.beginPath();
      for (let k = run.begin; k < run.end; k++) {
        const s = scene.segOrder[k], a = m.segA[s], c = m.segB[s];
        if (!m.placed[a] || !m.placed[c]) continue;
        const x1 = sx[a], y1 = sy[a], x2 = sx[c], y2 = sy[c];
        if ((x1 < 0 && x2 < 0) || (x1 > w && x2 > w) || (y1 < 0 && y2 < 0) || (y1 > h && y2 > h)) continue;
        ctx.moveTo(x1, y1);
        ctx.lineTo(x2, y2);
        if (alone) { ctx.stroke(); ctx.beginPath(); }
      }
      ctx.stroke();
    }
    ctx.setLineDash([]);
  }
  // Fills squares of side `size` on the nodes list[begin..end) that are in view.
  function fillSquares(pane, list, begin, end, size, colour) {
    const m = scene.model, ctx = pane.ctx, w = pane.view.width, h = pane.view.height, half = size / 2;
    ctx.fillStyle = colour;
    ctx.beginPath();
    for (let k = begin; k < end; k++) {
      const i = list[k], x = pane.sx[i], y = pane.sy[i];
      if (!m.placed[i] || x < -half || y < -half || x > w + half || y > h + half) continue;
      ctx.rect(x - half, y - half, size, size);
    }
    ctx.fill();
  }
  // Rings around nodes with findings, one path per severity; notes thin and
  // light, drawn first, so warnings and errors stand out over them.
  function drawMarks(pane) {
    const m = scene.model, ctx = pane.ctx, w = pane.view.width, h = pane.view.height, radius = nodeSize(pane) / 2 + 3;
    for (let rank = 2; rank >= 0; rank--) {
      ctx.strokeStyle = scene.markColours[rank];
      ctx.lineWidth = rank === 2 ? 1 : 1.5;
      ctx.globalAlpha = rank === 2 ? 0.4 : 1;
      ctx.beginPath();
      for (let i = 0; i < m.count; i++) {
        if (scene.worstOn[i] !== rank || !m.placed[i]) continue;
        const x = pane.sx[i], y = pane.sy[i];
        if (x < -radius || y < -radius || x > w + radius || y > h + radius) continue;
        ctx.moveTo(x + radius, y);
        ctx.arc(x, y, radius, 0, 2 * Math.PI);
      }
      ctx.stroke();
    }
    ctx.globalAlpha = 1;
  }
  function drawRings(pane, slotList, colour, radius, width) {
    const ctx = pane.ctx;
    ctx.strokeStyle = colour;
    ctx.lineWidth = width;
    ctx.beginPath();
    for (const slot of slotList) {
      const i = scene.indexOf(slot);
      if (i < 0 || !scene.model.placed[i]) continue;
      ctx.moveTo(pane.sx[i] + radius, pane.sy[i]);
      ctx.arc(pane.sx[i], pane.sy[i], radius, 0, 2 * Math.PI);
    }
    ctx.stroke();
  }
  function drawRoute(pane) {
    const ctx = pane.ctx;
    ctx.strokeStyle = scene.colours.route || scene.colours.start;
    ctx.lineWidth = 3;
    ctx.lineJoin = 'round';
    ctx.beginPath();
    scene.state.route.slots.forEach((slot, k) => {
      const i = scene.indexOf(slot);
      if (k === 0) ctx.moveTo(pane.sx[i], pane.sy[i]); else ctx.lineTo(pane.sx[i], pane.sy[i]);
    });
    ctx.stroke();
  }
  // The height window as two lines across the side view.
  // Dashed outlines of the meredian cells findings are about, in the top view.
  function drawCells(pane) {
    if (pane.axis !== 'xy') return;
    const ctx = pane.ctx;
    ctx.lineWidth = 2;
    ctx.setLineDash([6, 4]);
    for (const { box: [left, bottom, right, top], rank } of scene.cells) {
      const [x0, y0] = toScreen(pane, left, top), [x1, y1] = toScreen(pane, right, bottom);
      ctx.strokeStyle = scene.markColours[rank];
      ctx.strokeRect(x0, y0, x1 - x0, y1 - y0);
    }
    ctx.setLineDash([]);
  }
  function drawHeightWindow(pane) {
    if (pane.axis === 'xy' || !(scene.bounds.z[0] < scene.bounds.z[1])) return;
    const ctx = pane.ctx;
    ctx.strokeStyle = scene.colours.faint;
    ctx.lineWidth = 1;
    ctx.setLineDash([4, 4]);
    ctx.beginPath();
    for (const z of [scene.state.heightLow, scene.state.heightHigh]) {
      if (!Number.isFinite(z)) continue;
      const y = toScreen(pane, 0, z)[1];
      ctx.moveTo(0, y); ctx.lineTo(pane.view.width, y);
    }
    ctx.stroke();
    ctx.setLineDash([]);
  }
  // What an edit drag would do, drawn as it goes.
  function drawDragged(pane) {
    if (!scene.drag || scene.drag.pane !== pane || scene.drag.mode !== 'edit' || !scene.drag.moved) return;
    const i = scene.indexOf(scene.drag.slot), ctx = pane.ctx;
    ctx.strokeStyle = scene.colours.start;
    ctx.lineWidth = 1.5;
    ctx.setLineDash([5, 3]);
    ctx.beginPath();
    ctx.moveTo(pane.sx[i], pane.sy[i]);
    ctx.lineTo(scene.drag.x, scene.drag.y);
    ctx.stroke();
    ctx.setLineDash([]);
    if (scene.state.tool === 'move') {
      const size = nodeSize(pane);
      ctx.fillStyle = scene.colours.start;
      ctx.fillRect(scene.drag.x - size / 2, scene.drag.y - size / 2, size, size);
    }
  }

  function clear(pane) {
    const ctx = pane.ctx;
    ctx.setTransform(pane.view.dpr, 0, 0, pane.view.dpr, 0, 0);
    ctx.fillStyle = scene.colours.background;
    ctx.fillRect(0, 0, pane.view.width, pane.view.height);
  }
  function draw(pane) {
    pane.drawPending = false;
    if (!visible(pane)) return;
    pane.began = performance.now();
    clearTimeout(pane.restTimer);
    Object.assign(pane.drawnView, { cx: pane.view.cx, cy: pane.view.cy, scale: pane.view.scale });
    clear(pane);
    project(pane);
    drawHeightWindow(pane);
    for (const tint of scene.tints) fillSquares(pane, tint.nodes, 0, tint.nodes.length, nodeSize(pane) + 10, tint.colour);
    if (scene.cells.length > 0) drawCells(pane);
    if (scene.markedLinks.length > 0) drawMarkedLinks(pane);
    drawSegments(pane);
    if (scene.state.route) drawRoute(pane);
    if (scene.suggestedLinks.length > 0) drawSuggestedLinks(pane);
    for (const run of scene.nodeRuns) fillSquares(pane, scene.nodeOrder, run.begin, run.end, nodeSize(pane) + (run.grow || 0), run.colour);
    drawMarks(pane);
    if (scene.state.start >= 0) drawRings(pane, [scene.state.start], scene.colours.start, nodeSize(pane) / 2 + 6, 2.5);
    if (scene.state.routeTo >= 0) drawRings(pane, [scene.state.routeTo], scene.colours.start, nodeSize(pane) / 2 + 6, 2.5);
    if (scene.state.highlighted.length > 0) drawRings(pane, scene.state.highlighted, scene.colours.highlight, nodeSize(pane) / 2 + 9, 2.5);
    drawDragged(pane);
    requestAnimationFrame(() => framePresented(pane, false));
  }
  // The last full frame, scaled and moved to the current view.
  function drawQuick(pane) {
    pane.quickPending = false;
    if (pane.drawPending) return;
    pane.began = performance.now();
    const v = pane.view, s = pane.snapshotView, ratio = v.scale / s.scale;
    const left = (v.width / 2) * (1 - ratio) + (s.cx - v.cx) * v.scale;
    const topEdge = (v.height / 2) * (1 - ratio) - (s.cy - v.cy) * v.scale;
    clear(pane);
    pane.ctx.drawImage(pane.snapshot, left, topEdge, v.width * ratio, v.height * ratio);
    // A full frame follows once the view rests, even after a full one drawn just before.
    clearTimeout(pane.restTimer);
    pane.restTimer = setTimeout(() => requestPaneDraw(pane), REST_MS);
    requestAnimationFrame(() => framePresented(pane, true));
  }
  // An edit drag on a heavy scene: the last full frame with the drag drawn over it.
  function requestPreview(pane) {
    const v = pane.view, shot = pane.snapshotView;
    if (pane.lastFullMs <= HEAVY_FRAME_MS || pane.snapshot.width !== pane.canvas.width || pane.snapshot.height !== pane.canvas.height ||
        shot.cx !== v.cx || shot.cy !== v.cy || shot.scale !== v.scale) {
      requestPaneDraw(pane);
      return;
    }
    if (pane.quickPending || pane.drawPending) return;
    pane.quickPending = true;
    requestAnimationFrame(() => {
      pane.quickPending = false;
      if (pane.drawPending) return;
      pane.began = performance.now();
      clear(pane);
      pane.ctx.drawImage(pane.snapshot, 0, 0, v.width, v.height);
      drawDragged(pane);
      requestAnimationFrame(() => framePresented(pane, true));
    });
  }
  function keepSnapshot(pane) {
    if (pane.snapshot.width !== pane.canvas.width || pane.snapshot.height !== pane.canvas.height) {
      pane.snapshot.width = pane.canvas.width;
      pane.snapshot.height = pane.canvas.height;
    }
    pane.snapshotContext.drawImage(pane.canvas, 0, 0);
    Object.assign(pane.snapshotView, pane.drawnView);
  }

  // ---- view changes
  function resize() {
    for (const pane of panes) {
      const rect = pane.canvas.getBoundingClientRect(), v = pane.view;
      v.dpr = window.devicePixelRatio || 1;
      v.width = Math.max(1, rect.width);
      v.height = Math.max(1, rect.height);
      pane.canvas.width = Math.round(v.width * v.dpr);
      pane.canvas.height = Math.round(v.height * v.dpr);
    }
    requestDraw();
  }
  // Fits the world box [u0,u1]×[v0,v1] into a pane with a margin.
  const fitScale = (v, spanU, spanV) => 0.92 * Math.min(v.width / Math.max(spanU, 1), v.height / Math.max(spanV, 1));
  function fitBox(pane, u0, v0, u1, v1) {
    const v = pane.view;
    v.scale = fitScale(v, u1 - u0, v1 - v0);
    v.cx = (u0 + u1) / 2;
    v.cy = (v0 + v1) / 2;
    requestPaneDraw(pane);
  }
  function fitPane(pane) {
    const [bu, bv] = axisBounds(pane);
    fitBox(pane, bu[0], bv[0], bu[1], bv[1]);
  }
  function fit() { panes.forEach(fitPane); }
  // Zooming out stops at a scale of 1e-6, or at a tenth of the fitted scale
  // where that is smaller, so that a map with a node far out (its fit far
  // below 1e-6) zooms both ways from its fit instead of jumping in.
  function zoomAt(pane, factor, px, py) {
    const [bu, bv] = axisBounds(pane), least = Math.min(1e-6, fitScale(pane.view, bu[1] - bu[0], bv[1] - bv[0]) / 10);
    const v = pane.view, scale = Math.min(1e4, Math.max(least, v.scale * factor));
    const [u, w] = toWorld(pane, px, py);
    v.scale = scale;
    v.cx = u - (px - v.width / 2) / scale;
    v.cy = w + (py - v.height / 2) / scale;
    requestMove(pane);
  }
  function panBy(pane, dx, dy) {
    pane.view.cx -= dx / pane.view.scale;
    pane.view.cy += dy / pane.view.scale;
    requestMove(pane);
  }
  // Shows the given nodes in every pane, zoomed in on them with a margin
  // (at least MIN_SPAN world units across, so that a lone node shows its
  // surroundings), centred on their box.
  const MIN_SPAN = 160;
  function showNodes(slotList) {
    let shown = false;
    for (const pane of panes) {
      const [U, V] = axes(pane);
      let u0 = Infinity, v0 = Infinity, u1 = -Infinity, v1 = -Infinity;
      for (const slot of slotList) {
        const i = scene.indexOf(slot);
        if (i < 0 || !scene.model.placed[i]) continue;
        u0 = Math.min(u0, U[i]); u1 = Math.max(u1, U[i]); v0 = Math.min(v0, V[i]); v1 = Math.max(v1, V[i]);
      }
      if (u0 > u1) continue;
      shown = true;
      const v = pane.view, spanU = Math.max(u1 - u0, MIN_SPAN) * 1.25, spanV = Math.max(v1 - v0, MIN_SPAN) * 1.25;
      v.scale = Math.min(v.width / spanU, v.height / spanV);
      v.cx = (u0 + u1) / 2;
      v.cy = (v0 + v1) / 2;
      requestPaneDraw(pane);
    }
    return shown;
  }

  // ---- hit test: the nearest placed node within a few pixels of (px, py)
  function nodeAt(pane, px, py) {
    const m = scene.model, [U, V] = axes(pane), v = pane.view;
    const reach = Math.max(6, nodeSize(pane)), halfW = v.width / 2, halfH = v.height / 2;
    let best = -1, bestDistance = reach * reach;
    for (let i = 0; i < m.count; i++) {
      if (!m.placed[i]) continue;
      const dx = (U[i] - v.cx) * v.scale + halfW - px, dy = halfH - (V[i] - v.cy) * v.scale - py;
      const d = dx * dx + dy * dy;
      if (d < bestDistance) { best = i; bestDistance = d; }
    }
    return best;
  }


  // Frames drawn, for the page's inspect(): their times in a ring of the latest.
  const frameRecord = () => ({ frameTimes, frameQuick, frameCount, firstRenderMs });

  return {
    panes, top, side, visible, axes, axisBounds, toScreen, toWorld, nodeSize, requestDraw, requestPaneDraw, requestMove,
    requestPreview, resize, fitPane, fit, zoomAt, panBy, showNodes, nodeAt, frameRecord,
  };
}

// nodetools view: window.nodeView, the page's hooks for tests and scripts:
// inspect() (a read-only view of its state), screenPosition(), apply()
// (one edit as the mouse would do it), applyFinding(), fileBytes() and
// findings() (the objects of `check --json` for the bytes Save would give).
// Uses: from the viewer: the core (a getter: null while it loads), its
// document, state and marks, the panes, the findings panel and the edit controller.
function TestHook({ core, doc, state, marks, panes, top, side, visible, axes, toScreen, frameRecord, indexOf, panel, edits, checked, tooltip, $, lastRefresh }) {
  let firstCheckDone = false;
  checked.then(() => { firstCheckDone = true; });
  // Resolves once what the last event asked for is drawn.
  const drawn = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  return Object.freeze({
    inspect() {
      const { frameTimes, frameQuick, frameCount, firstRenderMs } = frameRecord();
      const recent = Math.min(frameCount, frameTimes.length);
      const settled = (pane) => !visible(pane) || (!pane.drawPending && !pane.quickPending && !pane.lastQuick && pane.lastFullMs > 0 &&
        pane.drawnView.cx === pane.view.cx && pane.drawnView.cy === pane.view.cy && pane.drawnView.scale === pane.view.scale);
      return {
        // The first frame drawn and the first check's findings shown.
        ready: firstRenderMs >= 0 && firstCheckDone,
        // Nothing left to draw: the canvases show full frames of the current views.
        settled: frameCount > 0 && panes.every(settled),
        firstRenderMs,
        frames: frameCount,
        // The latest frames, oldest first: {ms, quick} (quick: the last full frame moved).
        frameTimes: Array.from({ length: recent }, (_, n) => {
          const k = (frameCount - recent + n) % frameTimes.length;
          return { ms: frameTimes[k], quick: frameQuick[k] === 1 };
        }),
        summary: $('summary').textContent,
        centre: { x: top.view.cx, y: top.view.cy },
        scale: top.view.scale,
        side: { axis: side.axis, centre: { x: side.view.cx, y: side.view.cy }, scale: side.view.scale, shown: visible(side) },
        layout: $('map').dataset.layout,
        start: state.start >= 0 ? state.start : null,
        towards: state.towards,
        colourBy: state.colourBy,
        deepest: state.deepest,
        depths: state.start >= 0 ? Object.fromEntries(Array.from(doc.model.slots, (slot, i) => [slot, state.depth[i]])) : null,
        route: state.route,
        routeTo: state.routeTo >= 0 ? state.routeTo : null,
        highlighted: state.highlighted.slice(),
        tooltip: tooltip.hidden ? null : tooltip.textContent,
        status: $('status').textContent,
        edits: edits.lines(),
        redo: edits.undone(),
        // The time of the last edit, from its line to the map and the findings shown.
        lastEditMs: edits.lastEditMs(),
        // Its parts: {check, model, findings} in ms (the core's check, the model and colours, the findings shown).
        lastEditParts: lastRefresh(),
        findings: doc.findings.length,
        kindsShown: panel.kindsShown(),
        // The meredian cells outlined: [left, bottom, right, top] each.
        cells: marks.cells.map((cell) => cell.box),
      };
    },
    // Where a node is drawn in a pane ('top' or 'side'), in the page's CSS
    // pixels (null when it is not drawn there).
    screenPosition(slot, paneName = 'top') {
      const pane = paneName === 'side' ? side : top, i = indexOf(slot);
      if (i < 0 || !doc.model.placed[i] || !visible(pane)) return null;
      const [U, V] = axes(pane), rect = pane.canvas.getBoundingClientRect(), [x, y] = toScreen(pane, U[i], V[i]);
      return { x: rect.left + x, y: rect.top + y };
    },
    // Applies one line of the edit grammar as the mouse would; resolves once
    // it is drawn with {done, note} or {done: false, reason}.
    apply(line) {
      const result = edits.edit(String(line));
      return drawn().then(() => result);
    },
    // Applies the mend of the finding listed at `index` (what `fix --bridges
    // --only` adds for it), as its Apply control does; resolves once drawn with {done: [lines], refused: [...]}.
    applyFinding(index) {
      const result = edits.applyFinding(doc.findings[index]);
      return drawn().then(() => result);
    },
    // The bytes Save downloads.
    fileBytes() { return edits.bytes(); },
    // The findings listed, in their order, as `check --json` gives them for fileBytes().
    findings() { return core().findingsJson(); },
  });
}

// nodetools view: window.nodeView on the review page, its hooks for tests
// and scripts: inspect() (a read-only view of its state), changes() (what
// `nodetools diff --json OLD NEW` gives), screenPosition() and show().
// Uses: from the review page: the panes, the frame shown, the changes once found.
function ReviewHook({ drawn, frame, changes, show, ready, changesDrawnMs, findingsShownMs, $ }) {
  const { panes, top, side, visible, axes, toScreen, frameRecord } = drawn;
  return Object.freeze({
    inspect() {
      const { frameCount, firstRenderMs } = frameRecord();
      const settled = (pane) => !visible(pane) || (!pane.drawPending && !pane.quickPending && !pane.lastQuick && pane.lastFullMs > 0 &&
        pane.drawnView.cx === pane.view.cx && pane.drawnView.cy === pane.view.cy && pane.drawnView.scale === pane.view.scale);
      return {
        // The first frame drawn and the changes found and shown, the findings' too.
        ready: firstRenderMs >= 0 && ready(),
        settled: frameCount > 0 && panes.every(settled),
        firstRenderMs,
        // The first frame with the changes of the nodes and links drawn
        // (the first frame the page draws; the checks come after it).
        changesDrawnMs: changesDrawnMs(),
        // When the findings' changes were listed too (-1 before).
        findingsShownMs: findingsShownMs(),
        shown: frame().shown,
        summary: $('summary').textContent,
        status: $('status').textContent,
        highlighted: frame().state.highlighted.slice(),
        layout: $('map').dataset.layout,
        centre: { x: top.view.cx, y: top.view.cy },
        scale: top.view.scale,
      };
    },
    changes: () => changes(),
    // Where a node is drawn in a pane ('top' or 'side'), in the page's CSS
    // pixels (null when it is not drawn there): a slot of the new map, or
    // with version 'old' of the old one.
    screenPosition(slot, paneName = 'top', version = 'new') {
      const pane = paneName === 'side' ? side : top, f = frame();
      const i = f.indexOf(version === 'old' ? ReviewScene.OLD + slot : slot);
      if (!(slot >= 0 && slot < ReviewScene.OLD) || i < 0 || !f.model.placed[i] || !visible(pane)) return null;
      const [U, V] = axes(pane), rect = pane.canvas.getBoundingClientRect(), [x, y] = toScreen(pane, U[i], V[i]);
      return { x: rect.left + x, y: rect.top + y };
    },
    // Shows 'old', 'new' or 'both', as the control does.
    show(shown) { show(shown); },
  });
}

// nodetools view: the pointer, wheel and keys on the panes: drag to pan,
// wheel and keys to zoom and pan, the fit and zoom buttons, the tooltip
// under the pointer; a click and an edit drag are handed on.
// Uses: MapPanes (panes.js); from its page: `slotOf` (the slot of node i),
// `dragsEdit` (whether a drag from node i edits), `clicked`, `editDragged`,
// `showTooltip` and `keys` (more actions by key).
function PaneInput({ panes: drawn, slotOf, dragsEdit, clicked, editDragged, showTooltip, keys }) {
  const { panes, top, side, visible, nodeAt, panBy, zoomAt, fit, requestPaneDraw, requestPreview, resize } = drawn;
  let drag = null;  // {pane, mode: 'pan' | 'edit', slot, x, y, moved}
  const pointer = { pane: null, x: 0, y: 0, pending: false };
  function localPoint(pane, event) {
    const rect = pane.canvas.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  }

  function listen(pane) {
    const canvas = pane.canvas;
    canvas.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      const p = localPoint(pane, event), i = nodeAt(pane, p.x, p.y);
      drag = { pane, mode: dragsEdit(i) ? 'edit' : 'pan', slot: i >= 0 ? slotOf(i) : -1, x: p.x, y: p.y, moved: false,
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
      if (done.mode === 'edit' && done.moved) { editDragged(pane, done, p, i); return; }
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
  panes.forEach(listen);

  const typing = (target) => target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement;
  window.addEventListener('keydown', (event) => {
    if (typing(event.target)) return;
    if ((event.ctrlKey || event.metaKey) && !event.altKey) {
      const key = event.key.toLowerCase();
      if (key === 'z' && !event.shiftKey) { event.preventDefault(); keys.undo?.(); } else if (key === 'y' || (key === 'z' && event.shiftKey)) { event.preventDefault(); keys.redo?.(); }
      return;
    }
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const pane = visible(top) ? top : side, step = 80, mid = () => [pane.view.width / 2, pane.view.height / 2];
    const actions = {
      '+': () => zoomAt(pane, 1.25, ...mid()), '=': () => zoomAt(pane, 1.25, ...mid()),
      '-': () => zoomAt(pane, 0.8, ...mid()), f: fit, F: fit, 0: fit,
      ArrowLeft: () => panBy(pane, step, 0), ArrowRight: () => panBy(pane, -step, 0),
      ArrowUp: () => panBy(pane, 0, step), ArrowDown: () => panBy(pane, 0, -step),
      ...keys.more,
    };
    const action = actions[event.key];
    if (action) { event.preventDefault(); action(); }
  });
  window.addEventListener('resize', resize);
  const $ = (id) => document.getElementById(id);
  $('fit').addEventListener('click', fit);
  $('zoom-in').addEventListener('click', () => panes.forEach((p) => zoomAt(p, 1.25, p.view.width / 2, p.view.height / 2)));
  $('zoom-out').addEventListener('click', () => panes.forEach((p) => zoomAt(p, 0.8, p.view.width / 2, p.view.height / 2)));

  return { drag: () => drag };
}

// nodetools view: the edit tools on the panes: a click adds or deletes a
// node, a drag from a node links, unlinks, moves or merges, each made into
// a line of `nodetools edit --ops` for the edit controller.
// Uses: a MapState (map_state.js), MapPanes (panes.js), the edit controller
// (edit_controller.js, a getter) and the page's text of a coordinate.
function EditTools({ map, panes, edits, floatText, dragTools }) {
  const { axes, toWorld, requestPaneDraw } = panes;
  const state = map.state;
  // Whether a drag from node i (-1: none) edits the map.
  const dragsEdit = (i) => state.editing && i >= 0 && dragTools.has(state.tool);

  // A click's edit, if the tool makes one there; whether it did.
  function clickEdit(pane, p, i) {
    if (state.editing && state.tool === 'add' && i < 0) { edits().edit('add ' + newPosition(pane, p).join(' ')); return true; }
    if (state.editing && state.tool === 'delete' && i >= 0) { edits().edit('delete ' + map.doc.model.slots[i]); return true; }
    return false;
  }

  // A coordinate typed by hand would be short: positions placed with the
  // mouse are rounded to hundredths.
  const rounded = (value) => String(Math.round(value * 100) / 100);
  // The position under the pointer; the coordinate the pane does not show
  // comes from `keep` (a node's own), else from the nearest node on screen.
  function newPosition(pane, p, keep) {
    const [u, v] = toWorld(pane, p.x, p.y).map(rounded);
    const m = map.doc.model;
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

  // A drag of an edit tool let go over node i (-1: none).
  function editDragged(pane, done, p, i) {
    const from = done.slot, to = i >= 0 ? map.doc.model.slots[i] : -1;
    if (state.tool === 'move') {
      const j = map.indexOf(from), m = map.doc.model;
      const keep = pane.axis === 'xy' ? m.wz[j] : pane.axis === 'xz' ? m.wy[j] : m.wx[j];
      edits().edit('move ' + from + ' ' + newPosition(pane, p, keep).join(' '));
      return;
    }
    if (to < 0 || to === from) { requestPaneDraw(pane); return; }
    // Merge: the node dragged goes into the one it is dropped on.
    edits().edit(state.tool === 'merge' ? 'merge ' + to + ' ' + from : state.tool + ' ' + from + ' ' + to);
  }

  return { dragsEdit, clickEdit, editDragged };
}

// nodetools view: what the page says of the map: a node's tooltip (its
// slot, position, links, depth and findings), the status line, and the
// status of the choice of nodes (depths from one, the route to a second).
// Uses: a MapState (map_state.js), the page's text of a coordinate.
function NodeInfo(map, floatText) {
  const $ = (id) => document.getElementById(id);
  const tooltip = $('tooltip');
  const units = (length) => length.toFixed(1) + ' units';

  // The findings on a node, for its tooltip.
  const findingsOn = (slot) => map.doc.findings.filter((f) => f.slots.includes(slot));
  function slotList(indices, limit) {
    const shown = indices.slice(0, limit).map((i) => map.doc.model.slots[i]).join(', ');
    return indices.length > limit ? shown + ', … (' + indices.length + ')' : shown || '—';
  }
  function nodeText(i) {
    const m = map.doc.model, state = map.state;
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
  // The tooltip of node i beside the pointer, kept inside the map; none for -1.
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

  function describeChoice() {
    const state = map.state;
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

  return { tooltip, nodeText, showTooltip, setStatus, describeChoice, units };
}

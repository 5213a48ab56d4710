// nodetools view: the marks of the findings shown, as the registry says: a
// ring of its severity at the node it is reported at (every node of a
// note), a tint under an area in its kind's colour, a wide line under a
// link; the links findings suggest, dashed; and the key of the tints and
// dashes (element #mark-legend).
// Uses: a MapState (map_state.js), the kinds (findings_panel.js), the colours.
function MapMarks(map, colours, kinds, severityRank, legend) {
  let worstOn = new Uint8Array(0), tints = [], markedLinks = [], suggestedLinks = [];
  const markColours = [colours.error, colours.warning, colours.note];
  const tintOf = (kind) => (colours.areas && colours.areas[kind]) || colours.area;

  // Node indices change when nodes come and go: the marks wait for the findings.
  function fitModel() {
    const count = map.doc.model.count;
    if (worstOn.length !== count) { worstOn = new Uint8Array(count).fill(3); tints = []; markedLinks = []; suggestedLinks = []; }
  }

  // The marks of the findings `shown` lets through.
  function remark(shown) {
    const indexOf = map.indexOf;
    worstOn = new Uint8Array(map.doc.model.count).fill(3);
    const tinted = new Map(), markOf = new Map(), tintCounts = new Map();
    markedLinks = [];
    suggestedLinks = [];
    let suggestions = 0;
    const drawnPairs = new Set();
    for (const finding of map.doc.findings) {
      if (!markOf.has(finding.kind)) markOf.set(finding.kind, kinds.mark(finding.kind));
      const mark = markOf.get(finding.kind);
      if (!shown(finding)) continue;
      for (const [from, to] of finding.suggested) {
        const a = indexOf(from), b = indexOf(to), pair = Math.min(a, b) * 4096 + Math.max(a, b);
        // Both ways along one line are drawn once, so that the dashes stay apart.
        if (a >= 0 && b >= 0 && !drawnPairs.has(pair)) { drawnPairs.add(pair); suggestedLinks.push([a, b]); }
        suggestions++;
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
    showMarkLegend(tintCounts, suggestions);
  }

  // One row per area kind tinted and one for the suggested links.
  function showMarkLegend(tintCounts, suggestions) {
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

  return {
    fitModel, remark, markColours,
    get worstOn() { return worstOn; }, get tints() { return tints; }, get markedLinks() { return markedLinks; },
    get suggestedLinks() { return suggestedLinks; },
  };
}

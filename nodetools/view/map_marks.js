// nodetools view: the marks of the findings shown, as the core marks them
// (the rules draw --mark follows): a ring of its severity at the nodes the
// core names, a tint under an area in its kind's colour, the outline of a
// meredian cell, a wide line under a link; the links findings suggest,
// dashed; and the key of the tints and dashes (element #mark-legend).
// Uses: a MapState (map_state.js, its findings and their marks from the
// core), the colours, the order of the severities.
function MapMarks(map, colours, severityRank, legend) {
  let worstOn = new Uint8Array(0), tints = [], cells = [], markedLinks = [], suggestedLinks = [];
  const markColours = Object.keys(severityRank).map((severity) => colours[severity]);
  const tintOf = (kind) => (colours.areas && colours.areas[kind]) || colours.area;

  // Node indices change when nodes come and go: the marks wait for the findings.
  function fitModel() {
    const count = map.doc.model.count;
    if (worstOn.length !== count) { worstOn = new Uint8Array(count).fill(3); tints = []; cells = []; markedLinks = []; suggestedLinks = []; }
  }

  // The links a finding suggests, each pair of nodes once: both ways along
  // one line are drawn once, so that the dashes stay apart. `suggestions`
  // collects each link once, however many findings it mends.
  function addSuggested(finding, drawnPairs, suggestions) {
    for (const [from, to] of finding.suggested) {
      const a = map.indexOf(from), b = map.indexOf(to), pair = Math.min(a, b) * 4096 + Math.max(a, b);
      if (a >= 0 && b >= 0 && !drawnPairs.has(pair)) { drawnPairs.add(pair); suggestedLinks.push([a, b]); }
      suggestions.add(from * 4096 + to);
    }
  }

  // The marks of the findings `shown` lets through.
  function remark(shown) {
    const { doc, indexOf } = map, marks = doc.marks;
    worstOn = new Uint8Array(doc.model.count).fill(3);
    const tinted = new Map(), tintCounts = new Map(), drawnPairs = new Set();
    cells = [];
    markedLinks = [];
    suggestedLinks = [];
    const suggestions = new Set();
    doc.findings.forEach((finding, f) => {
      if (!shown(finding)) return;
      addSuggested(finding, drawnPairs, suggestions);
      const shape = marks ? marks.shape(f) : 'none', rank = severityRank[finding.severity];
      if (shape === 'none') return;
      const nodes = Array.from(marks.slots(f), indexOf).filter((i) => i >= 0);
      if (shape === 'tint') {
        if (!tinted.has(finding.kind)) tinted.set(finding.kind, []);
        tinted.get(finding.kind).push(...nodes);
        tintCounts.set(finding.kind, (tintCounts.get(finding.kind) || 0) + 1);
      } else if (shape === 'cell') {
        cells.push({ box: marks.cell(f), rank });
      } else if (shape === 'link') {
        if (nodes.length === 2) markedLinks.push([nodes[0], nodes[1], rank]);
      } else {
        for (const i of nodes) if (rank < worstOn[i]) worstOn[i] = rank;
      }
    });
    tints = [...tinted].map(([kind, nodes]) => ({ kind, colour: tintOf(kind), nodes: Int32Array.from(nodes) }));
    showMarkLegend(tintCounts, suggestions.size);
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
    get worstOn() { return worstOn; }, get tints() { return tints; }, get cells() { return cells; },
    get markedLinks() { return markedLinks; }, get suggestedLinks() { return suggestedLinks; },
  };
}

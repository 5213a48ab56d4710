// nodetools view: the findings of the core's last check as the page shows
// them: the list refreshed after each check (the finding chosen keeps its
// place), a finding chosen and its nodes highlighted and shown, the slot
// box, and the summary line.
// Uses: a MapState (map_state.js), MapPanes (panes.js), NodeInfo
// (node_info.js); from the page: the core and the findings panel (getters),
// remark (the marks of the findings shown), the page data's summary.
function FindingSelection({ map, core, panel, panes, info, remark, summary }) {
  const $ = (id) => document.getElementById(id);
  const { doc, state, indexOf } = map;
  const { requestDraw, showNodes } = panes;

  function highlight(slotsShown, finding) {
    state.highlighted = slotsShown;
    state.selectedFinding = finding;
    panel().select(finding);
    requestDraw();
  }
  function selectFinding(f) {
    const finding = doc.findings[f];
    const shown = Array.from(finding.slots).filter((slot) => indexOf(slot) >= 0);
    highlight(shown, f);
    const placed = showNodes(shown);
    info.setStatus(finding.severity + ' ' + finding.kind + ': ' + finding.message + (placed ? '' : ' (no position to show)'));
  }
  $('jump').addEventListener('submit', (event) => {
    event.preventDefault();
    const text = $('slot').value.trim(), slot = Number(text);
    const i = Number.isInteger(slot) ? indexOf(slot) : -1;
    if (i < 0) { info.setStatus(text === '' ? '' : 'slot ' + text + ' holds no node'); return; }
    highlight([slot], -1);
    info.setStatus(showNodes([slot]) ? info.nodeText(i).split('\n').slice(0, 2).join(' · ') : 'slot ' + slot + ' has no finite position');
  });

  let shownDigest = null;
  function showFindings() {
    const chosen = doc.findings[state.selectedFinding];
    doc.findings = core().findings();
    doc.marks = core().marks();
    doc.checked = true;
    // The finding chosen keeps its place in the new list (found by its
    // kind's identity, as baselines find it: an area that grew is the same
    // area), or is no longer chosen when the edit made it go.
    state.selectedFinding = chosen ? core().paired(chosen) : -1;
    // The list is built again only when the findings changed (a list kept
    // names them by their place, which is theirs in the new check too).
    const digest = core().digest();
    if (digest !== shownDigest) panel().rebuild();
    shownDigest = digest;
    panel().select(state.selectedFinding);
    remark();
    $('summary').textContent = summaryText();
  }

  function plural(n, word) { return n + ' ' + word + (n === 1 ? '' : 's'); }
  function summaryText() {
    const s = doc.checked ? core().summary() : summary;
    return plural(s.nodes, 'node') + ', ' + plural(s.links, 'link') + ' · findings: ' + plural(s.errors, 'error') +
      ', ' + plural(s.warnings, 'warning') + ', ' + plural(s.notes, 'note');
  }

  return { highlight, selectFinding, showFindings, summaryText };
}

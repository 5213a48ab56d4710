// nodetools view: the review page's list of the changes (element #changes)
// as `nodetools diff` gives them: nodes added, removed, moved, with other
// bits, renumbered; links added, removed, two-way and one-way now; the
// findings fixed, new and changed (while they are missing, a line says
// they are being checked). A group shows its first rows, more on
// asking; a row names the nodes it is about (by key, as ReviewScene), and a
// click on it calls `choose` with them.
// Uses: the changes (`diff --json`'s object); ReviewScene.OLD.
function ReviewList(container, changes, choose) {
  const OLD = ReviewScene.OLD, ROWS = 200;
  const position = (p) => '(' + p.map((v) => (v === null ? 'NaN' : v)).join(', ') + ')';
  const arrow = ([a, b]) => a + ' → ' + b;
  const findingRow = (prefix, offset) => (f) => ({
    text: prefix + f.severity + ' ' + f.kind + ': ' + f.message, keys: f.slots.map((s) => s + offset) });
  // The groups in the order of `diff`'s text: [noun, what, rows].
  const groups = [
    ['node', 'added', changes.nodes_added.map((s) => ({ text: '+ node ' + s, keys: [s] }))],
    ['node', 'removed', changes.nodes_removed.map((s) => ({ text: '- node ' + s, keys: [OLD + s] }))],
    ['node', 'moved', changes.nodes_moved.map((m) => ({
      text: '~ node ' + m.slot + ' moved ' + (m.distance === null ? 'an unknown distance' : m.distance.toFixed(1) + ' units') +
        ': ' + position(m.from) + ' → ' + position(m.to), keys: [m.slot] }))],
    ['node', 'with other bits', changes.bits_changed.map((b) => ({ text: '~ node ' + b.slot + ' bits ' + b.from + ' → ' + b.to, keys: [b.slot] }))],
    ['node', 'renumbered', changes.renumbered.map(([o, n]) => ({ text: '~ slot ' + o + ' is slot ' + n + ' now', keys: [n] }))],
    ['link', 'added (+)', changes.links_added.map((l) => ({ text: '+ link ' + arrow(l), keys: l }))],
    ['link', 'removed (-)', changes.links_removed.map((l) => ({ text: '- link ' + arrow(l), keys: l.map((s) => OLD + s) }))],
    ['link', 'two-way now', changes.links_now_two_way.map((l) => ({ text: '↔ ' + arrow(l) + ' is two-way now', keys: l }))],
    ['link', 'one-way now', changes.links_now_one_way.map((l) => ({ text: '→ ' + arrow(l) + ' is one-way now', keys: l }))],
    ['finding', 'fixed', (changes.findings_fixed || []).map(findingRow('fixed: ', OLD))],
    ['finding', 'new', (changes.findings_new || []).map(findingRow('', 0))],
    ['finding', 'changed', (changes.findings_changed || []).map((c) => findingRow('', 0)(c.after))],
  ].filter(([, , rows]) => rows.length > 0);
  const title = (noun, what, count) => count + ' ' + noun + (count === 1 ? ' ' : 's ') + what;

  let selected = null;
  function rowButton(row) {
    const item = document.createElement('li'), button = document.createElement('button');
    button.type = 'button';
    button.textContent = row.text;
    button.addEventListener('click', () => {
      if (selected) selected.classList.remove('selected');
      selected = button;
      button.classList.add('selected');
      choose(row.keys, row.text);
    });
    item.appendChild(button);
    return item;
  }
  // A group's rows from `from`, ROWS at a time, with a control for the next ones.
  function showRows(list, rows, from) {
    rows.slice(from, from + ROWS).forEach((row) => list.appendChild(rowButton(row)));
    if (from + ROWS >= rows.length) return;
    const item = document.createElement('li'), more = document.createElement('button');
    more.type = 'button';
    more.className = 'more';
    more.textContent = 'show ' + Math.min(ROWS, rows.length - from - ROWS) + ' more of ' + (rows.length - from - ROWS);
    more.addEventListener('click', () => { item.remove(); showRows(list, rows, from + ROWS); });
    item.appendChild(more);
    list.appendChild(item);
  }
  container.textContent = '';
  // The findings' changes come once both maps are checked.
  const checking = changes.findings_fixed === undefined;
  if (groups.length === 0) {
    container.textContent = checking ? 'no change of nodes or links; checking the findings…' : 'no change';
    return { summary: checking ? '' : 'no change' };
  }
  for (const [noun, what, rows] of groups) {
    const details = document.createElement('details'), head = document.createElement('summary'), list = document.createElement('ul');
    details.open = true;
    head.textContent = title(noun, what, rows.length);
    details.append(head, list);
    showRows(list, rows, 0);
    container.appendChild(details);
  }
  if (checking) {
    const note = document.createElement('p');
    note.className = 'hint';
    note.textContent = 'checking the findings…';
    container.appendChild(note);
  }
  return { summary: groups.map(([noun, what, rows]) => title(noun, what, rows.length)).join(', ') };
}

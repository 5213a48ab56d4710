// nodetools view: the findings panel: the kinds of the check's registry,
// switches for each severity and kind, and the findings grouped by severity
// and kind, each group opened whole a page at a time; a finding with
// suggested links has an Apply control that adds them as edits.
// Uses: the core's kinds and findings (core_client.js), through the viewer.

// The registry of finding kinds the core gives: each kind's severity (as
// the map's rules set it), whether they report it, how it is marked (node,
// area, cell, link, none) and its summary.
function Kinds(list) {
  let registry = new Map();
  const entry = (kind) => registry.get(kind) || {};
  const kinds = {
    // The registry, once the core gives it.
    set(kindList) { registry = new Map(kindList.map((kind) => [kind.name, kind])); },
    severity: (kind) => entry(kind).severity || 'note',
    mark: (kind) => entry(kind).mark || 'node',
    summary: (kind) => entry(kind).summary || '',
  };
  kinds.set(list);
  return kinds;
}

function FindingsPanel({ container, severities, kinds, markColours, severityRank, findings, onSelect, onFilter, onApply }) {
  const PAGE = 200;
  const hiddenKinds = new Set(), hiddenSeverities = new Set();
  const pageOf = new Map(), openGroups = new Set(), closedGroups = new Set();
  let buttons = new Map(), selected = -1;

  const shown = (finding) => !hiddenKinds.has(finding.kind) && !hiddenSeverities.has(finding.severity);

  function checkbox(checked, label, onChange) {
    const input = document.createElement('input');
    input.type = 'checkbox';
    input.checked = checked;
    input.setAttribute('aria-label', label);
    input.addEventListener('change', () => onChange(input.checked));
    return input;
  }
  function toggle(set, key, on) {
    if (on) set.delete(key); else set.add(key);
    rebuild();
    onFilter();
  }

  function severitySwitches(counts) {
    severities.textContent = '';
    for (const severity of Object.keys(severityRank)) {
      const count = counts[severity] || 0;
      const label = document.createElement('label');
      label.className = 'switch';
      label.dataset.severity = severity;
      const dot = document.createElement('span');
      dot.className = 'severity';
      dot.style.background = markColours[severityRank[severity]];
      label.append(checkbox(!hiddenSeverities.has(severity), 'show ' + severity + 's', (on) => toggle(hiddenSeverities, severity, on)),
        dot, severity + 's (' + count + ')');
      severities.append(label);
    }
  }

  function slotLabel(list) {
    if (list.length === 1) return 'slot ' + list[0];
    const first = list.slice(0, 6).join(', ');
    return 'slots ' + (list.length > 6 ? first + ', … (' + list.length + ')' : first);
  }

  function findingButton(list, f) {
    const finding = list[f];
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.finding = String(f);
    button.textContent = slotLabel(finding.slots) + ': ' + finding.message;
    if (f === selected) button.classList.add('selected');
    button.addEventListener('click', () => onSelect(f));
    buttons.set(f, button);
    const item = document.createElement('li');
    item.append(button);
    if (finding.suggested.length > 0 || finding.merges.length > 0) item.append(applyButton(finding));
    return item;
  }
  // "the suggested link", "the 6 suggested links", "1 merge and 3 links".
  function applyLabel({ merges, links }) {
    const count = (n, word) => (n === 1 ? 'the suggested ' + word : 'the ' + n + ' suggested ' + word + 's');
    if (merges === 0) return count(links, 'link');
    if (links === 0) return count(merges, 'merge');
    return merges + (merges === 1 ? ' merge' : ' merges') + ' and ' + links + (links === 1 ? ' link' : ' links');
  }
  // Makes what fix --bridges --only makes for the finding, as edit lines
  // (`merge A B`, `link A B`); the label counts them all.
  function applyButton(finding) {
    const apply = document.createElement('button');
    apply.type = 'button';
    apply.className = 'apply';
    apply.dataset.apply = String(finding.index);
    const mend = finding.mend;
    apply.textContent = 'Apply ' + applyLabel(mend);
    apply.title = mend.lines.join('\n');
    apply.addEventListener('click', () => onApply(finding));
    return apply;
  }

  // One page of a group's findings, with buttons to the other pages.
  function fillGroup(body, key, members, list) {
    body.textContent = '';
    const pages = Math.ceil(members.length / PAGE);
    const page = Math.min(pageOf.get(key) || 0, pages - 1);
    const items = document.createElement('ul');
    for (const f of members.slice(page * PAGE, (page + 1) * PAGE)) items.append(findingButton(list, f));
    body.append(items);
    if (pages <= 1) return;
    const pager = document.createElement('div');
    pager.className = 'pager';
    const go = (to) => { pageOf.set(key, to); fillGroup(body, key, members, findings()); };
    const button = (text, to, title) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = text;
      b.title = title;
      b.disabled = to < 0 || to >= pages || to === page;
      b.addEventListener('click', () => go(to));
      return b;
    };
    const where = document.createElement('span');
    where.textContent = (page * PAGE + 1) + '–' + Math.min(members.length, (page + 1) * PAGE) + ' of ' + members.length;
    pager.append(button('«', 0, 'first page'), button('‹', page - 1, 'previous page'), where,
      button('›', page + 1, 'next page'), button('»', pages - 1, 'last page'));
    body.append(pager);
  }

  function rebuild() {
    const list = findings();
    buttons = new Map();
    // Groups by severity, then kind, in the order met (the keys made once per group).
    const groups = new Map(), count = {}, bySeverity = new Map();
    for (let f = 0; f < list.length; f++) {
      const { severity, kind } = list[f];
      count[severity] = (count[severity] || 0) + 1;
      let kinds = bySeverity.get(severity);
      if (!kinds) bySeverity.set(severity, (kinds = new Map()));
      let members = kinds.get(kind);
      if (!members) {
        kinds.set(kind, (members = []));
        groups.set(severity + ' ' + kind, members);
      }
      members.push(f);
    }
    severitySwitches(count);
    container.textContent = '';
    if (list.length === 0) { container.textContent = 'none'; return; }
    for (const [key, members] of groups) container.append(group(key, members, list));
  }

  // A group's heading with its switch; its findings are listed once it is open.
  function group(key, members, list) {
    const first = list[members[0]], on = shown(first);
    const details = document.createElement('details');
    details.dataset.kind = first.kind;
    details.dataset.severity = first.severity;
    details.classList.toggle('off', !on);
    const summary = document.createElement('summary');
    summary.title = kinds.summary(first.kind);
    const dot = document.createElement('span');
    dot.className = 'severity';
    dot.style.background = markColours[severityRank[first.severity]];
    summary.append(checkbox(!hiddenKinds.has(first.kind), 'show ' + first.kind, (show) => toggle(hiddenKinds, first.kind, show)),
      dot, key + ' (' + members.length + ')');
    details.append(summary);
    if (!on) return details;
    const body = document.createElement('div');
    details.append(body);
    const fill = () => { if (details.open && !body.firstChild) fillGroup(body, key, members, findings()); };
    details.addEventListener('toggle', () => {
      (details.open ? openGroups : closedGroups).add(key);
      (details.open ? closedGroups : openGroups).delete(key);
      fill();
    });
    details.open = !closedGroups.has(key) && (members.length <= 50 || openGroups.has(key));
    fill();
    return details;
  }

  function select(f) {
    for (const button of container.querySelectorAll('button.selected')) button.classList.remove('selected');
    selected = f;
    if (buttons.has(f)) buttons.get(f).classList.add('selected');
  }

  function kindsShown() {
    const result = {};
    for (const f of findings()) result[f.kind] = !hiddenKinds.has(f.kind) && !hiddenSeverities.has(f.severity);
    return result;
  }

  return { rebuild, select, shown, kindsShown };
}

// nodetools view DIR -o OUTDIR: the index's sorting by any column and its
// filters by severity and kind, over the rows the program wrote; and
// window.packView.maps(), each map's counts and page for tests and scripts.
'use strict';
(function () {
  const data = JSON.parse(document.getElementById('pack-data').textContent);
  const body = document.getElementById('rows');
  const rows = Array.from(body.rows).map((tr, k) => ({ tr, map: data.maps[k], worst: tr.cells[7].textContent }));
  const severity = document.getElementById('severity'), kind = document.getElementById('kind');
  const shown = document.getElementById('shown');

  function addOptions(select, names) {
    for (const name of names) {
      const option = document.createElement('option');
      option.value = option.textContent = name;
      select.append(option);
    }
  }
  addOptions(severity, data.severities);
  // Only the kinds some map reports.
  addOptions(kind, data.kinds.filter((name) => rows.some((row) => row.tr.dataset.kinds.split(' ').includes(name))));

  function filter() {
    let count = 0;
    for (const { tr } of rows) {
      const visible = (!severity.value || tr.dataset.severities.split(' ').includes(severity.value)) &&
        (!kind.value || tr.dataset.kinds.split(' ').includes(kind.value));
      tr.hidden = !visible;
      if (visible) count++;
    }
    shown.textContent = count === rows.length ? '' : `showing ${count} of ${rows.length} maps`;
  }
  severity.addEventListener('change', filter);
  kind.addEventListener('change', filter);

  const value = (row, column) => (column === 'name' ? row.map.file : column === 'worst' ? row.worst : row.map[column]);
  let sorted = { column: null, descending: false };
  function sortBy(column) {
    const descending = sorted.column === column ? !sorted.descending : column !== 'name' && column !== 'worst';
    sorted = { column, descending };
    const order = rows.map((row, k) => [row, k]).sort(([a, i], [b, j]) => {
      const x = value(a, column), y = value(b, column);
      const compared = typeof x === 'number' ? x - y : String(x).localeCompare(String(y));
      return (descending ? -compared : compared) || i - j;
    });
    body.append(...order.map(([row]) => row.tr));
    for (const button of document.querySelectorAll('th button')) {
      if (button.dataset.sort === column) button.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
      else button.removeAttribute('aria-sort');
    }
  }
  for (const button of document.querySelectorAll('th button')) button.addEventListener('click', () => sortBy(button.dataset.sort));

  window.packView = Object.freeze({
    // One {file, nodes, links, errors, warnings, notes, page} per map, in the order of the run.
    maps: () => data.maps.map((map) => ({ ...map })),
    // The files of the rows shown, top to bottom.
    shownFiles: () => Array.from(body.rows).filter((tr) => !tr.hidden).map((tr) => rows.find((row) => row.tr === tr).map.file),
    sortBy,
    filter(by) {
      severity.value = by.severity || '';
      kind.value = by.kind || '';
      filter();
    },
  });
})();

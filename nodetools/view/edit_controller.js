// nodetools view: the edit controller: edit lines from the mouse, the test
// hook and the Apply control of a finding, applied by the page's core as
// `nodetools edit` applies them; undo and redo; the edit list, the tools,
// Copy edits and Save. After each change the viewer's refresh() redraws the
// map and the findings of the core's new check.
// Uses: EditHistory, copyText, downloadFile (edit_history.js); from the
// viewer: the core (null while it loads), its state, setStatus, requestDraw,
// refresh, summaryText.
function EditController({ core, state, setStatus, requestDraw, refresh, summaryText }) {
  const $ = (id) => document.getElementById(id);
  const history = EditHistory(core);
  // Until the core is loaded (a moment after the first frame) no edit can be made.
  const LOADING = 'the page is still loading its core';
  const plural = (n, word) => n + ' ' + word + (n === 1 ? '' : 's');
  let lastEditMs = -1;

  // Every change ends here: the map and the findings follow, timed.
  function changed(began) {
    refresh();
    showEdits();
    lastEditMs = performance.now() - began;
  }

  function edit(line) {
    if (!core()) { setStatus(LOADING); return { done: false, reason: LOADING }; }
    const began = performance.now(), result = history.apply(line);
    if (!result.done) {
      setStatus(result.reason.startsWith('note: ') || result.reason === 'nothing to do' ? result.reason : 'not done: ' + line + ': ' + result.reason);
      requestDraw();
      return result;
    }
    changed(began);
    setStatus(result.line + (result.note ? ': ' + result.note : ''));
    return { done: true, note: result.note };
  }
  // What `fix --bridges --only` makes for the finding: its merges and links
  // and those of the pieces they lead into, as edit lines (`merge KEPT
  // MERGED`, `link FROM TO`), one undo.
  function applyFinding(finding) {
    if (!core()) { setStatus(LOADING); return { done: [], refused: [] }; }
    const began = performance.now(), done = [], refused = [];
    const lines = core().mend(finding.index).lines;
    history.applyAll(lines).forEach((result, k) => {
      if (result.done) done.push(result.line); else refused.push(lines[k] + ': ' + result.reason);
    });
    if (done.length > 0) changed(began);
    setStatus((done.length > 0 ? 'applied ' + done.join(', ') : 'nothing applied') + (refused.length > 0 ? '; not done: ' + refused.join('; ') : ''));
    return { done, refused };
  }
  function undo() {
    if (!core()) return;
    const began = performance.now(), line = history.undo();
    if (line === null) return;
    changed(began);
    setStatus('undone: ' + line);
  }
  function redo() {
    if (!core()) return;
    const began = performance.now(), line = history.redo();
    if (line === null) return;
    changed(began);
    setStatus('redone: ' + line);
  }
  function showEdits() {
    const lines = history.lines();
    $('edit-lines').value = lines.join('\n');
    $('undo').disabled = lines.length === 0;
    $('redo').disabled = history.undone().length === 0;
    $('edit-count').textContent = lines.length === 0 ? 'no edits' : plural(lines.length, 'edit');
    $('summary').textContent = summaryText();
  }
  function setEditing(on) {
    state.editing = on;
    $('edit-mode').checked = on;
    $('tools').hidden = !on;
    for (const canvas of [$('canvas'), $('side-canvas')]) canvas.classList.toggle('editing', on);
  }

  $('edit-mode').addEventListener('change', (event) => setEditing(event.target.checked));
  document.querySelectorAll('input[name="tool"]').forEach((input) => {
    input.addEventListener('change', () => { if (input.checked) state.tool = input.value; });
  });
  $('undo').addEventListener('click', undo);
  $('redo').addEventListener('click', redo);
  // The lines with a newline each, as an --ops file holds them.
  $('copy-edits').addEventListener('click', () => {
    const lines = history.lines();
    copyText($('edit-lines'), lines.map((line) => line + '\n').join(''))
      .then((copied) => setStatus(copied ? 'copied ' + plural(lines.length, 'line') : 'select the lines and copy them'));
  });
  $('save').addEventListener('click', () => {
    const title = JSON.parse($('map-data').textContent).title;
    downloadFile(history.bytes(), title);
    setStatus('saved ' + title + ' with ' + plural(history.lines().length, 'edit'));
  });

  return {
    edit, applyFinding, undo, redo, showEdits, setEditing,
    lines: () => history.lines(), undone: () => history.undone(), bytes: () => (core() ? history.bytes() : null),
    lastEditMs: () => lastEditMs,
  };
}

// nodetools view: the edits of the page as lines of `nodetools edit --ops`,
// with undo and redo, applied by the page's core; and the two ways out of
// the page: the lines copied, the file downloaded.
// Uses: the core (core_client.js).

// The edit lines done on the core's map and those undone; `core()` gives the core.
function EditHistory(core) {
  // Lines in groups, one undo each: an Apply's links are one group.
  let groups = [], undone = [];
  const flat = (list) => list.flat();
  return {
    bytes: () => core().bytes(),
    lines: () => flat(groups),
    // The lines undo took back, the next to redo first.
    undone: () => flat(undone.slice().reverse()),
    // Applies a line by the rules of `nodetools edit`: {done: true, line,
    // note} when it changed the file (the line in its plain spelling), else
    // {done: false, reason} (refused, or a no-op).
    apply(line) {
      return this.applyAll([line])[0];
    },
    // Applies lines as one group, one undo for those done; a result each.
    applyAll(list) {
      const results = list.map((line) => core().apply(line)), done = results.filter((r) => r.done).map((r) => r.line);
      if (done.length > 0) { groups.push(done); undone = []; }
      return results;
    },
    // The lines taken back or done again (joined by ", "), or null when
    // there are none. Undo applies the groups before the last one to the
    // file as read.
    undo() {
      if (groups.length === 0) return null;
      undone.push(groups.pop());
      core().replay(flat(groups));
      return undone[undone.length - 1].join(', ');
    },
    redo() {
      if (undone.length === 0) return null;
      const group = undone.pop();
      for (const line of group) core().apply(line);
      groups.push(group);
      return group.join(', ');
    },
  };
}

// Copies `text` through the selected text area (no permission needed), else
// through the clipboard API; resolves with whether it was copied.
function copyText(area, text) {
  const shown = area.value;
  area.value = text;
  area.focus();
  area.select();
  let copied = false;
  try { copied = document.execCommand('copy'); } catch { copied = false; }
  area.value = shown;
  if (copied || !navigator.clipboard) return Promise.resolve(copied);
  return navigator.clipboard.writeText(text).then(() => true, () => false);
}

// Offers `bytes` as a download named `name`.
function downloadFile(bytes, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

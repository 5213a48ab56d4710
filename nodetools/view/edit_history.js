// nodetools view: the edits of the page as lines of `nodetools edit --ops`,
// with undo and redo, applied by the page's core; and the two ways out of
// the page: the lines copied, the file downloaded.
// Uses: the core (core.js).

// The edit lines done on the core's map and those undone; `core()` gives the core.
function EditHistory(core) {
  let lines = [], undone = [];
  return {
    bytes: () => core().bytes(),
    lines: () => lines.slice(),
    // The lines undo took back, the next to redo first.
    undone: () => undone.slice().reverse(),
    // Applies a line by the rules of `nodetools edit`: {done: true, line,
    // note} when it changed the file (the line in its plain spelling), else
    // {done: false, reason} (refused, or a no-op).
    apply(line) {
      const result = core().apply(line);
      if (!result.done) return result;
      lines.push(result.line);
      undone = [];
      return result;
    },
    // The line taken back or done again, or null when there is none. Undo
    // applies the lines before the last one to the file as read.
    undo() {
      if (lines.length === 0) return null;
      undone.push(lines.pop());
      core().replay(lines);
      return undone[undone.length - 1];
    },
    redo() {
      if (undone.length === 0) return null;
      const line = undone.pop();
      core().apply(line);
      lines.push(line);
      return line;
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

// nodetools view: the edits of the page as lines of `nodetools edit --ops`,
// with undo and redo, and the file they give; and the two ways out of the
// page: the lines copied, the file downloaded.

// The edit lines done on `original` (bytes of a node file) and those undone.
function EditHistory(original) {
  let bytes = original, lines = [], undone = [];
  // Undo replays the lines before the last one on the unedited bytes.
  const replay = (list) => list.reduce((b, line) => NodeFile.apply(b, line).bytes, original);
  return {
    bytes: () => bytes,
    lines: () => lines.slice(),
    // The lines undo took back, the next to redo first.
    undone: () => undone.slice().reverse(),
    // Applies a line by the rules of `nodetools edit`: {done: true, note} when
    // it changed the file, else {done: false, reason} (refused, or a no-op).
    apply(line) {
      let result;
      try {
        result = NodeFile.apply(bytes, line);
      } catch (error) {
        return { done: false, reason: error.message };
      }
      if (!result.changed) return { done: false, reason: result.note || 'nothing to do' };
      lines.push(NodeFile.normalize(line));
      undone = [];
      bytes = result.bytes;
      return { done: true, note: result.note };
    },
    // The line taken back or done again, or null when there is none.
    undo() {
      if (lines.length === 0) return null;
      undone.push(lines.pop());
      bytes = replay(lines);
      return undone[undone.length - 1];
    },
    redo() {
      if (undone.length === 0) return null;
      const line = undone.pop();
      bytes = NodeFile.apply(bytes, line).bytes;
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

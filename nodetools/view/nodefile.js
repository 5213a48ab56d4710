// nodetools view: the node file's bytes, and the lines of `nodetools edit --ops`
// applied to them by the same rules, so that the page saves what the command writes.
const NodeFile = (function () {
  const SLOTS = 4096, ENTRIES = 16, RECORD = 80, SIZE = 4 + SLOTS * RECORD;
  const UNUSED = 9999;  // each origin component of a slot that holds no node

  function fromBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let k = 0; k < binary.length; k++) bytes[k] = binary.charCodeAt(k);
    return bytes;
  }

  // Little-endian fields of one slot's record.
  const at = (slot) => 4 + slot * RECORD;
  const viewOf = (bytes) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  function origin(bytes, slot) {
    const v = viewOf(bytes), o = at(slot);
    return [v.getFloat32(o, true), v.getFloat32(o + 4, true), v.getFloat32(o + 8, true)];
  }
  function isUsed(bytes, slot) {
    const [x, y, z] = origin(bytes, slot);
    return !(x === UNUSED && y === UNUSED && z === UNUSED);
  }
  function entries(bytes, slot) {
    const v = viewOf(bytes), o = at(slot) + 12, list = new Array(ENTRIES);
    for (let k = 0; k < ENTRIES; k++) list[k] = v.getInt32(o + 4 * k, true);
    return list;
  }
  // The entries before the first negative one.
  function links(bytes, slot) {
    const all = entries(bytes, slot), end = all.findIndex((e) => e < 0);
    return end < 0 ? all : all.slice(0, end);
  }
  function setEntry(bytes, slot, k, value) { viewOf(bytes).setInt32(at(slot) + 12 + 4 * k, value, true); }
  function setOrigin(bytes, slot, x, y, z) {
    const v = viewOf(bytes), o = at(slot);
    v.setFloat32(o, x, true); v.setFloat32(o + 4, y, true); v.setFloat32(o + 8, z, true);
  }
  function setBits(bytes, slot, bits) { viewOf(bytes).setInt32(at(slot) + 76, bits, true); }

  // ---- the rules of each operation on the bytes

  // Removes the entries of `slot` before its list's end for which `drop`
  // holds: the later entries shift left, the end fills with -1.
  function removeEntries(bytes, slot, drop) {
    const all = entries(bytes, slot), end = all.findIndex((e) => e < 0), length = end < 0 ? ENTRIES : end;
    const kept = [];
    for (let k = 0; k < ENTRIES; k++) if (k >= length || !drop(all[k])) kept.push(all[k]);
    if (kept.length === ENTRIES) return false;
    while (kept.length < ENTRIES) kept.push(-1);
    kept.forEach((value, k) => setEntry(bytes, slot, k, value));
    return true;
  }
  function appendEntry(bytes, slot, target) { setEntry(bytes, slot, links(bytes, slot).length, target); }
  function clearSlot(bytes, slot) {
    setOrigin(bytes, slot, UNUSED, UNUSED, UNUSED);
    for (let k = 0; k < ENTRIES; k++) setEntry(bytes, slot, k, -1);
    setBits(bytes, slot, 0);
  }
  function removeLinksTo(bytes, target) {
    for (let s = 0; s < SLOTS; s++) if (isUsed(bytes, s)) removeEntries(bytes, s, (e) => e === target);
  }
  function lowestUnused(bytes) {
    for (let s = 0; s < SLOTS; s++) if (!isUsed(bytes, s)) return s;
    return -1;
  }

  // ---- parsing and checking a line; each check throws its reason

  const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
  const SHAPES = {
    link: ['slot', 'slot'], 'link-both': ['slot', 'slot'], unlink: ['slot', 'slot'], 'unlink-both': ['slot', 'slot'],
    delete: ['slot'], add: ['number', 'number', 'number'], move: ['slot', 'number', 'number', 'number'],
    merge: ['slot', 'slot'],
  };

  // {op, args} of one line; null for a blank line or a comment.
  function parse(line) {
    const text = line.replace(/#.*/, '').trim();
    if (text === '') return null;
    const [op, ...words] = text.split(/\s+/);
    const shape = SHAPES[op];
    if (!shape) throw new Error('unknown operation "' + op + '"');
    if (words.length !== shape.length) throw new Error(op + ' takes ' + shape.length + ' values, got ' + words.length);
    const args = words.map((word, k) => {
      if (shape[k] === 'slot') {
        if (!/^\d+$/.test(word)) throw new Error('"' + word + '" is not a slot number');
        const slot = Number(word);
        if (slot >= SLOTS) throw new Error('slot ' + word + ' is outside the table (0 to ' + (SLOTS - 1) + ')');
        return slot;
      }
      if (!NUMBER.test(word)) throw new Error('"' + word + '" is not a number');
      const value = Math.fround(Number(word));
      if (!Number.isFinite(value)) throw new Error('"' + word + '" is too large for a coordinate');
      return value;
    });
    return { op, args };
  }

  function needUsed(bytes, slot) { if (!isUsed(bytes, slot)) throw new Error('slot ' + slot + ' holds no node'); }
  function needOther(a, b) { if (a === b) throw new Error('slot ' + a + ' cannot be linked or merged with itself'); }
  function needRoom(bytes, slot, more) {
    if (links(bytes, slot).length + more > ENTRIES) throw new Error('slot ' + slot + ' would have more than ' + ENTRIES + ' links');
  }

  // Adds a -> b unless it is there; returns whether it was added.
  function link(bytes, a, b) {
    if (links(bytes, a).includes(b)) return false;
    needRoom(bytes, a, 1);
    appendEntry(bytes, a, b);
    return true;
  }

  const OPERATIONS = {
    link(bytes, [a, b]) {
      needUsed(bytes, a); needUsed(bytes, b); needOther(a, b);
      return link(bytes, a, b) ? '' : 'link ' + a + ' -> ' + b + ' exists';
    },
    'link-both'(bytes, [a, b]) {
      needUsed(bytes, a); needUsed(bytes, b); needOther(a, b);
      const hasAB = links(bytes, a).includes(b), hasBA = links(bytes, b).includes(a);
      if (!hasAB) needRoom(bytes, a, 1);
      if (!hasBA) needRoom(bytes, b, 1);
      link(bytes, a, b); link(bytes, b, a);
      return hasAB && hasBA ? 'links ' + a + ' <-> ' + b + ' exist' : '';
    },
    unlink(bytes, [a, b]) {
      needUsed(bytes, a); needUsed(bytes, b);
      return removeEntries(bytes, a, (e) => e === b) ? '' : 'no link ' + a + ' -> ' + b;
    },
    'unlink-both'(bytes, [a, b]) {
      needUsed(bytes, a); needUsed(bytes, b);
      const removed = [removeEntries(bytes, a, (e) => e === b), removeEntries(bytes, b, (e) => e === a)];
      return removed[0] || removed[1] ? '' : 'no link between ' + a + ' and ' + b;
    },
    delete(bytes, [n]) {
      needUsed(bytes, n);
      clearSlot(bytes, n);
      removeLinksTo(bytes, n);
      return '';
    },
    add(bytes, [x, y, z]) {
      const slot = lowestUnused(bytes);
      if (slot < 0) throw new Error('no unused slot left');
      if (x === UNUSED && y === UNUSED && z === UNUSED) throw new Error('9999 9999 9999 marks an unused slot');
      setOrigin(bytes, slot, x, y, z);
      for (let k = 0; k < ENTRIES; k++) setEntry(bytes, slot, k, -1);
      return 'added slot ' + slot;
    },
    move(bytes, [n, x, y, z]) {
      needUsed(bytes, n);
      if (x === UNUSED && y === UNUSED && z === UNUSED) throw new Error('9999 9999 9999 marks an unused slot');
      setOrigin(bytes, n, x, y, z);
      return '';
    },
    merge(bytes, [a, b]) {
      needUsed(bytes, a); needUsed(bytes, b); needOther(a, b);
      const own = links(bytes, a);
      const moved = links(bytes, b).filter((e, k, list) => e !== a && e !== b && !own.includes(e) && list.indexOf(e) === k);
      const kept = own.filter((e) => e !== b);
      if (kept.length + moved.length > ENTRIES) throw new Error('merging ' + b + ' into ' + a + ' needs more than ' + ENTRIES + ' links');
      removeEntries(bytes, a, (e) => e === b);
      for (const target of moved) appendEntry(bytes, a, target);
      for (let s = 0; s < SLOTS; s++) {
        if (s === a || s === b || !isUsed(bytes, s)) continue;
        const list = links(bytes, s);
        if (!list.includes(b)) continue;
        if (list.includes(a)) removeEntries(bytes, s, (e) => e === b);
        else list.forEach((e, k) => { if (e === b) setEntry(bytes, s, k, a); });
      }
      clearSlot(bytes, b);
      removeLinksTo(bytes, b);
      return '';
    },
  };

  // Applies one line to a copy of `bytes`: {bytes, note, changed} (note:
  // what the command prints, such as "added slot 12"), or throws the line's reason.
  function apply(bytes, line) {
    const parsed = parse(line);
    if (!parsed) return { bytes, note: '', changed: false };
    const copy = bytes.slice();
    const note = OPERATIONS[parsed.op](copy, parsed.args);
    let changed = false;
    for (let k = 0; k < copy.length && !changed; k++) changed = copy[k] !== bytes[k];
    return { bytes: copy, note, changed };
  }

  // The text of a coordinate that reads back as exactly this float: the
  // fewest significant digits that do.
  function floatText(value) {
    if (!Number.isFinite(value)) return String(value);
    for (let digits = 1; digits <= 9; digits++) {
      const text = Number(value.toPrecision(digits)).toString();
      if (Math.fround(Number(text)) === value) return text;
    }
    return value.toString();
  }

  const api = { SLOTS, ENTRIES, SIZE, UNUSED, fromBase64, origin, isUsed, entries, links, parse, apply, floatText };
  return Object.freeze(api);
})();
if (typeof module !== 'undefined') module.exports = NodeFile;

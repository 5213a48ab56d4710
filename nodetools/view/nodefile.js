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

  // ---- the rules of each operation on the bytes (docs/edit.md)

  // Gives `slot` the list `list` in place of its list: the places freed
  // become -1; a list that grows ends with -1 when the entry after it was
  // not negative (so that no entry stored after the old end joins it);
  // every other entry stays as stored.
  function writeList(bytes, slot, list) {
    const old = links(bytes, slot).length, all = entries(bytes, slot);
    list.forEach((value, k) => setEntry(bytes, slot, k, value));
    for (let k = list.length; k < old; k++) setEntry(bytes, slot, k, -1);
    if (list.length > old && list.length < ENTRIES && all[list.length] >= 0) setEntry(bytes, slot, list.length, -1);
  }
  const without = (list, value) => list.filter((e) => e !== value);
  // The record of an unused slot: the unused origin, every entry -1, bits 0.
  function clearSlot(bytes, slot) {
    setOrigin(bytes, slot, UNUSED, UNUSED, UNUSED);
    for (let k = 0; k < ENTRIES; k++) setEntry(bytes, slot, k, -1);
    setBits(bytes, slot, 0);
  }
  // Every used slot but `except` whose list holds `target`: its list goes through `change`.
  function changeListsHolding(bytes, target, except, change) {
    for (let s = 0; s < SLOTS; s++) {
      if (except.includes(s) || !isUsed(bytes, s)) continue;
      const list = links(bytes, s);
      if (list.includes(target)) writeList(bytes, s, change(list));
    }
  }

  // ---- parsing a line (the checks that need no map); each check throws its reason

  const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
  const SHAPES = {
    link: [2, false], 'link-both': [2, false], unlink: [2, false], 'unlink-both': [2, false],
    delete: [1, false], add: [0, true], move: [1, true], merge: [2, false],
  };
  const words = (line) => line.split('#')[0].split(/[ \t\r]+/).filter((w) => w !== '');

  // A word in a reason, as the command shows it: in quotes, each byte of its
  // UTF-8 that is not printable ASCII as \xHH.
  const utf8 = new TextEncoder();
  function quoted(word) {
    let text = '';
    for (const byte of utf8.encode(word)) text += byte >= 0x20 && byte < 0x7f ? String.fromCharCode(byte) : '\\x' + byte.toString(16).padStart(2, '0');
    return "'" + text + "'";
  }

  function parseSlot(word) {
    if (!/^\d+$/.test(word)) throw new Error(quoted(word) + ' is not a slot number');
    const digits = word.replace(/^0+(?=.)/, '');
    if (digits.length > 4 || Number(digits) >= SLOTS) throw new Error('slot ' + digits + ' is outside the table (0-' + (SLOTS - 1) + ')');
    return Number(digits);
  }
  // The nearest double, then the nearest float.
  function parseCoordinate(word) {
    if (!DECIMAL.test(word)) throw new Error(quoted(word) + ' is not a coordinate');
    const value = Math.fround(Number(word));
    if (!Number.isFinite(value)) throw new Error('coordinate ' + quoted(word) + ' is not finite as a float');
    return value;
  }

  // {op, slots, position} of one line; null for a blank line or a comment.
  function parse(line) {
    const [op, ...rest] = words(line);
    if (op === undefined) return null;
    if (!Object.prototype.hasOwnProperty.call(SHAPES, op)) throw new Error('unknown operation ' + quoted(op));
    const [slotCount, hasPosition] = SHAPES[op], count = slotCount + (hasPosition ? 3 : 0);
    if (rest.length !== count) throw new Error(op + ' takes ' + count + (count === 1 ? ' argument' : ' arguments'));
    const slots = rest.slice(0, slotCount).map(parseSlot);
    const position = hasPosition ? rest.slice(slotCount).map(parseCoordinate) : null;
    if (position && position.every((v) => v === UNUSED)) throw new Error('(9999, 9999, 9999) is the position of an unused slot');
    return { op, slots, position };
  }

  // ---- the operations, each checked against the map before it writes

  const refuse = (reason) => { throw new Error(reason); };
  function needUsed(bytes, list) { for (const slot of list) if (!isUsed(bytes, slot)) refuse('slot ' + slot + ' is unused'); }

  function linkPairs(bytes, pairs) {
    const [a, b] = pairs[0];
    needUsed(bytes, [a, b]);
    if (a === b) refuse('a node cannot link to itself');
    const notes = [], planned = [];
    for (const [from, to] of pairs) {
      const list = links(bytes, from);
      if (list.includes(to)) notes.push('note: ' + from + ' already links to ' + to);
      else if (list.length === ENTRIES) refuse('slot ' + from + ' already has 16 links');
      else planned.push([from, to]);
    }
    for (const [from, to] of planned) writeList(bytes, from, links(bytes, from).concat([to]));
    return notes;
  }
  function unlinkPairs(bytes, pairs) {
    needUsed(bytes, pairs.map(([from]) => from));
    const notes = [];
    for (const [from, to] of pairs) {
      const list = links(bytes, from);
      if (!list.includes(to)) notes.push('note: ' + from + ' does not link to ' + to);
      else writeList(bytes, from, without(list, to));
    }
    return notes;
  }
  // An entry for B goes to A: the first becomes A unless A is there, the others go.
  function redirected(list, a, b) {
    const out = [];
    let holdsA = list.includes(a);
    for (const e of list) {
      if (e !== b) out.push(e);
      else if (!holdsA) { out.push(a); holdsA = true; }
    }
    return out;
  }

  const OPERATIONS = {
    link: (bytes, [a, b]) => linkPairs(bytes, [[a, b]]),
    'link-both': (bytes, [a, b]) => linkPairs(bytes, [[a, b], [b, a]]),
    unlink: (bytes, [a, b]) => unlinkPairs(bytes, [[a, b]]),
    'unlink-both': (bytes, [a, b]) => unlinkPairs(bytes, [[a, b], [b, a]]),
    delete(bytes, [n]) {
      needUsed(bytes, [n]);
      changeListsHolding(bytes, n, [n], (list) => without(list, n));
      clearSlot(bytes, n);
      return [];
    },
    add(bytes, [], [x, y, z]) {
      let slot = 0;
      while (slot < SLOTS && isUsed(bytes, slot)) slot++;
      if (slot === SLOTS) refuse('every slot is used');
      clearSlot(bytes, slot);
      setOrigin(bytes, slot, x, y, z);
      return ['added slot ' + slot];
    },
    move(bytes, [n], [x, y, z]) {
      needUsed(bytes, [n]);
      setOrigin(bytes, n, x, y, z);
      return [];
    },
    merge(bytes, [a, b]) {
      needUsed(bytes, [a, b]);
      if (a === b) refuse('a node cannot be merged into itself');
      const merged = without(links(bytes, a), b);
      for (const e of links(bytes, b)) {
        const target = e === b ? a : e;
        if (target !== a && !merged.includes(target)) merged.push(target);
      }
      if (merged.length > ENTRIES) refuse('merging ' + b + ' into ' + a + ' would give ' + a + ' ' + merged.length + ' links (at most 16)');
      writeList(bytes, a, merged);
      changeListsHolding(bytes, b, [a, b], (list) => redirected(list, a, b));
      clearSlot(bytes, b);
      return [];
    },
  };

  // Applies one line to a copy of `bytes`: {bytes, note, changed} (note:
  // what the command prints, such as "added slot 12"), or throws the line's reason.
  function apply(bytes, line) {
    const parsed = parse(line);
    if (!parsed) return { bytes, note: '', changed: false };
    const copy = bytes.slice();
    const note = OPERATIONS[parsed.op](copy, parsed.slots, parsed.position).join('; ');
    let changed = false;
    for (let k = 0; k < copy.length && !changed; k++) changed = copy[k] !== bytes[k];
    return { bytes: copy, note, changed };
  }

  // The text of a coordinate that reads back as exactly this float: the
  // fewest significant digits that do ("-0" for -0, which === takes for 0).
  function floatText(value) {
    if (!Number.isFinite(value)) return String(value);
    if (Object.is(value, -0)) return '-0';
    for (let digits = 1; digits <= 9; digits++) {
      const text = Number(value.toPrecision(digits)).toString();
      if (Math.fround(Number(text)) === value) return text;
    }
    return value.toString();
  }

  // A line as the edit list shows it: its words, one space apart, without the comment.
  const normalize = (line) => words(line).join(' ');

  const api = { SLOTS, ENTRIES, SIZE, UNUSED, fromBase64, origin, isUsed, entries, links, parse, apply, normalize, floatText };
  return Object.freeze(api);
})();
if (typeof module !== 'undefined') module.exports = NodeFile;

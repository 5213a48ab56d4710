// nodetools view: the findings that follow from the links alone, recomputed
// on the page after each edit as `check` finds them (the same kinds, slots
// and words, but for the mends of an area, which only `check` suggests):
// broken, self and repeated entries, lone nodes, dead ends, the areas outside
// the main one, one-way paths. Findings of other kinds are kept from the
// last check and marked stale.
const LinkFindings = (function () {
  const plural = (n, word) => n + ' ' + word + (n === 1 ? '' : 's');
  // One decimal as printf rounds it: an exact tie (.25, .75) to the even digit.
  function length(value) {
    const magnitude = Math.abs(value), fraction = magnitude % 1;
    if (fraction !== 0.25 && fraction !== 0.75) return value.toFixed(1);
    let tenths = Math.floor(magnitude * 10);
    if (tenths % 2 === 1) tenths++;
    return (value < 0 ? '-' : '') + (tenths / 10).toFixed(1);
  }
  const rise = (value) => (Number.isNaN(value) ? 'height unknown' : value === 0 ? 'level'
    : (value < 0 ? 'falls ' : 'rises ') + length(Math.abs(value)));
  // "3, 5-9, 12"
  function slotRanges(list) {
    const parts = [];
    for (let i = 0; i < list.length;) {
      let last = i;
      while (last + 1 < list.length && list[last + 1] === list[last] + 1) last++;
      parts.push(last > i ? list[i] + '-' + list[last] : String(list[i]));
      i = last + 1;
    }
    return parts.join(', ');
  }  // "slot 7" or "slots 3-5, 9", as check writes them.
  const slotsText = (list) => (list.length === 1 ? 'slot ' : 'slots ') + slotRanges(list);


  // Each entry that leads nowhere usable, and each target named twice or
  // more (at its first entry).
  function entryFindings(model, add) {
    for (let i = 0; i < model.count; i++) {
      const slot = model.slots[i], entries = model.entries[i];
      const used = (e) => e < 4096 && model.indexOfSlot[e] >= 0;
      entries.forEach((e, n) => {
        const entry = 'link entry ' + n + ' ';
        if (e >= 4096) add('link-out-of-table', [slot], entry + 'is ' + e + ', outside the node table (0-4095)');
        else if (!used(e)) add('link-to-empty-slot', [slot], entry + 'leads to slot ' + e + ', which holds no node');
        else if (e === slot) add('self-link', [slot], entry + 'links the node to itself');
      });
      const edges = model.out.start[i + 1] - model.out.start[i];
      if (edges === entries.length) continue;
      entries.forEach((e, n) => {
        if (entries.indexOf(e) !== n) return;
        const times = entries.filter((other) => other === e).length;
        if (times < 2) return;
        add('duplicate-link', used(e) && e !== slot ? [slot, e] : [slot], times + ' links to slot ' + e);
      });
    }
  }

  const outs = (model, i) => model.out.start[i + 1] - model.out.start[i];
  const ins = (model, i) => model.into.start[i + 1] - model.into.start[i];

  // Each piece outside the main area, named by what a bot meets there.
  function pieceFindings(model, areas, add) {
    const inPiece = new Uint8Array(model.count);
    for (const { members } of areas.pieces) {
      const slots = members.map((i) => model.slots[i]);
      members.forEach((i) => { inPiece[i] = 1; });
      let trapped = 0, unreached = 0, entries = 0, exits = 0;
      for (const i of members) {
        if (areas.fromMain[i]) trapped++; else if (areas.toMain[i]) unreached++;
        for (let k = model.into.start[i]; k < model.into.start[i + 1]; k++) if (areas.inMain[model.into.list[k]]) entries++;
        for (let k = model.out.start[i]; k < model.out.start[i + 1]; k++) if (areas.inMain[model.out.list[k]]) exits++;
      }
      const detached = members.length - trapped - unreached;
      const kind = trapped === members.length ? 'trap-area' : unreached === members.length ? 'unreached-area'
        : detached === members.length ? 'detached-area' : 'mixed-area';
      const relation = {
        'trap-area': 'that the main area reaches but that cannot return to it',
        'unreached-area': 'that can reach the main area but that it cannot reach',
        'detached-area': 'that neither reach nor can be reached from the main area',
      }[kind] || 'of mixed sorts: ' + [
        trapped > 0 ? trapped + ' the main area reaches that cannot return' : '',
        unreached > 0 ? unreached + (unreached === 1 ? ' that reaches' : ' that reach') + ' it but cannot be reached from it' : '',
        detached > 0 ? detached + ' joined to it neither way' : ''].filter((s) => s).join(', ').replace(/, ([^,]*)$/, ' and $1');
      const links = (count, way) => (count === 0 ? 'no link ' + way : plural(count, 'link') + ' ' + way);
      const deadEnds = members.filter((i) => outs(model, i) === 0 && ins(model, i) > 0).map((i) => model.slots[i]);
      add(kind, slots, 'area of ' + plural(slots.length, 'node') + ' (' + slotsText(slots) + ') ' + relation + '; ' +
        links(entries, 'in from the main area') + ', ' + links(exits, 'out to it') + '; ' +
        (deadEnds.length === 0 ? 'no dead end' : plural(deadEnds.length, 'dead end') + ' (' + slotsText(deadEnds) + ')') +
        '; the links that mend it: run check on the saved file');
    }
    return inPiece;
  }

  function nodeFindings(model, inPiece, add) {
    for (let i = 0; i < model.count; i++) {
      const o = outs(model, i), n = ins(model, i);
      if (o === 0 && n === 0) add('isolated', [model.slots[i]], 'no link to or from another node');
      else if (o === 0 && !inPiece[i]) add('dead-end', [model.slots[i]], n + (n === 1 ? ' link' : ' links') + ' in, none out');
    }
  }

  // Consecutive one-way links in one direction: a path runs on through a
  // node with exactly one one-way link in and one out, and stops at any
  // other; what is left are rings. Edges are numbered by their place in
  // model.out.list.
  function oneWayPaths(model, add) {
    const { start, list } = model.out, n = model.count;
    const oneWay = new Uint8Array(list.length), out = new Int32Array(n), into = new Int32Array(n), next = new Int32Array(n).fill(-1);
    for (let i = 0; i < n; i++) {
      for (let k = start[i]; k < start[i + 1]; k++) {
        if (model.back[k]) continue;
        oneWay[k] = 1; out[i]++; into[list[k]]++;
        if (next[i] < 0) next[i] = k;
      }
    }
    const passesOn = (i) => into[i] === 1 && out[i] === 1;
    const used = new Uint8Array(n);
    const report = (path, ring) => {
      const links = path.length - 1, first = model.indexOfSlot[path[0]], last = model.indexOfSlot[path[links]];
      const text = (ring ? 'ring of ' + plural(links, 'one-way link') + ' back to slot ' : plural(links, 'one-way link') + ' to slot ') +
        path[links] + ' with no link back along ' + (links === 1 ? 'it' : 'them');
      add('one-way-path', path, ring ? text : text + '; ' + rise(model.wz[last] - model.wz[first]));
    };
    const follow = (i, k) => {
      const path = [model.slots[i], model.slots[list[k]]];
      used[i] = 1;
      for (let j = list[k]; passesOn(j) && !used[j]; j = list[next[j]]) {
        used[j] = 1;
        path.push(model.slots[list[next[j]]]);
      }
      return path;
    };
    for (let i = 0; i < n; i++) {
      if (passesOn(i)) continue;
      for (let k = start[i]; k < start[i + 1]; k++) if (oneWay[k]) report(follow(i, k), false);
    }
    for (let i = 0; i < n; i++) if (!used[i] && out[i] > 0) report(follow(i, next[i]), true);
  }

  const KINDS = ['link-out-of-table', 'link-to-empty-slot', 'self-link', 'duplicate-link', 'isolated', 'dead-end',
    'trap-area', 'unreached-area', 'detached-area', 'mixed-area', 'one-way-path'];

  // The findings of the kinds above; `severityOf(kind)` gives each its severity.
  function compute(model, areas, severityOf) {
    const found = [];
    const add = (kind, slots, message) => found.push({ severity: severityOf(kind), kind, slots, message });
    entryFindings(model, add);
    const inPiece = pieceFindings(model, areas, add);
    nodeFindings(model, inPiece, add);
    oneWayPaths(model, add);
    return found;
  }

  return Object.freeze({ KINDS, compute });
})();
if (typeof module !== 'undefined') module.exports = LinkFindings;

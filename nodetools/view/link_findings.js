// nodetools view: the findings that follow from the links alone, recomputed
// on the page after each edit (the areas outside the main one, lone nodes,
// dead ends, one-way paths and broken entries); findings of other kinds are
// kept from the last check and marked stale.
const LinkFindings = (function () {
  const plural = (n, word) => n + ' ' + word + (n === 1 ? '' : 's');

  // Each piece outside the main area, named by what a bot meets there (on
  // a registry without these names, one unreachable-area for all).
  function pieceFindings(model, areas, add, known) {
    for (const { members, entered, leaves } of areas.pieces) {
      const kind = !known('trap-area') ? 'unreachable-area'
        : entered === members.length && leaves === 0 ? 'trap-area'
          : leaves === members.length && entered === 0 ? 'unreached-area'
            : entered === 0 && leaves === 0 ? 'detached-area' : 'mixed-area';
      const slots = members.map((i) => model.slots[i]);
      add(kind, slots, plural(members.length, 'node') + ', ' + entered + ' reached from the main area, ' +
        leaves + ' reaching it');
    }
  }

  function nodeFindings(model, add) {
    for (let i = 0; i < model.count; i++) {
      const outs = model.out.start[i + 1] - model.out.start[i], ins = model.into.start[i + 1] - model.into.start[i];
      if (outs === 0 && ins === 0) add('isolated', [model.slots[i]], 'no link to or from another node');
      else if (outs === 0) add('dead-end', [model.slots[i]], plural(ins, 'link') + ' in, no link out');
    }
  }

  // Entries that lead nowhere usable, per entry as stored.
  function entryFindings(model, add) {
    for (let i = 0; i < model.count; i++) {
      const slot = model.slots[i], seen = new Set();
      model.entries[i].forEach((e, k) => {
        const where = 'entry ' + k + ' ';
        if (e >= 4096) add('link-out-of-table', [slot], where + 'links to slot ' + e + ', outside the table');
        else if (model.indexOfSlot[e] < 0) add('link-to-empty-slot', [slot], where + 'links to unused slot ' + e);
        else if (e === slot) add('self-link', [slot], where + 'links the node to itself');
        else if (seen.has(e)) add('duplicate-link', [slot, e], where + 'repeats the link to slot ' + e);
        seen.add(e);
      });
    }
  }

  // Consecutive one-way links in one direction: a path goes on through a
  // node with exactly one one-way link in and one out. Edges are numbered
  // by their place in model.out.list.
  function oneWayPaths(model, add, known) {
    const { start, list } = model.out, n = model.count;
    const oneWay = new Uint8Array(list.length), outs = new Int32Array(n), ins = new Int32Array(n), next = new Int32Array(n).fill(-1);
    for (let i = 0; i < n; i++) {
      for (let k = start[i]; k < start[i + 1]; k++) {
        const j = list[k];
        if (model.back[k]) continue;
        oneWay[k] = 1; outs[i]++; ins[j]++; next[i] = k;
      }
    }
    // A registry without one-way paths has a one-way-link per link.
    const through = known('one-way-path') ? (i) => ins[i] === 1 && outs[i] === 1 : () => false;
    const used = new Uint8Array(list.length);
    const source = (k) => { let lo = 0, hi = n; while (hi - lo > 1) { const mid = (lo + hi) >> 1; if (start[mid] <= k) lo = mid; else hi = mid; } return lo; };
    const follow = (i, k) => {
      const path = [model.slots[i]];
      for (;;) {
        used[k] = 1;
        const j = list[k];
        path.push(model.slots[j]);
        if (!through(j) || used[next[j]]) break;
        k = next[j];
      }
      const last = model.indexOfSlot[path[path.length - 1]], rise = model.wz[last] - model.wz[i];
      add(known('one-way-path') ? 'one-way-path' : 'one-way-link', path, plural(path.length - 1, 'one-way link') +
        (Number.isFinite(rise) ? ', ' + (rise >= 0 ? 'rises ' : 'falls ') + Math.abs(rise).toFixed(1) : ''));
    };
    for (let i = 0; i < n; i++) {
      if (through(i)) continue;
      for (let k = start[i]; k < start[i + 1]; k++) if (oneWay[k] && !used[k]) follow(i, k);
    }
    for (let k = 0; k < list.length; k++) if (oneWay[k] && !used[k]) follow(source(k), k);  // loops
  }

  const KINDS = ['trap-area', 'unreached-area', 'detached-area', 'mixed-area', 'unreachable-area', 'isolated', 'dead-end',
    'one-way-path', 'one-way-link', 'link-out-of-table', 'link-to-empty-slot', 'self-link', 'duplicate-link'];

  // The findings of the kinds above; `kinds` (the registry) gives each its
  // severity and says which names it knows.
  function compute(model, areas, kinds) {
    const found = [];
    const add = (kind, slots, message) => found.push({ severity: kinds.severity(kind), kind, slots, message });
    entryFindings(model, add);
    nodeFindings(model, add);
    pieceFindings(model, areas, add, kinds.known);
    oneWayPaths(model, add, kinds.known);
    return found;
  }

  return Object.freeze({ KINDS, compute });
})();
if (typeof module !== 'undefined') module.exports = LinkFindings;

// nodetools view: the page's core, nodetools' own C++ (edit, check, routes)
// built as WebAssembly and embedded in the page (element #core-wasm, base64;
// its loader NodeCore is the script element before this script), or in a
// pack's page the script file both come from (NodeCoreWasm). Every edit
// rule, finding, kind and route the page shows comes from it.
// Uses: NodeCore; the page data's file, path and settings.
const CoreClient = (function () {
  const NONE = Object.freeze([]);
  const encoder = new TextEncoder(), decoder = new TextDecoder();

  function fromBase64(text) {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text.trim());
    const binary = atob(text.trim());
    const bytes = new Uint8Array(binary.length);
    for (let k = 0; k < binary.length; k++) bytes[k] = binary.charCodeAt(k);
    return bytes;
  }

  // The node file of the page data: base64, or a pack's list of parts:
  // [size, text] (base64 of a mask of the bytes that are not zero, a bit a
  // byte from the lowest, then those bytes) and [distance, length], bytes
  // copied from before.
  function fileBytes(file) {
    if (typeof file === 'string') return fromBase64(file);
    const literal = (part) => typeof part[1] === 'string';
    const size = file.reduce((sum, part) => sum + (literal(part) ? part[0] : part[1]), 0);
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of file) {
      if (literal(part)) {
        const packed = fromBase64(part[1]);
        for (let k = 0, next = (part[0] + 7) >> 3; k < part[0]; k++) bytes[at + k] = (packed[k >> 3] >> (k & 7)) & 1 ? packed[next++] : 0;
        at += part[0];
        continue;
      }
      // At most `distance` bytes at a time: a run repeats what it copies.
      const [distance, length] = part;
      for (let k = 0; k < length; k += distance) bytes.copyWithin(at + k, at + k - distance, at + k - distance + Math.min(distance, length - k));
      at += length;
    }
    return bytes;
  }

  // The core's module: its WebAssembly from the page, or from the pack's
  // shared script (NodeCoreWasm).
  async function instantiate() {
    const embedded = document.getElementById('core-wasm');
    const wasmBinary = fromBase64(embedded ? embedded.textContent : NodeCoreWasm);
    return NodeCore({ wasmBinary });
  }
  // Resolves with the core of the map the page data describes.
  async function load(data) { return open(await instantiate(), data); }
  // The cores of two versions of a map in one module, so that the changes
  // from one to the other can be asked for: {older, newer}.
  async function loadPair(olderData, newerData) {
    const M = await instantiate();
    return { older: open(M, olderData), newer: open(M, newerData) };
  }

  // The core of the map `data` describes, in the module M.
  function open(M, data) {
    // Bytes copied into the core's memory for the length of one call.
    function withBytes(list, call) {
      const places = list.map((bytes) => { const at = M._core_allocate(bytes.length); M.HEAPU8.set(bytes, at); return at; });
      try { return call(places); } finally { places.forEach((at) => M._core_release(at)); }
    }
    const path = encoder.encode(data.path), settings = encoder.encode(JSON.stringify(data.settings || {}));
    const file = fileBytes(data.file);
    const core = withBytes([path, file, settings], ([p, f, s]) => M._core_create(p, path.length, f, file.length, s, settings.length));
    // A copy: the core's memory may move when it grows.
    const table = (which) => {
      const size = M._core_table_size(core, which), at = M._core_table(core, which) >> 2;
      return M.HEAP32.slice(at, at + size);
    };
    const lastText = () => {
      const at = M._core_text_data(core);
      return decoder.decode(M.HEAPU8.subarray(at, at + M._core_text_size(core)));
    };
    // The numbers of the core's tables and texts, its severities and mark shapes (nodetools/wasm/core_host.h).
    M._core_names(core);
    const { tables: TABLE, texts: TEXT, severities: SEVERITIES, markTables: MARK_TABLE, markShapes, messageBlock: MESSAGE_BLOCK } =
      JSON.parse(lastText());
    const SHAPES = Object.keys(markShapes).sort((a, b) => markShapes[a] - markShapes[b]);
    const text = (which, index = 0) => { M._core_text(core, which, index); return lastText(); };
    const positions = (axis) => {
      const at = M._core_positions(core, axis) >> 2;
      return M.HEAPF32.slice(at, at + M._core_table_size(core, TABLE.nodeSlot));
    };
    const kinds = JSON.parse(text(TEXT.kinds));
    let generation = 0;  // of the findings: one more with each check
    // The messages of the last check's findings read so far, by block of the core's.
    let messageBlocks = new Map();
    const messageOf = (index) => {
      const block = Math.floor(index / MESSAGE_BLOCK);
      if (!messageBlocks.has(block)) messageBlocks.set(block, JSON.parse(text(TEXT.messages, block * MESSAGE_BLOCK)));
      return messageBlocks.get(block)[index % MESSAGE_BLOCK];
    };

    // A finding of the last check; its message is read from the core when first asked for.
    function CoreFinding(index, kindName, severityName, suggested, merges) {
      this.generation = generation;
      this.index = index;
      this.kind = kindName;
      this.severity = severityName;
      this.slots = NONE;
      this.suggested = suggested;
      this.merges = merges;
      this.text = undefined;
    }
    // What its Apply makes ({lines, merges, links}, as mend(index)), asked of the core once.
    Object.defineProperty(CoreFinding.prototype, 'mend', {
      get() {
        if (this.edits === undefined && this.generation === generation) { M._core_mend(core, this.index); this.edits = JSON.parse(lastText()); }
        return this.edits || { lines: [], merges: 0, links: 0 };
      },
    });
    Object.defineProperty(CoreFinding.prototype, 'message', {
      get() {
        if (this.text === undefined && this.generation === generation) this.text = messageOf(this.index);
        return this.text || '';
      },
    });

    return {
      // The registry of kinds, in the core's order: {name, severity, reported, mark, summary, explanation}.
      kinds,
      // One line of `nodetools edit --ops` on the map as edited: {done, line, note} or {done: false, reason}.
      apply(line) {
        const bytes = encoder.encode(line);
        withBytes([bytes], ([at]) => M._core_apply(core, at, bytes.length));
        return JSON.parse(lastText());
      },
      // The file as read, then these lines.
      replay(lines) {
        const bytes = encoder.encode(lines.join('\n'));
        withBytes([bytes], ([at]) => M._core_replay(core, at, bytes.length));
      },
      // Runs check on the map as edited.
      check() { M._core_check(core); generation++; messageBlocks = new Map(); },
      bytes() { const at = M._core_file(core); return M.HEAPU8.slice(at, at + M._core_file_size(core)); },
      // The graph of the last check: used slots, stored positions, links out as slots.
      graph: () => ({ slots: table(TABLE.nodeSlot), x: positions(0), y: positions(1), z: positions(2),
        outBegin: table(TABLE.outBegin), out: table(TABLE.out) }),
      summary: () => JSON.parse(text(TEXT.summary)),
      // Equal for two checks whose findings are the same.
      digest: () => M._core_findings_digest(core),
      // The finding of the last check that `finding`, of the check before,
      // pairs with by its kind's identity (as baselines pair them), or -1.
      paired: (finding) => (finding.generation === generation - 1 ? M._core_paired(core, finding.index) : -1),
      // The findings of the last check, in check's order: {index, kind, severity, slots, suggested, merges, message}.
      findings() {
        const kind = table(TABLE.kind), severity = table(TABLE.severity), slotBegin = table(TABLE.slotBegin);
        const slots = table(TABLE.slots), linkBegin = table(TABLE.linkBegin), links = table(TABLE.links);
        const pairs = (begin, ends, f) => {
          if (begin[f + 1] === begin[f]) return NONE;
          const list = [];
          for (let k = begin[f]; k < begin[f + 1]; k++) list.push([ends[2 * k], ends[2 * k + 1]]);
          return list;
        };
        const mergeBegin = table(TABLE.mergeBegin), merges = table(TABLE.merges);
        const names = kinds.map((k) => k.name), list = new Array(kind.length);
        for (let f = 0; f < kind.length; f++) {
          const finding = new CoreFinding(f, names[kind[f]], SEVERITIES[severity[f]], pairs(linkBegin, links, f), pairs(mergeBegin, merges, f));
          finding.slots = slots.subarray(slotBegin[f], slotBegin[f + 1]);
          list[f] = finding;
        }
        return list;
      },
      // How the findings of the last check are marked, by their index f:
      // shape(f) ('ring', 'tint', 'cell', 'link' or 'none'), slots(f) (the
      // slots marked), cell(f) (a cell's box [left, bottom, right, top]).
      marks() {
        M._core_marks(core);
        const markTable = (which) => {
          const size = M._core_mark_table_size(core, which), at = M._core_mark_table(core, which) >> 2;
          return M.HEAP32.slice(at, at + size);
        };
        const shape = markTable(MARK_TABLE.shape), begin = markTable(MARK_TABLE.slotBegin), slots = markTable(MARK_TABLE.slots);
        const boxesAt = M._core_cell_boxes(core) >> 2, boxes = M.HEAPF32.slice(boxesAt, boxesAt + M._core_cell_boxes_size(core));
        // The cells' boxes are in the order of the findings marked with one.
        const boxOf = new Int32Array(shape.length).fill(-1);
        let cells = 0;
        shape.forEach((s, f) => { if (SHAPES[s] === 'cell') boxOf[f] = cells++; });
        return {
          count: shape.length,
          shape: (f) => SHAPES[shape[f]],
          slots: (f) => slots.subarray(begin[f], begin[f + 1]),
          cell: (f) => Array.from(boxes.subarray(4 * boxOf[f], 4 * boxOf[f] + 4)),
        };
      },
      // A coordinate as the tools write it: the fewest digits that read back as the same float.
      floatText(value) { M._core_float_text(core, value); return lastText(); },
      // Finding `index` of the last check as `check --json` writes it; all of them.
      findingJson: (index) => JSON.parse(text(TEXT.finding, index)),
      findingsJson: () => JSON.parse(text(TEXT.findings)),
      // Depths from the node at `slot` along the links, or with `towards` the
      // links from each node to it, per node of graph(): {depth, deepest}.
      depths(slot, towards) {
        const deepest = M._core_depths(core, slot, towards ? 1 : 0);
        return { depth: table(TABLE.depth), deepest };
      },
      // The shortest route as `nodetools route` finds it: {slots, length, links}, or null.
      route(from, to) {
        const links = M._core_route(core, from, to);
        return links < 0 ? null : { slots: Array.from(table(TABLE.route)), length: M._core_route_length(core), links };
      },
      // What Apply makes for finding `index` of the last check, as `fix
      // --bridges --only` makes it: {lines (`merge A B`, then `link A B`), merges, links}.
      mend(index) { M._core_mend(core, index); return JSON.parse(lastText()); },
      host: core,
      // What `nodetools diff --json` gives from the map of `older` (a core of
      // the same module) to this one, without the findings' members, from
      // the maps as decoded: options {tolerance, byPosition}.
      changesFrom(older, options) {
        M._core_review(older.host, core, options.tolerance, options.byPosition ? 1 : 0);
        return JSON.parse(lastText());
      },
      // After changesFrom and a check of both: its findings' members
      // ({findings_fixed, findings_new, findings_changed}).
      findingChangesFrom(older) {
        M._core_review_findings(older.host, core);
        return JSON.parse(lastText());
      },
    };

  }
  return Object.freeze({ load, loadPair });
})();

// The page's edit rules (nodetools/view/nodefile.js) against `nodetools
// edit --ops` on generated odd maps, in Node.js: random lines, accepted and
// refused, give the same bytes and the same reasons; and the findings the
// page recomputes after an edit are those `check` gives the edited file.
// Environment: NODETOOLS (program), VIEW_WORK_DIR.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const NodeFile = require('../../../nodetools/view/nodefile.js');
const Graph = require('../../../nodetools/view/graph.js');
const LinkFindings = require('../../../nodetools/view/link_findings.js');

const WORK = process.env.VIEW_WORK_DIR;

// xorshift32, so that a failing seed can be run again.
function Random(seed) {
  let x = seed >>> 0 || 1;
  const next = () => { x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0; return x; };
  return { below: (n) => next() % n, chance: (p) => next() / 4294967296 < p };
}

// A map of a few dozen used slots among the first 64, the rest unused: lists
// with duplicates, self-links, entries to unused slots and outside the
// table, entries stored after a list's end, bits, NaN, -0, unused slots
// with stored entries.
function oddMap(random) {
  const bytes = Buffer.alloc(NodeFile.SIZE);
  bytes.writeInt32LE(1, 0);
  for (let slot = 0; slot < 4096; slot++) {
    const at = 4 + slot * 80, used = slot < 64 && random.chance(0.7);
    const coordinates = used ? [random.below(2000) - 1000, random.below(2000) - 1000, random.below(300)] : [9999, 9999, 9999];
    coordinates.forEach((v, k) => bytes.writeFloatLE(v, at + 4 * k));
    if (used && random.chance(0.05)) bytes.writeUInt32LE(0x7fa00001, at);        // a signalling NaN
    if (used && random.chance(0.05)) bytes.writeUInt32LE(0x80000000, at + 8);    // -0
    for (let k = 0; k < 16; k++) {
      const entry = !used && !random.chance(0.02) ? -1
        : random.chance(0.1) ? -1 - random.below(3) : random.chance(0.03) ? 4096 + random.below(100) : random.below(70);
      bytes.writeInt32LE(entry, at + 12 + 4 * k);
    }
    bytes.writeInt32LE(used ? random.below(1 << 30) : 0, at + 76);
  }
  return new Uint8Array(bytes);
}

const OPERATIONS = ['link', 'link-both', 'unlink', 'unlink-both', 'delete', 'add', 'move', 'merge'];
function randomLine(random) {
  const slot = () => (random.chance(0.02) ? String(4096 + random.below(10)) : random.chance(0.02) ? 'x' : String(random.below(70)));
  const coordinate = () => (random.chance(0.02) ? '1e39' : random.chance(0.02) ? '9999' : String((random.below(40000) - 20000) / 8));
  const op = OPERATIONS[random.below(OPERATIONS.length)];
  const words = {
    link: [slot(), slot()], 'link-both': [slot(), slot()], unlink: [slot(), slot()], 'unlink-both': [slot(), slot()],
    delete: [slot()], add: [coordinate(), coordinate(), coordinate()], move: [slot(), coordinate(), coordinate(), coordinate()],
    merge: [slot(), slot()],
  }[op];
  if (random.chance(0.02)) words.pop();
  return [op, ...words].join(random.chance(0.1) ? '\t' : ' ') + (random.chance(0.05) ? ' # a comment' : '');
}

function edit(map, lines) {
  const ops = path.join(WORK, 'ops.txt'), out = path.join(WORK, 'out.tzk');
  fs.writeFileSync(ops, lines.join('\n') + '\n');
  fs.rmSync(out, { force: true });
  const result = spawnSync(process.env.NODETOOLS, ['edit', map, '--ops', ops, '-o', out], { encoding: 'utf8' });
  return { status: result.status, stderr: result.stderr, bytes: result.status === 0 ? fs.readFileSync(out) : null };
}

test('random lines on odd maps: the bytes and the refusals of nodetools edit', async (t) => {
  fs.mkdirSync(WORK, { recursive: true });
  for (let seed = 1; seed <= 12; seed++) {
    await t.test(`seed ${seed}`, () => {
      const random = Random(seed * 2654435761);
      const original = oddMap(random), map = path.join(WORK, `odd-${seed}.tzk`);
      fs.writeFileSync(map, original);
      let bytes = original;
      const accepted = [];
      for (let n = 0; n < 40; n++) {
        const line = randomLine(random);
        try {
          bytes = NodeFile.apply(bytes, line).bytes;
          accepted.push(line);
        } catch (error) {
          // The command refuses it too, with the same reason, at the same line.
          const refused = edit(map, accepted.concat([line]));
          assert.equal(refused.status, 1, line);
          const said = refused.stderr.trim().split('\n').pop();
          const expected = `nodetools edit: ${path.join(WORK, 'ops.txt')}:${accepted.length + 1}: ${error.message}`;
          assert.ok(said === expected || said === expected + '; nothing written', `${said}\nexpected: ${expected}`);
        }
      }
      const done = edit(map, accepted);
      assert.equal(done.status, 0, done.stderr);
      assert.ok(done.bytes.equals(Buffer.from(bytes)), 'bytes differ after:\n' + accepted.join('\n'));
    });
  }
});

// What `check --json` finds of the kinds the page recomputes, and what the
// page finds, as comparable lines; an area's words only up to its mend,
// which only check suggests.
function linkFindingLines(map, bytes) {
  const check = JSON.parse(spawnSync(process.env.NODETOOLS, ['check', '--json', map], { encoding: 'utf8' }).stdout).files[0];
  const kinds = new Set(LinkFindings.KINDS), severity = new Map(check.findings.map((f) => [f.kind, f.severity]));
  const model = Graph.build(bytes);
  const line = (f) => [f.severity, f.kind, f.slots.join(','), f.message.replace(/; spans .*|; no finite position.*|; the links that mend it.*|; to (join|mend) (part of )?it: .*|; no walkable link (joins|mends) .*/, '')].join(' | ');
  const page = LinkFindings.compute(model, Graph.areas(model), (kind) => severity.get(kind) || 'note');
  return { expected: check.findings.filter((f) => kinds.has(f.kind)).map(line).sort(), found: page.map(line).sort() };
}

test('the findings recomputed from the links are those of check', async (t) => {
  fs.mkdirSync(WORK, { recursive: true });
  for (let seed = 1; seed <= 12; seed++) {
    await t.test(`seed ${seed}`, () => {
      const random = Random(seed * 40503);
      let bytes = oddMap(random);
      for (let n = 0; n < 30; n++) {
        try { bytes = NodeFile.apply(bytes, randomLine(random)).bytes; } catch { /* refused: the map stays */ }
      }
      const map = path.join(WORK, `findings-${seed}.tzk`);
      fs.writeFileSync(map, bytes);
      const { expected, found } = linkFindingLines(map, bytes);
      assert.ok(expected.length > 0);
      assert.deepEqual(found, expected);
    });
  }
  await t.test('the demo map', () => {
    const map = path.join(WORK, 'demo.tzk');
    spawnSync(process.env.MAKE_DEMO_MAP, [map]);
    const { expected, found } = linkFindingLines(map, new Uint8Array(fs.readFileSync(map)));
    assert.ok(expected.some((line) => line.includes('-area |')));
    assert.deepEqual(found, expected);
  });
});

// What a move by mouse writes for the coordinate the view does not show is
// the node's own, as text: read by the edit rules it is the same float, bit
// for bit (a z of -0 stays -0).
test('the text of a stored coordinate reads back as the same float bits', () => {
  const bits = (value) => new Uint32Array(Float32Array.of(value).buffer)[0];
  for (const value of [0, -0, 1e-45, -1e-45, 1.17549435e-38, 3.4028234663852886e38, -3.4028234663852886e38,
    0.1, -123.456789, 1 / 3, 16777217, 9999, 9998.999]) {
    const stored = Math.fround(value), text = NodeFile.floatText(stored);
    const read = NodeFile.parse(`move 0 ${text} 0 0`).position[0];
    assert.equal(bits(read).toString(16), bits(stored).toString(16), `${value} as '${text}'`);
  }
});

// A word that is not printable ASCII is named in a refusal as the command
// names it (each such byte of its UTF-8 as \xHH), so that the page's reason
// is the command's, word for word.
test('refused words with bytes that are not printable ASCII: the reasons of nodetools edit', () => {
  fs.mkdirSync(WORK, { recursive: true });
  const map = path.join(WORK, 'words.tzk');
  fs.writeFileSync(map, oddMap(Random(5)));
  const lines = ['link １ 2', 'delete\u00a01', 'move 1 2 3 4\u0000', 'add 1e39\u200b 0 0', 'add 1 2 \u001b[31m', 'lïnk 1 2',
    'unlink 1 ٣', '\ufefflink 1 2', 'add 1e39 0 0'];
  for (const line of lines) {
    let reason = null;
    try { NodeFile.parse(line); } catch (error) { reason = error.message; }
    const said = edit(map, [line]).stderr.trim().split('\n').pop();
    assert.equal(`${said.replace(/; nothing written$/, '')}`, `nodetools edit: ${path.join(WORK, 'ops.txt')}:1: ${reason}`, JSON.stringify(line));
  }
});

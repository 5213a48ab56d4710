// Browser tests of the page's core (nodetools' C++ as WebAssembly): random
// edit lines on generated odd maps, applied through the page with undo and
// redo among them, keep findings() equal to `check --json` of fileBytes()
// and the bytes equal to `nodetools edit --ops` of the lines listed; a
// finding's Apply control adds its suggested links as edits, which were
// drawn dashed before.
// Environment: NODETOOLS, MAKE_DEMO_MAP (programs), VIEW_WORK_DIR.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { startBrowser, openPage } = require('./browser.js');
const { NODETOOLS, WORK, run, inspect, settle, pixelsAround, near, pageData, Random, startInFreshWork } = require('./page_helpers.js');

let browser;
before(async () => { browser = await startInFreshWork(startBrowser); });
after(async () => { if (browser) await browser.closeAndClean(); });

// A map of a few dozen used slots among the first 64, the rest unused: lists
// with duplicates, self-links, entries to unused slots and outside the
// table, entries stored after a list's end, bits, NaN, -0, unused slots
// with stored entries; nodes close enough to stack and far enough for long links.
function oddMap(random) {
  const bytes = Buffer.alloc(4 + 4096 * 80);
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
  return bytes;
}

const OPERATIONS = ['link', 'link-both', 'unlink', 'unlink-both', 'delete', 'add', 'move', 'merge'];
// A line of the grammar, now and then malformed or refused.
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

// `nodetools edit MAP --ops LINES -o OUT`: the bytes written.
function editedByCommand(tzk, lines) {
  const ops = tzk + '.ops', out = tzk + '.out.tzk';
  fs.writeFileSync(ops, lines.map((line) => line + '\n').join(''));
  fs.rmSync(out, { force: true });
  const result = spawnSync(NODETOOLS, ['edit', tzk, '--ops', ops, '-o', out], { encoding: 'utf8' });
  assert.equal(result.status, 0, `nodetools edit: ${result.stderr}`);
  return fs.readFileSync(out);
}
// The merges and links `fix --bridges --only SLOT` makes in `tzk`, as edit lines.
function fixOnly(tzk, slot) {
  const result = spawnSync(NODETOOLS, ['fix', tzk, '--bridges', '--only', String(slot), '--dry-run', '--json'], { encoding: 'utf8' });
  assert.equal(result.status, 0, `nodetools fix: ${result.stderr}`);
  const line = { bridge: 'link', 'merged-stacked': 'merge' };
  return JSON.parse(result.stdout).fixes.filter((f) => line[f.kind]).map((f) => `${line[f.kind]} ${f.slot} ${f.target}`);
}
// The label of an Apply control that makes `lines`.
function applyLabel(lines) {
  const merges = lines.filter((l) => l.startsWith('merge ')).length, links = lines.length - merges;
  const count = (n, word) => (n === 1 ? 'the suggested ' + word : `the ${n} suggested ${word}s`);
  if (merges === 0) return 'Apply ' + count(links, 'link');
  if (links === 0) return 'Apply ' + count(merges, 'merge');
  return `Apply ${merges} merge${merges === 1 ? '' : 's'} and ${links} link${links === 1 ? '' : 's'}`;
}

// A main area (0, 1, 4; 0-1 climbs 20 both ways), a trap (2) whose way back
// climbs too much but that one link mends through an unreached node (3), a
// detached pair (5, 6), an isolated node (7), and stacked copies that a
// merge mends: an isolated node (8) 3 units from 4, a trap (9) on 1.
function piecesMap() {
  const bytes = Buffer.alloc(4 + 4096 * 80);
  bytes.writeInt32LE(1, 0);
  const nodes = { 0: [0, 0, 0, [1, 4]], 1: [100, 0, 20, [0, 2, 9]], 2: [200, 0, -30, []], 3: [200, 40, -15, [0]],
    4: [0, 100, 0, [0]], 5: [0, 250, 0, [6]], 6: [100, 250, 0, [5]], 7: [-100, 0, 0, []], 8: [3, 100, 0, []],
    9: [100, 0, 20, []] };
  for (let slot = 0; slot < 4096; slot++) {
    const at = 4 + slot * 80, [x, y, z, links] = nodes[slot] || [9999, 9999, 9999, []];
    [x, y, z].forEach((v, k) => bytes.writeFloatLE(v, at + 4 * k));
    for (let k = 0; k < 16; k++) bytes.writeInt32LE(k < links.length ? links[k] : -1, at + 12 + 4 * k);
  }
  return bytes;
}

const pageBytes = async (page) => Buffer.from(await page.evaluate(() => Array.from(window.nodeView.fileBytes())));
// `check --json` of `bytes` saved beside the map under its name, as Save
// would leave them; as the page's values reach the test (through JSON, in
// which -0 is 0).
function checked(dir, name, bytes) {
  const saved = path.join(dir, 'saved', name);
  fs.mkdirSync(path.dirname(saved), { recursive: true });
  fs.writeFileSync(saved, bytes);
  const text = spawnSync(NODETOOLS, ['check', '--json', saved], { encoding: 'utf8', maxBuffer: 1 << 28 }).stdout;
  return JSON.parse(JSON.stringify(JSON.parse(text).files[0]));
}

test('random edits, undone and redone: findings() is check --json of fileBytes(), the bytes are edit --ops of the lines', async (t) => {
  for (let seed = 1; seed <= 8; seed++) {
    await t.test(`seed ${seed}`, async () => {
      const random = Random(seed * 2654435761);
      const dir = path.join(WORK, `odd-${seed}`), name = `odd-${seed}.tzk`, tzk = path.join(dir, name);
      fs.mkdirSync(dir, { recursive: true });
      fs.writeFileSync(tzk, oddMap(random));
      // Every other map under rules of its own: a limit, a severity, an ignored kind.
      if (seed % 2 === 0) fs.writeFileSync(path.join(dir, 'nodetools.toml'), 'max-link = 400\nmax-climb = 60\nmax-fall = 90\nmin-spacing = 30\nignore = ["self-link"]\n[severity]\nisolated = "error"\n');
      run(NODETOOLS, ['view', tzk, '-o', path.join(dir, 'odd.html')]);
      const { page, problems } = await openPage(browser, path.join(dir, 'odd.html'));
      let done = 0;
      for (let n = 1; n <= 40; n++) {
        if (random.chance(0.1)) await page.click(random.chance(0.5) ? '#undo' : '#redo');
        else if ((await page.evaluate((line) => window.nodeView.apply(line), randomLine(random))).done) done++;
        if (n % 10 !== 0) continue;
        const bytes = await pageBytes(page), state = await inspect(page);
        assert.ok(bytes.equals(editedByCommand(tzk, state.edits)), `bytes differ after:\n${state.edits.join('\n')}`);
        const check = checked(dir, name, bytes);
        assert.deepEqual(await page.evaluate(() => window.nodeView.findings()), check.findings, state.edits.join('\n'));
        assert.equal(state.findings, check.findings.length);
      }
      assert.ok(done > 5, `only ${done} lines done`);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});

test("Apply adds what fix --bridges --only adds as edits, drawn dashed before; one undo takes them back", async () => {
  const dir = path.join(WORK, 'demo'), tzk = path.join(dir, 'demo.tzk');
  fs.mkdirSync(dir, { recursive: true });
  run(process.env.MAKE_DEMO_MAP, [tzk]);
  run(NODETOOLS, ['view', tzk, '-o', path.join(dir, 'demo.html')]);
  const original = fs.readFileSync(tzk);
  const { page, problems } = await openPage(browser, path.join(dir, 'demo.html'));
  const data = await pageData(page);
  const findings = await page.evaluate(() => window.nodeView.findings());
  const index = findings.findIndex((f) => f.suggested_links && f.suggested_links.length > 0);
  assert.ok(index >= 0, 'the demo map has a finding with its mend');
  const finding = findings[index];
  const mend = fixOnly(tzk, finding.slots[0]);
  // The key names each area kind in its own colour, and the suggested links.
  const legend = () => page.$$eval('#mark-legend .mark-row', (rows) => rows.map((r) => r.textContent));
  const suggestedRow = async () => (await legend()).find((row) => /^suggested links? \(\d+\)$/.test(row));
  assert.ok((await legend()).includes('detached-area (1)'));
  const before = await suggestedRow();
  assert.ok(before, 'no row for the suggested links');
  // Each link counted once, however many findings it mends.
  const distinct = new Set(findings.flatMap((f) => (f.suggested_links || []).map((l) => `${l.from} ${l.to}`)));
  assert.equal(before, `suggested link${distinct.size === 1 ? '' : 's'} (${distinct.size})`);
  assert.notEqual(data.colours.areas['detached-area'], data.colours.areas['trap-area']);
  // The finding chosen (the view zooms in on it): its first suggested link
  // is drawn, dashed, before it is applied: its colour along it.
  await page.$eval(`#findings details[data-kind="${finding.kind}"]`, (details) => { details.open = true; });
  await page.click(`#findings button[data-finding="${index}"]`);
  await settle(page);
  const { from, to } = finding.suggested_links[0];
  const along = await page.evaluate((a, b) => {
    const p = window.nodeView.screenPosition(a), q = window.nodeView.screenPosition(b);
    return [0.3, 0.4, 0.5, 0.6, 0.7].map((s) => ({ x: p.x + s * (q.x - p.x), y: p.y + s * (q.y - p.y) }));
  }, from, to);
  let dashed = 0;
  for (const at of along) dashed += near(await pixelsAround(page, at, 3), data.colours.suggested, 40);
  assert.ok(dashed > 5, `no suggested link drawn (${dashed} pixels)`);

  await page.click(`#findings button.apply[data-apply="${index}"]`);
  await settle(page);
  const state = await inspect(page);
  assert.deepEqual(state.edits, mend);
  assert.match(state.status, /^applied (link|merge) /);
  assert.equal(await page.$eval('#edit-lines', (area) => area.value), mend.join('\n'));
  const bytes = await pageBytes(page);
  assert.ok(bytes.equals(editedByCommand(tzk, mend)));
  const after = await page.evaluate(() => window.nodeView.findings());
  assert.deepEqual(after, checked(dir, 'demo.tzk', bytes).findings);
  assert.ok(!after.some((f) => f.kind === finding.kind && f.slots.join() === finding.slots.join()), 'the finding is mended');
  assert.notEqual(await suggestedRow(), before);

  await page.click('#undo');  // one undo for the whole mend
  await settle(page);
  assert.ok((await pageBytes(page)).equals(original));
  assert.deepEqual(await page.evaluate(() => window.nodeView.findings()), findings);
  assert.equal(await suggestedRow(), before);
  assert.deepEqual((await inspect(page)).redo, mend);
  assert.deepEqual(problems, []);
  await page.close();
});

test('Apply on each mendable finding makes the bytes of fix --bridges --only, its label counting them; the finding goes, no piece comes', async () => {
  const maps = { pieces: piecesMap() };
  const demo = path.join(WORK, 'apply-demo.tzk');
  run(process.env.MAKE_DEMO_MAP, [demo]);
  maps.demo = fs.readFileSync(demo);
  const pieceKinds = ['trap-area', 'unreached-area', 'detached-area', 'mixed-area'];
  for (const [name, bytes] of Object.entries(maps)) {
    const dir = path.join(WORK, 'apply-' + name), tzk = path.join(dir, name + '.tzk');
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(tzk, bytes);
    run(NODETOOLS, ['view', tzk, '-o', path.join(dir, name + '.html')]);
    const { page, problems } = await openPage(browser, path.join(dir, name + '.html'));
    const findings = await page.evaluate(() => window.nodeView.findings());
    const mendable = findings.map((f, index) => ({ f, index }))
      .filter(({ f }) => (f.suggested_links && f.suggested_links.length > 0) || f.suggested_merges);
    assert.ok(mendable.length > 0, `${name}: no finding with a mend`);
    if (name === 'pieces') assert.ok(mendable.filter(({ f }) => f.suggested_merges).length >= 2, 'no merge offered');
    for (const { f, index } of mendable) {
      const label = `${name}: ${f.kind} at ${f.slots[0]}`;
      const lines = fixOnly(tzk, f.slots[0]);
      await page.$eval(`#findings details[data-kind="${f.kind}"]`, (details) => { details.open = true; });
      assert.equal(await page.$eval(`#findings button.apply[data-apply="${index}"]`, (b) => b.textContent), applyLabel(lines), label);
      await page.evaluate((i) => window.nodeView.applyFinding(i), index);
      await settle(page);
      const edited = await pageBytes(page);
      assert.ok(edited.equals(editedByCommand(tzk, lines)), `${label}: not the bytes of fix --only`);
      const after = await page.evaluate(() => window.nodeView.findings());
      assert.ok(!after.some((g) => g.kind === f.kind && g.slots.join() === f.slots.join()), `${label}: still there`);
      const pieces = (list) => new Set(list.filter((g) => pieceKinds.includes(g.kind)).map((g) => g.slots.join()));
      const before = pieces(findings);
      for (const piece of pieces(after)) assert.ok(before.has(piece) || f.joined === false, `${label}: a new piece ${piece}`);
      await page.click('#undo');
      await settle(page);
      assert.ok((await pageBytes(page)).equals(bytes), `${label}: one undo does not take it back`);
    }
    assert.deepEqual(problems, []);
    await page.close();
  }
});

test('the finding chosen stays chosen when an edit grows it: found again by its kind\'s identity', async () => {
  const dir = path.join(WORK, 'identity'), tzk = path.join(dir, 'pieces.tzk');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(tzk, piecesMap());
  run(NODETOOLS, ['view', tzk, '-o', path.join(dir, 'pieces.html')]);
  const { page, problems } = await openPage(browser, path.join(dir, 'pieces.html'));
  const chosen = async () => {
    const index = await page.$eval('#findings button.selected', (b) => Number(b.dataset.finding)).catch(() => -1);
    const findings = await page.evaluate(() => window.nodeView.findings());
    return index >= 0 ? { kind: findings[index].kind, slots: findings[index].slots } : null;
  };
  const index = (await page.evaluate(() => window.nodeView.findings())).findIndex((f) => f.kind === 'detached-area');
  await page.$eval('#findings details[data-kind="detached-area"]', (details) => { details.open = true; });
  await page.click(`#findings button[data-finding="${index}"]`);
  await settle(page);
  assert.deepEqual(await chosen(), { kind: 'detached-area', slots: [5, 6] });
  // The isolated node 7 joins the pair: the same area, grown; then one more node, and back.
  for (const [line, slots] of [['link 6 7', [5, 6, 7]], ['link-both 7 8', [5, 6, 7, 8]]]) {
    assert.equal((await page.evaluate((l) => window.nodeView.apply(l), line)).done, true, line);
    await settle(page);
    assert.deepEqual(await chosen(), { kind: 'detached-area', slots }, line);
  }
  await page.click('#undo');
  await settle(page);
  assert.deepEqual(await chosen(), { kind: 'detached-area', slots: [5, 6, 7] });
  assert.deepEqual(problems, []);
  await page.close();
});

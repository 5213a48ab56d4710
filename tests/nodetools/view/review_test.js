// Browser tests of the review page of `nodetools view OLD NEW`: over random
// changes of several maps (links made and cut, nodes moved, added, deleted,
// bits changed, slots renumbered) changes() is `nodetools diff --json` with
// the same options; an added and a removed link are drawn in their two
// colours, each only where its version is shown; a row of the list zooms to
// its nodes; two equal files say "no change".
// Environment: NODETOOLS, MAKE_DEMO_MAP, VIEW_TEST_MAPS (programs), VIEW_WORK_DIR.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { startBrowser, openPage } = require('./browser.js');
const { NODETOOLS, WORK, run, inspect, settle, pixelsAround, near, writeNodeFile, Random, startInFreshWork } = require('./page_helpers.js');

let browser;
before(async () => { browser = await startInFreshWork(startBrowser); });
after(async () => { if (browser) await browser.closeAndClean(); });

const RECORD = 80, UNUSED = 9999;
const at = (slot) => 4 + slot * RECORD;
const isUsed = (bytes, slot) => [0, 4, 8].some((k) => bytes.readFloatLE(at(slot) + k) !== UNUSED);

// A few dozen nodes among the first 80 slots, linked at random.
function smallMap(random) {
  const nodes = {};
  for (let slot = 0; slot < 80; slot++) {
    if (!random.chance(0.6)) continue;
    const links = Array.from({ length: random.below(5) }, () => random.below(80));
    nodes[slot] = [random.below(3000) - 1500, random.below(3000) - 1500, random.below(200), links];
  }
  return nodes;
}

// `count` random changes of the node file's bytes: links made and cut,
// nodes moved (some within a small tolerance), added, deleted, bits changed.
function changed(original, random, count) {
  const bytes = Buffer.from(original);
  const used = () => { const list = []; for (let s = 0; s < 4096; s++) if (isUsed(bytes, s)) list.push(s); return list; };
  let slots = used();
  const anyUsed = () => slots[random.below(slots.length)];
  for (let n = 0; n < count; n++) {
    const slot = anyUsed(), entry = at(slot) + 12 + 4 * random.below(16), choice = random.below(6);
    if (choice === 0) bytes.writeInt32LE(anyUsed(), entry);
    else if (choice === 1) bytes.writeInt32LE(-1, entry);
    else if (choice === 2) bytes.writeFloatLE(bytes.readFloatLE(at(slot)) + (random.chance(0.3) ? 0.004 : random.below(300) - 150), at(slot));
    else if (choice === 3) bytes.writeInt32LE(random.below(1 << 20), at(slot) + 76);
    else if (choice === 4) {
      [UNUSED, UNUSED, UNUSED].forEach((v, k) => bytes.writeFloatLE(v, at(slot) + 4 * k));
      for (let k = 0; k < 16; k++) bytes.writeInt32LE(-1, at(slot) + 12 + 4 * k);
      bytes.writeInt32LE(0, at(slot) + 76);
    } else if (slots.length < 4096) {
      let free = random.below(4096);
      while (isUsed(bytes, free)) free = (free + 1) % 4096;
      [random.below(3000) - 1500, random.below(3000) - 1500, 0].forEach((v, k) => bytes.writeFloatLE(v, at(free) + 4 * k));
      bytes.writeInt32LE(anyUsed(), at(free) + 12);
    }
    slots = used();
  }
  return bytes;
}

// The records moved to other slots (links renumbered with them), as a map
// whose slots were renumbered.
function renumbered(original, random) {
  const used = []; for (let s = 0; s < 4096; s++) if (isUsed(original, s)) used.push(s);
  const shuffled = used.slice();
  for (let k = shuffled.length - 1; k > 0; k--) { const j = random.below(k + 1); [shuffled[k], shuffled[j]] = [shuffled[j], shuffled[k]]; }
  const to = new Map(used.map((s, k) => [s, shuffled[k]]));
  const bytes = Buffer.from(original);
  for (const s of used) {
    const from = at(s), into = at(to.get(s));
    original.copy(bytes, into, from, from + RECORD);
    for (let k = 0; k < 16; k++) {
      const target = original.readInt32LE(from + 12 + 4 * k);
      if (to.has(target)) bytes.writeInt32LE(to.get(target), into + 12 + 4 * k);
    }
  }
  return bytes;
}

function diffJson(dir, args) {
  const result = spawnSync(NODETOOLS, ['diff', '--json', ...args, 'old.tzk', 'new.tzk'], { cwd: dir, encoding: 'utf8', maxBuffer: 1 << 28 });
  assert.ok(result.status === 0 || result.status === 2, result.stderr);
  const document = JSON.parse(result.stdout);
  delete document.old; delete document.new;
  return document;
}
async function reviewPage(dir, args) {
  run(NODETOOLS, ['view', ...args, 'old.tzk', 'new.tzk', '-o', 'review.html'], { cwd: dir });
  return openPage(browser, path.join(dir, 'review.html'));
}
const pageChanges = async (page) => {
  const changes = await page.evaluate(() => window.nodeView.changes());
  delete changes.old; delete changes.new;
  return changes;
};

test('changes() is diff --json over random changes of several maps', async (t) => {
  const cases = [
    // name, the old map, changes, renumbered, options of both commands
    ['small', (file, random) => writeNodeFile(file, smallMap(random)), 12, false, []],
    ['small by position', (file, random) => writeNodeFile(file, smallMap(random)), 6, true, ['--by-position']],
    ['demo', (file) => run(process.env.MAKE_DEMO_MAP, [file]), 20, false, ['--tolerance', '0.5']],
    ['demo by position', (file) => run(process.env.MAKE_DEMO_MAP, [file]), 8, true, ['--by-position', '--tolerance', '2']],
    ['mesh, limits set', (file) => run(process.env.VIEW_TEST_MAPS, ['mesh', file]), 30, false, ['--max-link', '150', '--max-climb', '20']],
  ];
  for (const [name, write, count, renumber, args] of cases) {
    for (const seed of [1, 2]) {
      await t.test(`${name}, seed ${seed}`, async () => {
        const random = Random(seed * 2654435761 + count);
        const dir = path.join(WORK, `${name.replace(/[ ,]+/g, '-')}-${seed}`), old = path.join(dir, 'old.tzk');
        fs.mkdirSync(dir, { recursive: true });
        write(old, random);
        let bytes = changed(fs.readFileSync(old), random, count);
        if (renumber) bytes = renumbered(bytes, random);
        fs.writeFileSync(path.join(dir, 'new.tzk'), bytes);
        const { page, problems } = await reviewPage(dir, args);
        assert.deepEqual(await pageChanges(page), diffJson(dir, args));
        assert.deepEqual(problems, []);
        await page.close();
      });
    }
  }
});

// Four nodes far apart: 0 -> 1 and 2 -> 3 before; 2 -> 3 cut and 0 -> 2 made.
const SQUARE = { 0: [0, 0, 0, [1]], 1: [600, 0, 0, []], 2: [0, 600, 0, [3]], 3: [600, 600, 0, []] };
const CHANGED = { 0: [0, 0, 0, [1, 2]], 1: [600, 0, 0, []], 2: [0, 600, 0, []], 3: [600, 600, 0, []] };

test('an added and a removed link show their two colours, each where its version is shown', async () => {
  const dir = path.join(WORK, 'square');
  writeNodeFile(path.join(dir, 'old.tzk'), SQUARE);
  writeNodeFile(path.join(dir, 'new.tzk'), CHANGED);
  const { page, problems } = await reviewPage(dir, []);
  const colours = await page.evaluate(() => JSON.parse(document.getElementById('map-data').textContent).review);
  assert.notEqual(colours.added, colours.removed);
  await settle(page);
  const middle = (a, b, version) => page.evaluate((p, q, v) => {
    const s = window.nodeView.screenPosition(p, 'top', v), e = window.nodeView.screenPosition(q, 'top', v);
    return s && e ? { x: (s.x + e.x) / 2, y: (s.y + e.y) / 2 } : null;
  }, a, b, version);
  const inks = async () => {
    const added = await middle(0, 2, 'new'), removed = await middle(2, 3, 'old');
    const around = async (p, colour) => (p ? near(await pixelsAround(page, p, 4), colour, 30) : 0);
    return { added: await around(added, colours.added), removed: await around(removed, colours.removed),
      crossed: (await around(added, colours.removed)) + (await around(removed, colours.added)) };
  };
  const cases = [['both', true, true], ['new', true, false], ['old', false, true]];
  for (const [shown, added, removed] of cases) {
    await page.evaluate((s) => window.nodeView.show(s), shown);
    await settle(page);
    const ink = await inks();
    assert.equal(ink.added > 0, added, `${shown}: added link ${JSON.stringify(ink)}`);
    assert.equal(ink.removed > 0, removed, `${shown}: removed link ${JSON.stringify(ink)}`);
    assert.equal(ink.crossed, 0, shown);
  }
  // A row of the list centres the view on its nodes and rings them.
  await page.evaluate(() => window.nodeView.show('both'));
  await page.click('#changes li button');
  await settle(page);
  const state = await inspect(page);
  assert.deepEqual(state.highlighted, [0, 2]);
  assert.deepEqual(state.centre, { x: 0, y: 300 });
  assert.match(state.summary, /^1 link added \(\+\), 1 link removed \(-\), /);
  assert.deepEqual(problems, []);
  await page.close();
});

test('two equal files: the page says no change', async () => {
  const dir = path.join(WORK, 'equal');
  writeNodeFile(path.join(dir, 'old.tzk'), SQUARE);
  writeNodeFile(path.join(dir, 'new.tzk'), SQUARE);
  const { page, problems } = await reviewPage(dir, []);
  assert.equal((await inspect(page)).summary, 'no change');
  assert.equal(await page.$eval('#changes', (list) => list.textContent), 'no change');
  assert.deepEqual(problems, []);
  await page.close();
});

// Browser tests of the page's edit mode: every kind of edit done with real
// mouse events on the canvas gives the lines shown and the bytes that
// `nodetools edit --ops` writes from them (also the file Save downloads);
// undo and redo; the findings shown are those of `check --json` for the
// edited bytes; hostile lines and names stay inert; the time of an edit on
// the 4096 × 16 random map (printed).
// Environment: NODETOOLS, VIEW_TEST_MAPS (programs), VIEW_WORK_DIR.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { startBrowser, openPage } = require('./browser.js');
const { NODETOOLS, WORK, run, inspect, screenPosition, settle, nodeFileBytes, summaryLine } = require('./page_helpers.js');

let browser;
// A 3 × 3 grid 100 units apart (slots 0-8) and a lone node (9), with bytes
// an edit must keep: node bits, entries stored after a list's end, a NaN
// position with a payload (11), an unused slot with stored entries (10) and
// bytes after the last record.
function fixtureBytes() {
  const nodes = {};
  for (let k = 0; k < 9; k++) nodes[k] = [100 * (k % 3), 100 * Math.floor(k / 3), 10 * k, []];
  nodes[9] = [500, 500, 0, []];
  nodes[11] = [0, 0, 0, []];
  const links = { 0: [1, 3], 1: [0, 2, 4], 2: [1], 3: [4], 4: [5, 7], 5: [8], 7: [6, 8], 8: [5] };
  for (const [slot, list] of Object.entries(links)) nodes[slot][3] = list;
  const bytes = nodeFileBytes(nodes);
  const at = (slot) => 4 + slot * 80;
  for (let slot = 0; slot < 12; slot++) bytes.writeInt32LE(0x1000 * (slot + 1) + 7, at(slot) + 76);
  bytes.writeInt32LE(7, at(0) + 12 + 4 * 3);   // slot 0: 1 3 -1 7: 7 stored after the end
  bytes.writeInt32LE(-5, at(4) + 12 + 4 * 2);  // slot 4: 5 7 -5 2
  bytes.writeInt32LE(2, at(4) + 12 + 4 * 3);
  bytes.writeInt32LE(3, at(10) + 12);          // unused slot 10 names slot 3
  bytes.writeUInt32LE(0x7fc00123, at(11));     // slot 11: x is a NaN with a payload
  return Buffer.concat([bytes, Buffer.from('bytes after the records\n')]);
}

before(async () => {
  fs.rmSync(WORK, { recursive: true, force: true });
  fs.mkdirSync(WORK, { recursive: true });
  browser = await startBrowser();
});
after(async () => { if (browser) await browser.closeAndClean(); });

// `nodetools edit MAP --ops LINES -o OUT`: the bytes written.
function editedByCommand(tzk, lines, name) {
  const ops = path.join(WORK, name + '.ops'), out = path.join(WORK, name + '.out.tzk');
  fs.writeFileSync(ops, lines.join('\n') + '\n');
  fs.rmSync(out, { force: true });
  const result = spawnSync(NODETOOLS, ['edit', tzk, '--ops', ops, '-o', out], { encoding: 'utf8' });
  assert.equal(result.status, 0, `nodetools edit: ${result.stderr}`);
  return fs.readFileSync(out);
}
const pageBytes = async (page) => Buffer.from(await page.evaluate(() => Array.from(window.nodeView.fileBytes())));

async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
  await settle(page);
}
async function useTool(page, tool) {
  await page.click(`input[name="tool"][value="${tool}"]`);
}
// Where the world point (x, y) is on the top view.
const screenOf = (page, x, y) => page.evaluate((wx, wy) => {
  const rect = document.getElementById('canvas').getBoundingClientRect(), state = window.nodeView.inspect();
  return { x: rect.left + rect.width / 2 + (wx - state.centre.x) * state.scale, y: rect.top + rect.height / 2 - (wy - state.centre.y) * state.scale };
}, x, y);

// Downloads of the page land in `dir`; resolves with the name and bytes of the next one.
async function nextDownload(page, dir) {
  const session = await page.browser().target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
  return new Promise((resolve, reject) => {
    let guid = null, name = null;
    session.on('Browser.downloadWillBegin', (event) => { guid = event.guid; name = event.suggestedFilename; });
    session.on('Browser.downloadProgress', (event) => {
      if (event.guid !== guid || event.state === 'inProgress') return;
      session.detach().catch(() => {});
      if (event.state === 'completed') resolve({ name, bytes: fs.readFileSync(path.join(dir, name)) });
      else reject(new Error('download canceled'));
    });
  });
}

test('every kind of edit by mouse gives the bytes of nodetools edit --ops; undo and redo; Save', async (t) => {
  const tzk = path.join(WORK, 'grid.tzk');
  fs.writeFileSync(tzk, fixtureBytes());
  run(NODETOOLS, ['view', tzk, '-o', path.join(WORK, 'grid.html')]);
  const original = fs.readFileSync(tzk);
  const { page, problems } = await openPage(browser, path.join(WORK, 'grid.html'));
  assert.ok((await pageBytes(page)).equals(original), 'the page holds the file as it is on disk');
  await page.click('#edit-mode');
  const at = (slot) => screenPosition(page, slot);
  const steps = [
    ['link', async () => drag(page, await at(0), await at(4)), 'link 0 4'],
    ['link-both', async () => drag(page, await at(2), await at(5)), 'link-both 2 5'],
    ['unlink', async () => drag(page, await at(0), await at(1)), 'unlink 0 1'],
    ['unlink-both', async () => drag(page, await at(1), await at(2)), 'unlink-both 1 2'],
    ['move', async () => drag(page, await at(8), await screenOf(page, 260, 150)), /^move 8 2[56]\d(\.\d+)? 1[45]\d(\.\d+)? 80$/],
    ['add', async () => { const p = await screenOf(page, 440, 440); await page.mouse.click(p.x, p.y); await settle(page); },
      /^add 4[34]\d(\.\d+)? 4[34]\d(\.\d+)? 0$/],
    ['delete', async () => { const p = await at(6); await page.mouse.click(p.x, p.y); await settle(page); }, 'delete 6'],
    ['merge', async () => drag(page, await at(7), await at(4)), 'merge 4 7'],
    // In the side view (x-z) a move keeps the node's y.
    ['move', async () => {
      await page.select('#layout', 'side');
      await settle(page);
      const from = await page.evaluate(() => window.nodeView.screenPosition(5, 'side'));
      await drag(page, from, { x: from.x + 30, y: from.y - 30 });
      await page.select('#layout', 'top');
      await settle(page);
    }, /^move 5 2\d\d(\.\d+)? 100 \d+(\.\d+)?$/],
  ];
  const lines = [];
  for (const [tool, act, expected] of steps) {
    await t.test(tool, async () => {
      await useTool(page, tool);
      await act();
      const state = await inspect(page);
      assert.equal(state.edits.length, lines.length + 1, `${tool}: no edit (${state.status})`);
      const line = state.edits[state.edits.length - 1];
      if (typeof expected === 'string') assert.equal(line, expected); else assert.match(line, expected);
      lines.push(line);
      assert.equal(await page.$eval('#edit-lines', (area) => area.value), lines.join('\n'));
      assert.ok((await pageBytes(page)).equals(editedByCommand(tzk, lines, 'grid-' + lines.length)), 'bytes differ from nodetools edit');
    });
  }
  const edited = editedByCommand(tzk, lines, 'grid-all');

  await t.test('the findings shown are those check gives the edited file', async () => {
    const shown = await page.evaluate(() => window.nodeView.findings());
    const out = path.join(WORK, 'grid-all.out.tzk');
    const check = JSON.parse(spawnSync(NODETOOLS, ['check', '--json', out], { encoding: 'utf8' }).stdout).files[0];
    assert.deepEqual(shown, check.findings);
    assert.ok(shown.some((f) => f.kind === 'bad-position'), 'the NaN position stays reported');
    assert.ok(shown.some((f) => f.kind === 'isolated' && f.slots[0] === 9), 'slot 9 is isolated');
    assert.equal((await inspect(page)).summary, summaryLine(check));
  });

  await t.test('Copy edits copies the lines', async () => {
    await page.click('#copy-edits');
    assert.equal((await inspect(page)).status, `copied ${lines.length} lines`);
    assert.equal(await page.$eval('#edit-lines', (area) => area.value), lines.join('\n'));
  });

  await t.test('Save downloads the edited file under the map\'s name', async () => {
    const dir = path.join(WORK, 'downloads');
    fs.mkdirSync(dir, { recursive: true });
    const download = nextDownload(page, dir);
    await page.click('#save');
    const { name, bytes } = await download;
    assert.equal(name, 'grid.tzk');
    assert.ok(bytes.equals(edited));
  });

  await t.test('undo back to the unedited bytes, redo to the edited ones', async () => {
    for (let k = 0; k < lines.length; k++) await page.click('#undo');
    await settle(page);
    assert.ok((await pageBytes(page)).equals(original));
    assert.deepEqual((await inspect(page)).redo, lines);
    await page.keyboard.down('Control');
    for (let k = 0; k < lines.length; k++) await page.keyboard.press('y');
    await page.keyboard.up('Control');
    await settle(page);
    assert.ok((await pageBytes(page)).equals(edited));
    assert.deepEqual((await inspect(page)).edits, lines);
  });

  await t.test('an edit the command would refuse is refused, with its reason', async () => {
    const state = await inspect(page);
    for (const [line, reason] of [['link 4 4', 'a node cannot link to itself'], ['delete 6', 'slot 6 is unused'],
      ['move 5 1 2', 'move takes 4 arguments'], ['add 9999 9999 9999', '(9999, 9999, 9999) is the position of an unused slot']]) {
      const result = await page.evaluate((l) => window.nodeView.apply(l), line);
      assert.deepEqual(result, { done: false, reason });
      assert.equal((await inspect(page)).status, `not done: ${line}: ${reason}`);
    }
    assert.deepEqual((await inspect(page)).edits, state.edits);
  });

  assert.deepEqual(problems, []);
  await page.close();
});

test('the finding chosen stays chosen through edits that renumber the list, and goes when mended', async () => {
  const tzk = path.join(WORK, 'chosen.tzk');
  fs.writeFileSync(tzk, fixtureBytes());
  run(NODETOOLS, ['view', tzk, '-o', path.join(WORK, 'chosen.html')]);
  const { page, problems } = await openPage(browser, path.join(WORK, 'chosen.html'));
  const chosen = () => page.$$eval('#findings button.selected', (list) => list.map((b) => b.textContent));
  const index = (await page.evaluate(() => window.nodeView.findings()))
    .findIndex((f) => f.kind === 'one-way-path' && f.slots.join() === '7,6');
  await page.click(`#findings button[data-finding="${index}"]`);
  await settle(page);
  const [text] = await chosen();
  assert.match(text, /^slots 7, 6: /);
  // Slot 9's finding (isolated) comes before it: deleting 9 moves it up the list.
  await page.evaluate(() => window.nodeView.apply('delete 9'));
  assert.deepEqual(await chosen(), [text]);
  assert.deepEqual((await inspect(page)).highlighted, [7, 6]);
  await page.evaluate(() => window.nodeView.apply('link 6 7'));
  assert.deepEqual(await chosen(), []);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the heights box follows the heights the edits give', async () => {
  const tzk = path.join(WORK, 'flat.tzk');
  fs.writeFileSync(tzk, nodeFileBytes({ 0: [0, 0, 0, [1]], 1: [100, 0, 0, [0]] }));
  run(NODETOOLS, ['view', tzk, '-o', path.join(WORK, 'flat.html')]);
  const { page, problems } = await openPage(browser, path.join(WORK, 'flat.html'));
  const heights = () => page.evaluate(() => [document.getElementById('heights').hidden,
    document.getElementById('height-low').value, document.getElementById('height-high').value]);
  assert.deepEqual(await heights(), [true, '0', '0'], 'a flat map has no heights to choose among');
  await page.evaluate(() => window.nodeView.apply('move 1 100 0 50'));
  assert.deepEqual(await heights(), [false, '0', '50']);
  // "all" stays all: a node moved higher is not left outside the window.
  await page.click('#height-all');
  await page.evaluate(() => window.nodeView.apply('move 1 100 0 80'));
  assert.deepEqual(await heights(), [false, '0', '80']);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a drag begun on the legend selects no text, and a drag the browser cancels ends without an edit', async () => {
  const tzk = path.join(WORK, 'cancel.tzk');
  fs.writeFileSync(tzk, fixtureBytes());
  run(NODETOOLS, ['view', tzk, '-o', path.join(WORK, 'cancel.html')]);
  const { page, problems } = await openPage(browser, path.join(WORK, 'cancel.html'));
  const at = (slot) => screenPosition(page, slot);
  const chosen = await at(4);
  await page.mouse.click(chosen.x, chosen.y);
  await settle(page);
  const legend = await page.$eval('#legend', (e) => { const r = e.getBoundingClientRect(); return { x: r.left + 30, y: r.top + 8 }; });
  await drag(page, legend, { x: legend.x + 300, y: 120 });
  assert.equal(await page.evaluate(() => getSelection().toString()), '');
  // A selection over the map would turn the next drag into the browser's drag and drop.
  await page.click('#edit-mode');
  await useTool(page, 'link');
  await drag(page, await at(5), await at(7));
  assert.deepEqual((await inspect(page)).edits, ['link 5 7']);
  // The browser takes the pointer (pointercancel): the drag ends there, no edit when the button comes up.
  const from = await at(2), to = await at(6);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.$eval('#canvas', (canvas) => canvas.dispatchEvent(new PointerEvent('pointercancel', { pointerId: 1, bubbles: true })));
  await page.mouse.up();
  await settle(page);
  const state = await inspect(page);
  assert.deepEqual(state.edits, ['link 5 7']);
  assert.ok(state.settled, 'the map is drawn whole again, without the drag');
  assert.deepEqual(problems, []);
  await page.close();
});

test("after an edit the findings follow the map's nodetools.toml (limits, severities, select, ignore, accepted findings), as check does", async () => {
  const dir = path.join(WORK, 'configured');
  fs.mkdirSync(dir, { recursive: true });
  const tzk = path.join(dir, 'grid.tzk');
  fs.writeFileSync(tzk, fixtureBytes());
  fs.writeFileSync(path.join(dir, 'nodetools.toml'), 'max-link = 150\nignore = ["trap-area"]\n[severity]\nisolated = "error"\n' +
    '[[accept]]\nmap = "grid"\nkind = "one-way-path"\nslots = [6, 7]\nreason = "a drop"\n');
  run(NODETOOLS, ['view', tzk, '-o', path.join(dir, 'grid.html')]);
  const { page, problems } = await openPage(browser, path.join(dir, 'grid.html'));
  await page.evaluate(() => window.nodeView.apply('link 3 0'));
  // 294 units: long under the file's limit, not under the map's own (four times the median link).
  await page.evaluate(() => window.nodeView.apply('link 0 8'));
  // The saved file under the map's name below the same nodetools.toml, as Save would give it.
  const saved = path.join(dir, 'saved', 'grid.tzk');
  fs.mkdirSync(path.dirname(saved), { recursive: true });
  fs.writeFileSync(saved, await pageBytes(page));
  const shown = await page.evaluate(() => window.nodeView.findings());
  const check = JSON.parse(spawnSync(NODETOOLS, ['check', '--json', saved], { encoding: 'utf8' }).stdout).files[0];
  assert.ok(check.findings.some((f) => f.kind === 'isolated' && f.severity === 'error'));
  assert.ok(check.findings.some((f) => f.kind === 'long-link' && f.slots.join() === '0,8'));
  assert.ok(!check.findings.some((f) => f.kind === 'trap-area' || (f.kind === 'one-way-path' && f.slots.join() === '7,6')));
  assert.deepEqual(shown, check.findings);
  assert.deepEqual(problems, []);
  await page.close();
});

test('hostile lines and names stay inert in the edit list, the status and the saved file name', async () => {
  const dir = path.join(WORK, 'hostile');
  const name = 'x<img src=q onerror=alert(1)>.tzk';
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, name), fixtureBytes());
  run(NODETOOLS, ['view', name], { cwd: dir });
  const { page, problems } = await openPage(browser, path.join(dir, 'x<img src=q onerror=alert(1)>.html'));
  const lines = ['<img src=x onerror=alert(2)>', 'link 3 5 # <img src=x onerror=alert(3)>', 'move 3 1 2 <script>alert(4)</script>'];
  const results = [];
  for (const line of lines) results.push(await page.evaluate((l) => window.nodeView.apply(l), line));
  assert.deepEqual(results, [
    { done: false, reason: "unknown operation '<img'" }, { done: true, note: '' },
    { done: false, reason: "'<script>alert(4)</script>' is not a coordinate" }]);
  const shown = await page.evaluate(() => ({
    lines: document.getElementById('edit-lines').value,
    images: document.querySelectorAll('img').length,
    scripts: document.scripts.length,
  }));
  assert.deepEqual(shown, { lines: 'link 3 5', images: 0, scripts: 4 });
  const downloads = path.join(WORK, 'hostile-downloads');
  fs.mkdirSync(downloads, { recursive: true });
  const download = nextDownload(page, downloads);
  await page.click('#save');
  const saved = await download;
  assert.ok(!saved.name.includes('/') && saved.name.endsWith('.tzk'), saved.name);
  assert.ok(saved.bytes.equals(editedByCommand(path.join(dir, name), ['link 3 5'], 'hostile')));
  assert.deepEqual(problems, []);
  await page.close();
});

test('an edit on the 4096 × 16 random map (times printed)', async () => {
  const tzk = path.join(WORK, 'random.tzk');
  run(process.env.VIEW_TEST_MAPS, ['random', tzk]);
  run(NODETOOLS, ['view', tzk, '-o', path.join(WORK, 'random.html')]);
  const { page, problems } = await openPage(browser, path.join(WORK, 'random.html'));
  let state = await inspect(page);
  console.log(`random: first render ${state.firstRenderMs.toFixed(0)} ms after navigation start`);
  await page.click('#edit-mode');
  await useTool(page, 'move');
  await page.click('#slot', { clickCount: 3 });
  await page.type('#slot', '2080');
  await page.keyboard.press('Enter');
  await settle(page);
  const began = Date.now(), at = await screenPosition(page, 2080);
  await drag(page, at, { x: at.x + 40, y: at.y + 10 });
  const settledMs = Date.now() - began;
  state = await inspect(page);
  assert.equal(state.edits.length, 1);
  assert.match(state.edits[0], /^move 2080 /);
  const frame = state.frameTimes[state.frameTimes.length - 1].ms;
  const parts = state.lastEditParts;
  console.log(`random: edit (move) ${state.lastEditMs.toFixed(1)} ms to the findings shown (check ${parts.check.toFixed(1)}, ` +
    `model and colours ${parts.model.toFixed(1)}, findings list and marks ${parts.findings.toFixed(1)}); the frame ${frame.toFixed(0)} ms; ` +
    `the whole drag, mouse down to a settled page, ${settledMs} ms by the test's clock`);
  assert.ok((await pageBytes(page)).equals(editedByCommand(tzk, state.edits, 'random')));
  assert.deepEqual(problems, []);
  await page.close();
});

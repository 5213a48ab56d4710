// Browser tests of finding a problem on the page of `nodetools view`: the
// route between two nodes against `nodetools route`, "reaches here" against
// `nodetools reach --to`, findings switched off by kind and severity (their
// rings go, in pixels) and opened whole a page at a time, a crowded cell
// outlined as draw --mark outlines it, the side view of a vertical trail,
// colouring by height.
// Environment: NODETOOLS, MAKE_DEMO_MAP, VIEW_TEST_MAPS (programs), VIEW_WORK_DIR.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { startBrowser, openPage } = require('./browser.js');
const {
  NODETOOLS, WORK, run, prepare, inspect, screenPosition, settle, frames, pixels, pixelsAround, near, loneSlots,
  writeNodeFile, pageData,
} = require('./page_helpers.js');

let browser;
const maps = {};

// A trail falling 180 units over 15 units sideways (slots 0-15, one-way
// down), beside a flat square (slots 20-23), so that the map is wider than the trail.
function verticalTrail(file) {
  const nodes = {};
  for (let k = 0; k <= 15; k++) nodes[k] = [k, 0, 180 - 12 * k, k < 15 ? [k + 1] : []];
  [[400, 0], [600, 0], [600, 200], [400, 200]].forEach(([x, y], k) => { nodes[20 + k] = [x, y, 0, [20 + ((k + 1) % 4), 20 + ((k + 3) % 4)]]; });
  writeNodeFile(file, nodes);
}

// 120 nodes 20 units apart (slots 0-119, a chain both ways) inside the
// meredian cell from -0.5 to 255.5 on both axes.
function crowdedCell(file) {
  const nodes = {};
  for (let k = 0; k < 120; k++) nodes[k] = [10 + 20 * (k % 12), 10 + 20 * Math.floor(k / 12), 0, [k - 1, k + 1].filter((n) => n >= 0 && n < 120)];
  writeNodeFile(file, nodes);
}

before(async () => {
  fs.rmSync(WORK, { recursive: true, force: true });
  fs.mkdirSync(WORK, { recursive: true });
  maps.demo = prepare('demo', (file) => run(process.env.MAKE_DEMO_MAP, [file]));
  maps.mesh = prepare('mesh', (file) => run(process.env.VIEW_TEST_MAPS, ['mesh', file]));
  maps.random = prepare('random', (file) => run(process.env.VIEW_TEST_MAPS, ['random', file]));
  maps.trail = prepare('trail', verticalTrail);
  maps.crowded = prepare('crowded', crowdedCell);
  browser = await startBrowser();
});

after(async () => { if (browser) await browser.closeAndClean(); });

// Zooms in on `slot` through the slot box, then clicks it (with shift when asked).
async function clickSlot(page, slot, shift = false) {
  await page.click('#slot', { clickCount: 3 });
  await page.type('#slot', String(slot));
  await page.keyboard.press('Enter');
  await settle(page);
  const at = await screenPosition(page, slot);
  if (shift) await page.keyboard.down('Shift');
  await page.mouse.click(at.x, at.y);
  if (shift) await page.keyboard.up('Shift');
  await settle(page);
}

function cppRoute(tzk, from, to) {
  const result = spawnSync(NODETOOLS, ['route', tzk, String(from), String(to), '--json'], { encoding: 'utf8' });
  return result.status === 0 ? JSON.parse(result.stdout) : null;
}

test('shift-click a second node: the route of nodetools route, with its length', async (t) => {
  const cases = [['demo', 516, 1338], ['demo', 791, 20], ['demo', 516, 1190], ['mesh', 0, 4095], ['random', 17, 3000], ['random', 5, 5]];
  const pages = {};
  for (const [name, from, to] of cases) {
    await t.test(`${name} ${from} → ${to}`, async () => {
      if (!pages[name]) pages[name] = await openPage(browser, maps[name].html);
      const { page } = pages[name];
      await clickSlot(page, from);
      if (from !== to) await clickSlot(page, to, true);
      const state = await inspect(page), expected = cppRoute(maps[name].tzk, from, to);
      assert.equal(state.start, from);
      if (from === to) {
        assert.equal(state.route, null, 'a click on the chosen node chooses it again');
        return;
      }
      assert.equal(state.routeTo, to);
      if (expected === null) {
        assert.equal(state.route, null);
        assert.equal(state.status, `no route from slot ${from} to slot ${to}`);
        return;
      }
      assert.deepEqual(state.route, expected);
      assert.match(state.status, new RegExp(`^route ${from} → ${to}: ${expected.links} links, ${expected.length.toFixed(1)} units$`));
    });
  }
  for (const { page, problems } of Object.values(pages)) {
    assert.deepEqual(problems, []);
    await page.close();
  }
});

test('"reaches here" colours the nodes that reach the chosen one, as nodetools reach --to', async () => {
  const { page, problems } = await openPage(browser, maps.demo.html);
  await page.click('#towards');
  for (const slot of [516, 1190]) {
    await clickSlot(page, slot);
    const state = await inspect(page);
    const reach = JSON.parse(run(NODETOOLS, ['reach', maps.demo.tzk, String(slot), '--to', '--json']));
    assert.equal(reach.direction, 'to');
    const expected = Object.fromEntries(Object.keys(state.depths).map((s) => [s, -1]));
    for (const node of reach.nodes) expected[node.slot] = node.depth;
    assert.equal(state.towards, true);
    assert.deepEqual(state.depths, expected);
  }
  assert.deepEqual(problems, []);
  await page.close();
});

// Ring pixels around a node: those near the severity's colour in a square
// just large enough for the ring.
async function ringPixels(page, slot, colour) {
  return near(await pixelsAround(page, await screenPosition(page, slot), 10), colour);
}

test('switching a kind or a severity off removes its rings and its list', async () => {
  const { page, problems } = await openPage(browser, maps.demo.html);
  const data = await pageData(page), findings = await page.evaluate(() => window.nodeView.findings());
  // A warning on one node that carries no other finding.
  const carried = new Map();
  for (const f of findings) for (const s of f.slots) carried.set(s, (carried.get(s) || 0) + 1);
  const finding = findings.find((f) => f.severity === 'warning' && f.slots.length === 1 && carried.get(f.slots[0]) === 1);
  assert.ok(finding, 'the demo map has a lone warning');
  const slot = finding.slots[0];
  await page.click('#slot', { clickCount: 3 });
  await page.type('#slot', String(slot));
  await page.keyboard.press('Enter');
  await page.keyboard.press('Escape');
  await settle(page);
  const listed = () => page.$$eval(`.findings details[data-kind="${finding.kind}"] li`, (items) => items.length);
  assert.ok(await ringPixels(page, slot, data.colours.warning) > 4, 'no ring drawn');
  assert.ok(await listed() > 0);
  const switches = [`.findings details[data-kind="${finding.kind}"] summary input`, '.severities label[data-severity="warning"] input'];
  for (const selector of switches) {
    await page.click(selector);
    await settle(page);
    assert.equal(await ringPixels(page, slot, data.colours.warning), 0, selector + ' off: the ring stays');
    assert.equal(await listed(), 0, selector + ' off: the list stays');
    assert.equal((await inspect(page)).kindsShown[finding.kind], false);
    await page.click(selector);
    await settle(page);
    assert.ok(await ringPixels(page, slot, data.colours.warning) > 4, selector + ' on: no ring');
  }
  assert.deepEqual(problems, []);
  await page.close();
});

test('a crowded cell is outlined in its severity\'s colour while its findings are shown', async () => {
  const { page, problems } = await openPage(browser, maps.crowded.html);
  const data = await pageData(page);
  await page.keyboard.press('-');
  await settle(page);
  assert.deepEqual((await inspect(page)).cells, [[-0.5, -0.5, 255.5, 255.5]]);
  // The cell's left edge, halfway up, placed from two nodes' positions on screen.
  const a = await screenPosition(page, 0), b = await screenPosition(page, 119);
  const edge = { x: a.x - (10.5 * (b.x - a.x)) / 220, y: a.y + (90 * (b.y - a.y)) / 180 };
  const outline = async () => near(await pixelsAround(page, edge, 6), data.colours.warning);
  assert.ok(await outline() > 2, 'no outline drawn');
  await page.click('.severities label[data-severity="warning"] input');
  await settle(page);
  assert.equal(await outline(), 0, 'warnings off: the outline stays');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a group of thousands opens whole, a page at a time', async () => {
  const { page, problems } = await openPage(browser, maps.random.html);
  const findings = await page.evaluate(() => window.nodeView.findings());
  const counts = new Map();
  findings.forEach((f) => counts.set(f.severity + ' ' + f.kind, (counts.get(f.severity + ' ' + f.kind) || 0) + 1));
  const [key, count] = [...counts].sort((a, b) => b[1] - a[1])[0];
  assert.ok(count > 1000, 'a large group: ' + key + ' ' + count);
  const [severity, kind] = key.split(' ');
  const group = `.findings details[data-kind="${kind}"][data-severity="${severity}"]`;
  await page.$eval(group, (details) => { details.open = true; });
  await frames(page);
  await page.click(group + ' .pager button[title="last page"]');
  const last = await page.$$eval(group + ' li button[data-finding]', (buttons) => buttons.map((b) => Number(b.dataset.finding)));
  const members = findings.map((f, k) => [f, k]).filter(([f]) => f.severity === severity && f.kind === kind).map(([, k]) => k);
  assert.deepEqual(last, members.slice(Math.floor((members.length - 1) / 200) * 200));
  assert.match(await page.$eval(group + ' .pager span', (s) => s.textContent), new RegExp(`–${members.length} of ${members.length}$`));
  await page.$eval(group + ' li:last-child button[data-finding]', (b) => b.scrollIntoView({ block: 'center' }));
  await page.click(group + ' li:last-child button[data-finding]');
  await settle(page);
  assert.deepEqual((await inspect(page)).highlighted, findings[members[members.length - 1]].slots);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the side view shows a vertical trail as separate nodes, sharing the height window', async () => {
  const { page, problems } = await openPage(browser, maps.trail.html);
  const data = await pageData(page);
  const trail = [...Array(16).keys()];
  const spread = async (pane) => {
    const at = await page.evaluate((list, p) => list.map((s) => window.nodeView.screenPosition(s, p)), trail, pane);
    let closest = Infinity;
    at.forEach((p, k) => at.slice(k + 1).forEach((q) => { closest = Math.min(closest, Math.hypot(p.x - q.x, p.y - q.y)); }));
    return closest;
  };
  assert.ok(await spread('top') < 4, 'the top view shows the trail as one blob');
  for (const [layout, axis] of [['side', 'xz'], ['split', 'xz'], ['split', 'yz']]) {
    await page.select('#layout', layout);
    await page.select('#side-axis', axis);
    await settle(page);
    const state = await inspect(page);
    assert.equal(state.layout, layout);
    assert.equal(state.side.axis, axis);
    assert.ok(await spread('side') > 8, `${layout} ${axis}: trail nodes closer than 8 pixels`);
    const at = await page.evaluate((list) => list.map((s) => window.nodeView.screenPosition(s, 'side')), trail);
    const seen = await page.evaluate((list) => {
      const canvas = document.getElementById('side-canvas'), rect = canvas.getBoundingClientRect();
      return list.map((p) => Array.from(canvas.getContext('2d').getImageData(Math.floor(p.x - rect.left), Math.floor(p.y - rect.top), 1, 1).data.slice(0, 3)));
    }, at);
    assert.deepEqual(seen.map((rgb) => '#' + rgb.map((v) => v.toString(16).padStart(2, '0')).join('')), trail.map(() => data.colours.node));
  }
  // The height window draws the upper part of the trail faint in the side view too.
  await page.click('#height-high', { clickCount: 3 });
  await page.type('#height-high', '90');
  await settle(page);
  const faint = await page.evaluate(() => {
    const canvas = document.getElementById('side-canvas'), rect = canvas.getBoundingClientRect();
    const p = window.nodeView.screenPosition(0, 'side');
    return Array.from(canvas.getContext('2d').getImageData(Math.floor(p.x - rect.left), Math.floor(p.y - rect.top), 1, 1).data.slice(0, 3));
  });
  assert.equal('#' + faint.map((v) => v.toString(16).padStart(2, '0')).join(''), data.colours.faint);
  // A click in the side view chooses the node for both views.
  const p = await screenPosition(page, 3);
  const side = await page.evaluate(() => window.nodeView.screenPosition(12, 'side'));
  assert.ok(p, 'the split view still shows the top view');
  await page.mouse.click(side.x, side.y);
  await settle(page);
  assert.equal((await inspect(page)).start, 12);
  assert.deepEqual(problems, []);
  await page.close();
});

test('colouring by height puts each floor at its end of the ramp', async () => {
  const { page, problems } = await openPage(browser, maps.mesh.html);
  const data = await pageData(page);
  await page.select('#colour-by', 'height');
  await settle(page);
  const lone = await loneSlots(page, data.nodes.slot, 8, 4000, { x: -100, y: -100 });
  const z = (slot) => data.nodes.z[data.nodes.slot.indexOf(slot)];
  const some = lone.filter((s) => z(s) === 0).slice(0, 5).concat(lone.filter((s) => z(s) === 200).slice(0, 5));
  assert.ok(some.length === 10);
  const ramp = data.colours.depth;
  assert.deepEqual(await pixels(page, some), some.map((s) => (z(s) === 0 ? ramp[0] : ramp[ramp.length - 1])));
  assert.equal((await inspect(page)).colourBy, 'height');
  assert.deepEqual(problems, []);
  await page.close();
});

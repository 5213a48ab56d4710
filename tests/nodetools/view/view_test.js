// Browser tests of the page `nodetools view` writes, in Debian's chromium
// driven headless by puppeteer-core: loading without errors or requests,
// summary, tooltip, depth colouring against the C++ breadth-first depths,
// findings, slot box, height window, hostile names, refused inputs; prints
// the first-render and panning times.
// Environment: NODETOOLS, MAKE_DEMO_MAP, VIEW_TEST_MAPS (programs), VIEW_WORK_DIR.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { startBrowser, openPage } = require('./browser.js');
const {
  NODETOOLS, WORK, run, prepare, inspect, screenPosition, frames, settle, pixels, loneSlots, expectedColour, summaryLine,
  nodeFileBytes, pageData,
} = require('./page_helpers.js');

let browser;
const maps = {};  // name -> { tzk, html, check }

function cppDepths(tzk, slot) {
  const depths = {};
  for (const line of run(process.env.VIEW_TEST_MAPS, ['depths', tzk, String(slot)]).trim().split('\n')) {
    const [s, d] = line.split(' ').map(Number);
    depths[s] = d;
  }
  return depths;
}

before(async () => {
  fs.rmSync(WORK, { recursive: true, force: true });
  fs.mkdirSync(WORK, { recursive: true });
  maps.demo = prepare('demo', (file) => run(process.env.MAKE_DEMO_MAP, [file]));
  maps.mesh = prepare('mesh', (file) => run(process.env.VIEW_TEST_MAPS, ['mesh', file]));
  maps.random = prepare('random', (file) => run(process.env.VIEW_TEST_MAPS, ['random', file]));
  browser = await startBrowser();
});

after(async () => { if (browser) await browser.closeAndClean(); });

// Every behaviour of the page on one map; `slot` is a node to hover and click.
async function explore(t, name, slot) {
  const map = maps[name];
  const { page, problems, loadMs } = await openPage(browser, map.html);
  const data = await pageData(page);
  let state = await inspect(page);
  console.log(`${name}: first render ${state.firstRenderMs.toFixed(0)} ms after navigation start ` +
    `(page loaded and drawn in ${loadMs} ms by the test's clock)`);

  await t.test('summary shows the counts of check', () => assert.equal(state.summary, summaryLine(map.check)));

  await t.test('hovering a node shows its slot, links and findings', async () => {
    const at = await screenPosition(page, slot);
    await page.mouse.move(at.x, at.y);
    await frames(page);
    const tooltip = (await inspect(page)).tooltip;
    assert.ok(tooltip, 'no tooltip');
    const index = data.nodes.slot.indexOf(slot);
    const outs = data.nodes.out[index];
    assert.match(tooltip, new RegExp(`^slot ${slot}\\n`));
    assert.match(tooltip, new RegExp(`links out \\(${outs.length}\\): ${outs.slice(0, 16).join(', ')}`));
  });

  await t.test('clicking a node colours the breadth-first depths of the C++ model', async () => {
    const at = await screenPosition(page, slot);
    await page.mouse.click(at.x, at.y);
    await settle(page);
    state = await inspect(page);
    const expected = cppDepths(map.tzk, slot);
    assert.equal(state.start, slot);
    assert.deepEqual(state.depths, expected);
    const deepest = Math.max(...Object.values(expected));
    assert.equal(state.deepest, deepest);
    // The pixels at nodes that stand alone on screen show their depth colour,
    // at the fitted view (stray nodes, unreachable ones) and zoomed in on the start.
    const checkPixels = async (away) => {
      const lone = await loneSlots(page, data.nodes.slot, 14, 40, away);
      const seen = await pixels(page, lone);
      assert.deepEqual(seen, lone.map((s) => expectedColour(data.colours, expected[s], deepest)));
      return lone.length;
    };
    let checked = await checkPixels(await screenPosition(page, slot));
    for (let k = 0; k < 3; k++) await page.mouse.wheel({ deltaY: -600 });
    await settle(page);
    checked += await checkPixels(await screenPosition(page, slot));
    assert.ok(checked >= 5, 'too few nodes alone on screen to check pixels: ' + checked);
  });

  await t.test('clicking the background clears the colouring', async () => {
    await page.click('#fit');
    await settle(page);
    const rect = await page.evaluate(() => document.getElementById('canvas').getBoundingClientRect().toJSON());
    await page.mouse.click(rect.left + 3, rect.top + 3);
    await settle(page);
    state = await inspect(page);
    assert.equal(state.start, null);
    assert.equal(state.depths, null);
  });

  // Where the page draws a slot: the stored float, which the JSON's shortest decimal names.
  const world = (slot) => {
    const i = data.nodes.slot.indexOf(slot);
    return { x: Math.fround(data.nodes.x[i]), y: Math.fround(data.nodes.y[i]) };
  };
  const canvasRect = () => page.evaluate(() => document.getElementById('canvas').getBoundingClientRect().toJSON());

  await t.test('clicking a finding zooms in on its slots, centred, and rings them', async () => {
    await page.click('#fit');
    await settle(page);
    const fitScale = (await inspect(page)).scale;
    await page.$$eval('.findings details', (groups) => groups.forEach((group) => { group.open = true; }));
    const buttons = await page.$$('.findings li button[data-finding]');
    const findings = await page.evaluate(() => window.nodeView.findings());
    assert.ok(buttons.length > 0, 'no finding listed');
    for (const button of [buttons[0], buttons[buttons.length - 1]]) {
      const f = Number(await button.evaluate((b) => { b.scrollIntoView({ block: 'center' }); return b.dataset.finding; }));
      await button.click();
      await settle(page);
      state = await inspect(page);
      const finding = findings[f];
      assert.deepEqual(state.highlighted, finding.slots);
      const xs = finding.slots.map((s) => world(s).x), ys = finding.slots.map((s) => world(s).y);
      const centre = { x: (Math.min(...xs) + Math.max(...xs)) / 2, y: (Math.min(...ys) + Math.max(...ys)) / 2 };
      assert.deepEqual(state.centre, centre);
      const rect = await canvasRect();
      for (const s of finding.slots) {
        const p = await screenPosition(page, s);
        assert.ok(p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom, `slot ${s} off screen`);
      }
      // Zoomed in as far as the slots allow with a margin: their box fills
      // at least half the view across or up, unless it is smaller than the least span shown.
      const spanX = (Math.max(...xs) - Math.min(...xs)) * state.scale, spanY = (Math.max(...ys) - Math.min(...ys)) * state.scale;
      assert.ok(spanX > rect.width / 2 || spanY > rect.height / 2 || state.scale > fitScale,
        `scale ${state.scale} for a box of ${spanX} x ${spanY} pixels (fitted map: ${fitScale})`);
      assert.ok(spanX < rect.width && spanY < rect.height, 'no margin');
    }
  });

  await t.test('the slot box zooms in on a node; an unused slot is named', async () => {
    await page.click('#fit');
    await settle(page);
    const fitScale = (await inspect(page)).scale;
    const target = data.nodes.slot[Math.floor(data.nodes.slot.length / 3)];
    await page.click('#slot', { clickCount: 3 });
    await page.type('#slot', String(target));
    await page.keyboard.press('Enter');
    await settle(page);
    state = await inspect(page);
    assert.deepEqual(state.centre, world(target));
    assert.ok(state.scale > fitScale, `scale ${state.scale}, fitted ${fitScale}`);
    assert.deepEqual(state.highlighted, [target]);
    const unused = [...Array(4096).keys()].find((s) => !data.nodes.slot.includes(s));
    if (unused !== undefined) {
      await page.click('#slot', { clickCount: 3 });
      await page.type('#slot', String(unused));
      await page.keyboard.press('Enter');
      assert.equal((await inspect(page)).status, `slot ${unused} holds no node`);
    }
  });

  await t.test('panning draws a frame for each move (times printed)', async () => {
    await page.click('#fit');
    for (let k = 0; k < 4; k++) await page.keyboard.press('+');
    await settle(page);
    const before = (await inspect(page)).frames;
    await page.mouse.move(450, 420);
    await page.mouse.down();
    for (let k = 1; k <= 60; k++) {
      await page.mouse.move(450 + 4 * k, 420 + 2 * k);
      await frames(page);
    }
    await page.mouse.up();
    await settle(page);
    state = await inspect(page);
    const drawn = state.frames - before;
    assert.ok(drawn >= 60, `only ${drawn} frames drawn for 60 moves`);
    const during = state.frameTimes.slice(-drawn);
    const describe = (list) => {
      const ms = list.map((f) => f.ms).sort((a, b) => a - b);
      return ms.length === 0 ? 'none' : `${ms.length}, median ${ms[ms.length >> 1].toFixed(1)} ms, max ${ms[ms.length - 1].toFixed(1)} ms`;
    };
    console.log(`${name}: panning frames (draw start to next frame): full ${describe(during.filter((f) => !f.quick))}; ` +
      `moved pictures ${describe(during.filter((f) => f.quick))}`);
  });

  assert.deepEqual(problems, []);
  await page.close();
}

test('demo map', (t) => explore(t, 'demo', 791));
test('4096 nodes, 16 links each to near neighbours', (t) => explore(t, 'mesh', 2080));
test('4096 nodes, 16 random links each', (t) => explore(t, 'random', 2080));

// The node nearest to (x, y) in 2D, ties to the lower slot, from the page's data.
function nearestSlot(data, x, y) {
  let best = -1, bestDistance = Infinity;
  data.nodes.slot.forEach((slot, i) => {
    const d = Math.hypot(data.nodes.x[i] - x, data.nodes.y[i] - y);
    if (d < bestDistance) { best = slot; bestDistance = d; }
  });
  return best;
}

test('--from opens the page with the depths already coloured', async (t) => {
  const cases = [['demo', '791'], ['demo', '148,118'], ['mesh', '0']];
  for (const [name, from] of cases) {
    await t.test(`${name} --from ${from}`, async () => {
      const out = path.join(WORK, `${name}-from.html`);
      const result = spawnSync(NODETOOLS, ['view', '--from', from, '-o', out, maps[name].tzk], { encoding: 'utf8' });
      assert.equal(result.status, 0, result.stderr);
      const { page, problems } = await openPage(browser, out);
      const data = await pageData(page);
      const [x, y] = from.split(',').map(Number);
      const slot = y === undefined ? x : nearestSlot(data, x, y);
      // A position names the node it chose.
      assert.match(result.stderr, y === undefined ? /^$/ : new RegExp(`^nodetools view: nearest node to ${from} is slot ${slot} `));
      const state = await inspect(page);
      assert.equal(state.start, slot);
      assert.deepEqual(state.depths, cppDepths(maps[name].tzk, slot));
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});

test('the height window draws the other floors faint', async () => {
  const { page, problems } = await openPage(browser, maps.mesh.html);
  const data = await pageData(page);
  const low = data.nodes.slot.filter((s, i) => data.nodes.z[i] === 0);
  const high = data.nodes.slot.filter((s, i) => data.nodes.z[i] === 200);
  const lone = await loneSlots(page, data.nodes.slot, 8, 4000, { x: -100, y: -100 });
  const lowLone = lone.filter((s) => low.includes(s)).slice(0, 10), highLone = lone.filter((s) => high.includes(s)).slice(0, 10);
  assert.ok(lowLone.length > 0 && highLone.length > 0);
  await page.click('#height-high', { clickCount: 3 });
  await page.type('#height-high', '100');
  await frames(page);
  assert.deepEqual(await pixels(page, lowLone), lowLone.map(() => data.colours.node));
  assert.deepEqual(await pixels(page, highLone), highLone.map(() => data.colours.faint));
  await page.click('#height-all');
  await frames(page);
  assert.deepEqual(await pixels(page, highLone), highLone.map(() => data.colours.node));
  assert.deepEqual(problems, []);
  await page.close();
});

test('hostile names are shown as text and run no script', async (t) => {
  const demoBytes = fs.readFileSync(maps.demo.tzk);
  const cases = [
    { dir: 'hostile-name', arg: 'x<img src=q onerror=alert(1)>.tzk', page: 'x<img src=q onerror=alert(1)>.html' },
    { dir: 'hostile-path', arg: 'a</script>/q"uote.tzk', page: 'q"uote.html' },
  ];
  for (const c of cases) {
    await t.test(c.arg, async () => {
      const dir = path.join(WORK, c.dir);
      fs.mkdirSync(path.dirname(path.join(dir, c.arg)), { recursive: true });
      fs.writeFileSync(path.join(dir, c.arg), demoBytes);
      run(NODETOOLS, ['view', c.arg], { cwd: dir });
      const { page, problems } = await openPage(browser, path.join(dir, c.page));
      const shown = await page.evaluate(() => ({
        title: document.title,
        heading: document.getElementById('title').textContent,
        images: document.querySelectorAll('img').length,
        scripts: document.scripts.length,
      }));
      assert.deepEqual(shown, { title: path.basename(c.arg) + ' · nodetools view', heading: c.arg, images: 0, scripts: 4 });
      assert.equal((await inspect(page)).summary, summaryLine(maps.demo.check));
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});

test('odd maps load and answer without errors', async (t) => {
  const cases = [
    ['no node', {}, null],
    ['one node', { 7: [5, 5, 0, []] }, 7],
    ['a node without a finite position', { 0: [0, 0, 0, [1, 2]], 1: [NaN, 10, 0, [0]], 2: [20, 0, Infinity, [0]], 3: [30, 0, 0, [0]] }, 3],
    ['a node far out', { 0: [0, 0, 0, [1]], 1: [100, 0, 0, [0]], 2: [1e20, 0, 0, []] }, 0],
  ];
  for (const [name, nodes, slot] of cases) {
    await t.test(name, async () => {
      const file = path.join(WORK, 'odd', name.replace(/ /g, '-') + '.tzk');
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, nodeFileBytes(nodes));
      run(NODETOOLS, ['view', file], { cwd: path.dirname(file) });
      const { page, problems } = await openPage(browser, file.replace(/\.tzk$/, '.html'));
      if (slot !== null) {
        const at = await screenPosition(page, slot);
        await page.mouse.click(at.x, at.y);
        await settle(page);
        assert.deepEqual((await inspect(page)).depths, cppDepths(file, slot));
      }
      // From the fitted view, + zooms in and - out, however small the fit's scale.
      const zoomed = async (key) => {
        await page.click('#fit');
        const fitted = (await inspect(page)).scale;
        await page.keyboard.press(key);
        await settle(page);
        return (await inspect(page)).scale / fitted;
      };
      assert.ok(Math.abs(await zoomed('+') - 1.25) < 1e-9, '+ zooms in');
      assert.ok(Math.abs(await zoomed('-') - 0.8) < 1e-9, '- zooms out');
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});

test('refused inputs: the message of check, exit status 1, no page', () => {
  const dir = path.join(WORK, 'refused');
  fs.mkdirSync(dir, { recursive: true });
  const demoBytes = fs.readFileSync(maps.demo.tzk);
  const version2 = Buffer.from(demoBytes);
  version2.writeInt32LE(2, 0);
  fs.writeFileSync(path.join(dir, 'short.tzk'), demoBytes.subarray(0, 1000));
  fs.writeFileSync(path.join(dir, 'v2.tzk'), version2);
  fs.writeFileSync(path.join(dir, 'good.tzk'), demoBytes);
  const cases = [
    [['missing'], 'nodetools view: cannot read missing.tzk: No such file or directory\n'],
    [['short.tzk'], 'nodetools view: Node file short.tzk is truncated: 1000 bytes, expected 327684\n'],
    [['v2.tzk'], 'nodetools view: Node file v2.tzk has version 2, expected 1\n'],
    [['--from', '4000', 'good.tzk'], null],
    [['-o', 'no/such/dir/page.html', 'good.tzk'], 'nodetools view: cannot write no/such/dir/page.html: No such file or directory\n'],
    [['-o', 'good.tzk', 'good.tzk'], 'nodetools view: will not write the page over its input good.tzk\n'],
  ];
  for (const [args, message] of cases) {
    const result = spawnSync(NODETOOLS, ['view', ...args], { cwd: dir, encoding: 'utf8' });
    assert.equal(result.status, 1, args.join(' '));
    if (message) assert.equal(result.stderr, message);
    else assert.match(result.stderr, /^nodetools view: .+\n$/);
  }
  assert.deepEqual(fs.readdirSync(dir).filter((f) => f.endsWith('.html')), []);
  assert.ok(fs.readFileSync(path.join(dir, 'good.tzk')).equals(demoBytes), 'the map is left as it was');
});

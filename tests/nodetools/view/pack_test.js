// Browser tests of `nodetools view DIR -o OUTDIR`, a pack of maps, in
// Debian's chromium driven headless by puppeteer-core: the index's counts
// against check --json, a picture per map, sorting and filtering, each
// link opening its map's page, which gets ready from the shared core and
// draws what the map's own page draws; the folder's size; damaged maps, a
// baseline, the refused and replaced folders, and how the arguments choose
// a pack.
// Environment: NODETOOLS, MAKE_DEMO_MAP, VIEW_TEST_MAPS (programs), VIEW_WORK_DIR.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { startBrowser } = require('./browser.js');
const { NODETOOLS, WORK, run, settle, writeNodeFile } = require('./page_helpers.js');

let browser;
const PACK = path.join(WORK, 'pack');
const OUT = path.join(WORK, 'out');
const nodetools = (args, options = {}) => spawnSync(NODETOOLS, args, { encoding: 'utf8', maxBuffer: 1 << 28, ...options });
const checkJson = (args) => JSON.parse(nodetools(['check', '--json', ...args]).stdout);

// Opens `file`; requests for anything but data: URLs and the files in `folder` are refused and recorded.
async function openFile(file, folder) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 800, deviceScaleFactor: 1 });
  const problems = [];
  page.on('console', (message) => { if (message.type() === 'error') problems.push('console error: ' + message.text()); });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  await page.setRequestInterception(true);
  const inside = pathToFileURL(folder).href + '/';
  page.on('request', (request) => {
    // The pictures are data: URLs, the scripts files beside the page.
    const url = request.url();
    if (url.startsWith('data:') || (url.startsWith(inside) && !url.slice(inside.length).includes('/'))) { request.continue(); return; }
    problems.push('request: ' + request.url());
    request.abort();
  });
  await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
  return { page, problems };
}

async function waitReady(page, problems) {
  const began = Date.now();
  while (!(await page.evaluate(() => Boolean(window.nodeView && window.nodeView.inspect().ready)))) {
    if (problems.length > 0 || Date.now() - began > 30000) throw new Error('the map page never got ready: ' + (problems.join('; ') || 'no error'));
    await new Promise((done) => setTimeout(done, 20));
  }
}

// The colours of each row's picture ("#rrggbb"), in row order; none for a row without one.
const pictureColours = (page) => page.$$eval('#rows tr', (trs) => trs.map((tr) => {
  const img = tr.querySelector('img.picture');
  if (!img) return [];
  const canvas = document.createElement('canvas');
  canvas.width = img.naturalWidth; canvas.height = img.naturalHeight;
  const context = canvas.getContext('2d');
  context.drawImage(img, 0, 0);
  const data = context.getImageData(0, 0, canvas.width, canvas.height).data, seen = new Set();
  for (let k = 0; k < data.length; k += 4) seen.add('#' + [0, 1, 2].map((c) => data[k + c].toString(16).padStart(2, '0')).join(''));
  return [...seen];
}));
const WARNING_MARK = '#ff7f0e', NODE = '#2b2f36';

const folderSize = (folder) => fs.readdirSync(folder).reduce((sum, name) => sum + fs.statSync(path.join(folder, name)).size, 0);

before(async () => {
  fs.rmSync(WORK, { recursive: true, force: true });
  fs.mkdirSync(path.join(PACK, 'more'), { recursive: true });
  run(process.env.MAKE_DEMO_MAP, [path.join(PACK, 'demo.tzk')]);
  run(process.env.MAKE_DEMO_MAP, [path.join(PACK, 'more', 'demo.tzk')]);
  writeNodeFile(path.join(PACK, 'small.tzk'), { 0: [0, 0, 0, [1]], 1: [100, 0, 0, [0, 2]], 2: [200, 50, 0, []], 3: [-300, 80, 0, []] });
  fs.writeFileSync(path.join(PACK, 'broken.tzk'), Buffer.alloc(1000));
  fs.symlinkSync(path.join(WORK, 'nowhere.tzk'), path.join(PACK, 'gone.tzk'));  // cannot be read
  browser = await startBrowser();
});

after(async () => { if (browser) await browser.closeAndClean(); });

test('the index of a folder of maps', async (t) => {
  const made = nodetools(['view', PACK, '-o', OUT]);
  assert.equal(made.status, 0, made.stderr);
  const check = checkJson([PACK]);
  const { page, problems } = await openFile(path.join(OUT, 'index.html'), OUT);
  const maps = await page.evaluate(() => window.packView.maps());

  await t.test('one row per map, in check\'s order, with check\'s counts', () => {
    assert.deepEqual(maps.map((m) => m.file), check.files.map((f) => f.path));
    for (const [k, file] of check.files.entries()) {
      const { nodes, links, errors, warnings, notes } = file;
      const { page: link, file: name, ...counts } = maps[k];
      assert.deepEqual(counts, { nodes, links, errors, warnings, notes }, name);
    }
  });

  await t.test('the summary is check\'s total line', async () => {
    const total = nodetools(['check', PACK]).stdout.trim().split('\n').pop();
    assert.equal(await page.$eval('#summary', (p) => p.textContent), total);
  });

  await t.test('a picture per checked map; a damaged one has its reason and no page', async () => {
    const rows = await page.$$eval('#rows tr', (trs) => trs.map((tr) => ({
      picture: tr.querySelector('img.picture')?.naturalWidth ?? 0,
      link: tr.querySelector('td.name a')?.getAttribute('href') ?? null,
      reason: tr.querySelector('.reason')?.textContent ?? null,
    })));
    const colours = await pictureColours(page);
    for (const [k, file] of check.files.entries()) {
      if (file.status === 'damaged') {
        assert.deepEqual(rows[k], { picture: 0, link: null, reason: file.findings[0].message });
        assert.equal(maps[k].page, null);
      } else {
        assert.equal(rows[k].picture, 120, file.path + ' has no picture');
        assert.ok(colours[k].includes(NODE), file.path + ': no node drawn');
        assert.equal(colours[k].includes(WARNING_MARK), file.warnings > 0, file.path + ': its warnings marked or not');
        assert.equal(rows[k].link, maps[k].page);
        assert.ok(fs.existsSync(path.join(OUT, maps[k].page)), maps[k].page);
      }
    }
    assert.equal(new Set(maps.map((m) => m.page).filter(Boolean)).size, maps.filter((m) => m.page).length, 'two maps share a page');
  });

  await t.test('sorting by a column and filtering by severity and kind', async () => {
    // Equal values stay in the run's order.
    const sorted = (key, sign) => [...maps].sort((a, b) => sign * (a[key] - b[key]) || maps.indexOf(a) - maps.indexOf(b)).map((m) => m.file);
    await page.click('th button[data-sort="warnings"]');
    assert.deepEqual(await page.evaluate(() => window.packView.shownFiles()), sorted('warnings', -1));
    await page.click('th button[data-sort="warnings"]');
    assert.deepEqual(await page.evaluate(() => window.packView.shownFiles()), sorted('warnings', 1));
    await page.click('th button[data-sort="name"]');
    assert.deepEqual(await page.evaluate(() => window.packView.shownFiles()), maps.map((m) => m.file).sort((a, b) => a.localeCompare(b)));
    const cases = [
      [{ severity: 'error' }, check.files.filter((f) => f.errors > 0)],
      [{ kind: 'isolated' }, check.files.filter((f) => f.findings.some((x) => x.kind === 'isolated'))],
      [{ severity: 'note', kind: 'damaged-file' }, []],
    ];
    for (const [by, expected] of cases) {
      await page.evaluate((b) => window.packView.filter(b), by);
      const shown = await page.evaluate(() => window.packView.shownFiles());
      assert.deepEqual([...shown].sort(), expected.map((f) => f.path).sort(), JSON.stringify(by));
    }
    await page.evaluate(() => window.packView.filter({}));
  });

  await t.test('following a link opens the map\'s page, which gets ready', async () => {
    const link = await page.$('#rows tr td.name a');
    const href = await link.evaluate((a) => a.getAttribute('href'));
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), link.click()]);
    assert.equal(page.url(), pathToFileURL(path.join(OUT, href)).href);
    await waitReady(page, problems);
    const shown = await page.evaluate(() => window.nodeView.inspect().summary);
    const file = check.files[maps.findIndex((m) => m.page === href)];
    assert.match(shown, new RegExp(`^${file.nodes} nodes, ${file.links} links`));
    assert.deepEqual(problems, []);
  });
  await page.close();

  await t.test('every map page opened alone gets ready and finds what check finds', async () => {
    for (const [k, map] of maps.entries()) {
      if (!map.page) continue;
      const opened = await openFile(path.join(OUT, map.page), OUT);
      await waitReady(opened.page, opened.problems);
      const findings = await opened.page.evaluate(() => window.nodeView.findings());
      assert.deepEqual(findings.map((f) => f.kind), check.files[k].findings.map((f) => f.kind), map.page);
      assert.deepEqual(opened.problems, []);
      await opened.page.close();
    }
  });

  await t.test('a map page opened alone draws what the map\'s own page draws', async () => {
    // The pack's page carries no node list and draws from its core's graph.
    const demo = path.join(PACK, 'demo.tzk'), own = path.join(WORK, 'own-demo.html');
    run(NODETOOLS, ['view', demo, '-o', own]);
    const drawn = [];
    for (const [file, folder] of [[own, WORK], [path.join(OUT, maps.find((m) => m.file === demo).page), OUT]]) {
      const opened = await openFile(file, folder);
      await waitReady(opened.page, opened.problems);
      await settle(opened.page);
      drawn.push(await opened.page.evaluate(() => ['canvas', 'side-canvas'].map((id) => document.getElementById(id).toDataURL())));
      assert.deepEqual(opened.problems, []);
      await opened.page.close();
    }
    assert.ok(drawn[0][0] === drawn[1][0] && drawn[0][1] === drawn[1][1], 'the two pages draw different pixels');
  });

  await t.test('the folder holds one map page plus about 400 KB per further map', () => {
    const single = path.join(WORK, 'single.html');
    run(NODETOOLS, ['view', path.join(PACK, 'demo.tzk'), '-o', single]);
    const further = maps.length - 1;
    const size = folderSize(OUT);
    console.log(`pack of ${maps.length} maps: ${size} bytes; one map's own page ${fs.statSync(single).size} bytes`);
    assert.ok(size <= fs.statSync(single).size + further * 400 * 1024, `${size} bytes`);
  });
});

// The index's data, read from the file.
function indexData(folder) {
  const html = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
  return JSON.parse(html.match(/<script type="application\/json" id="pack-data">(.*?)<\/script>/s)[1]);
}

test('with --baseline, only the findings new since it are counted and marked', async () => {
  const pack = path.join(WORK, 'baseline-pack'), out = path.join(WORK, 'baseline-out'), base = path.join(WORK, 'base.json');
  fs.mkdirSync(pack, { recursive: true });
  fs.copyFileSync(path.join(PACK, 'demo.tzk'), path.join(pack, 'demo.tzk'));
  const small = { 0: [0, 0, 0, [1]], 1: [100, 0, 0, [0]] };
  writeNodeFile(path.join(pack, 'small.tzk'), small);
  nodetools(['check', '--write-baseline', base, pack]);
  writeNodeFile(path.join(pack, 'small.tzk'), { ...small, 2: [900, 900, 0, []] });
  const made = nodetools(['view', '--baseline', base, pack, '-o', out]);
  assert.equal(made.status, 0, made.stderr);
  const check = checkJson(['--baseline', base, pack]);
  const maps = indexData(out).maps;
  assert.deepEqual(maps.map(({ file, nodes, links, errors, warnings, notes }) => ({ file, nodes, links, errors, warnings, notes })),
    check.files.map(({ path: file, nodes, links, errors, warnings, notes }) => ({ file, nodes, links, errors, warnings, notes })));
  assert.ok(check.files[1].warnings > 0 && check.files[0].warnings === 0, JSON.stringify(check.totals));
  // demo: its links and nodes only; small: also the mark of its new finding.
  const { page } = await openFile(path.join(out, 'index.html'), out);
  assert.deepEqual((await pictureColours(page)).map((colours) => colours.includes(WARNING_MARK)), [false, true]);
  await page.close();
});

test('the folder: refused unless new, empty or written by an earlier run', async (t) => {
  const two = [path.join(PACK, 'demo.tzk'), path.join(PACK, 'small.tzk'), '--pack'];
  const cases = [
    { name: 'a folder holding another file', setup: (dir) => { fs.mkdirSync(dir); fs.writeFileSync(path.join(dir, 'notes.txt'), 'mine'); },
      status: 1, message: /not empty and holds files an earlier run of view did not write/, kept: ['notes.txt'] },
    { name: 'a file, not a folder', setup: (dir) => fs.writeFileSync(dir, 'mine'), status: 1, message: /it is not a folder/ },
    { name: 'an empty folder', setup: (dir) => fs.mkdirSync(dir), status: 0 },
    { name: 'an earlier run\'s folder, with a page no longer wanted', status: 0,
      setup: (dir) => { run(NODETOOLS, ['view', PACK, '-o', dir]); }, gone: ['broken.html', 'demo-2.html'] },  // more/demo.tzk's page goes; broken.tzk never had one
    { name: 'an earlier run\'s folder with a file added', status: 1, message: /not empty/, kept: ['extra.html'],
      setup: (dir) => { run(NODETOOLS, ['view', PACK, '-o', dir]); fs.writeFileSync(path.join(dir, 'extra.html'), 'mine'); } },
  ];
  for (const [k, c] of cases.entries()) {
    await t.test(c.name, () => {
      const dir = path.join(WORK, 'folder-' + k);
      c.setup(dir);
      const result = nodetools(['view', ...two, '-o', dir]);
      assert.equal(result.status, c.status, result.stderr);
      if (c.message) assert.match(result.stderr, c.message);
      for (const name of c.kept || []) assert.equal(fs.readFileSync(path.join(dir, name), 'utf8'), 'mine');
      if (c.status !== 0) return;
      const listed = fs.readFileSync(path.join(dir, '.nodetools-view'), 'utf8').trim().split('\n').slice(1).sort();
      assert.deepEqual(fs.readdirSync(dir).filter((n) => n !== '.nodetools-view').sort(), listed);
      assert.deepEqual(indexData(dir).maps.map((m) => m.page), ['demo.html', 'small.html']);
      for (const name of c.gone || []) assert.ok(!fs.existsSync(path.join(dir, name)), name);
    });
  }
});

test('the arguments choose the map\'s page or a pack', async (t) => {
  const demo = path.join(PACK, 'demo.tzk'), small = path.join(PACK, 'small.tzk');
  const cases = [
    { args: [PACK], status: 1, message: /needs -o OUTDIR/ },
    { args: [demo, small, path.join(PACK, 'more', 'demo.tzk'), '-o', 'three'], status: 0, pack: true, pages: 3 },
    // A file named twice is one map, as check counts it.
    { args: [demo, small, small, '-o', 'twice'], status: 0, pack: true, pages: 2 },
    { args: [path.join(PACK, 'more'), '-o', 'folder'], status: 0, pack: true },
    { args: [demo, '--pack', '-o', 'one'], status: 0, pack: true },
    { args: [demo, '-o', 'page.html'], status: 0, pack: false },
    { args: [PACK, '--from', '0', '-o', 'from'], status: 1, message: /--from is for the page of one map/ },
    { args: [demo, '--baseline', 'base.json', '-o', 'base.html'], status: 1, message: /--baseline is for a pack/ },
  ];
  const cwd = path.join(WORK, 'forms');
  fs.mkdirSync(cwd, { recursive: true });
  for (const c of cases) {
    await t.test(c.args.map((a) => path.basename(a)).join(' '), () => {
      const result = nodetools(['view', ...c.args], { cwd });
      assert.equal(result.status, c.status, result.stderr);
      if (c.message) assert.match(result.stderr, c.message);
      if (c.status !== 0) return;
      const written = path.join(cwd, c.args[c.args.length - 1]);
      assert.equal(fs.statSync(written).isDirectory(), c.pack);
      // The map's own page carries its core; a pack's pages share one.
      if (!c.pack) assert.match(fs.readFileSync(written, 'utf8'), /<script type="application\/wasm" id="core-wasm">/);
      else assert.ok(fs.existsSync(path.join(written, 'nodetools-core.js')));
      if (c.pages) assert.equal(indexData(written).maps.length, c.pages);
    });
  }
});

test('a map whose name holds URL characters still opens from its link', async () => {
  const dir = path.join(WORK, 'odd');
  const odd = path.join(dir, 'odd #1?%20.tzk');
  writeNodeFile(odd, { 0: [0, 0, 0, [1]], 1: [100, 0, 0, [0]] });
  run(NODETOOLS, ['view', '--pack', odd, '-o', path.join(dir, 'out')]);
  const { page, problems } = await openFile(path.join(dir, 'out', 'index.html'), path.join(dir, 'out'));
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#rows td.name a')]);
  await waitReady(page, problems);
  assert.equal(await page.evaluate(() => document.getElementById('title').textContent), odd);
  await page.close();
});

// Helpers of the browser tests of `nodetools view`: the page's read-only
// hooks, waiting for frames, reading pixels, and writing small node files.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');

const NODETOOLS = process.env.NODETOOLS;
const WORK = process.env.VIEW_WORK_DIR;
const run = (program, args, options = {}) => execFileSync(program, args, { encoding: 'utf8', maxBuffer: 1 << 28, ...options });

// A map file, its page, and what `check --json` says of it.
function prepare(name, write, viewArgs = []) {
  const dir = path.join(WORK, name);
  fs.mkdirSync(dir, { recursive: true });
  const tzk = path.join(dir, name + '.tzk');
  write(tzk);
  run(NODETOOLS, ['view', ...viewArgs, name + '.tzk'], { cwd: dir });
  const check = JSON.parse(spawnSync(NODETOOLS, ['check', '--json', tzk], { encoding: 'utf8', maxBuffer: 1 << 28 }).stdout).files[0];
  return { tzk, dir, html: path.join(dir, name + '.html'), check };
}

const inspect = (page) => page.evaluate(() => window.nodeView.inspect());
const screenPosition = (page, slot) => page.evaluate((s) => window.nodeView.screenPosition(s), slot);
// Waits until the page has drawn what the last event asked for.
const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
// Waits until the canvas shows a full frame of the current view.
async function settle(page) {
  await frames(page);
  await page.waitForFunction(() => window.nodeView.inspect().settled, { timeout: 20000, polling: 'raf' });
}

// The canvas pixel under each slot, as "#rrggbb" (null when off the canvas).
function pixels(page, slotList) {
  return page.evaluate((list) => {
    const canvas = document.getElementById('canvas');
    const rect = canvas.getBoundingClientRect();
    const ctx = canvas.getContext('2d');
    return list.map((slot) => {
      const at = window.nodeView.screenPosition(slot);
      const x = Math.floor(at.x - rect.left), y = Math.floor(at.y - rect.top);
      if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return null;
      const [r, g, b] = ctx.getImageData(x, y, 1, 1).data;
      return '#' + [r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('');
    });
  }, slotList);
}

// Slots whose node stands alone on screen (no other node within `clearance`
// pixels, none within 24 pixels of `away`, where the start ring lies), so
// that the pixel at its centre is its own.
function loneSlots(page, candidates, clearance, limit, away) {
  return page.evaluate((list, clear, max, avoid) => {
    const rect = document.getElementById('canvas').getBoundingClientRect();
    const at = list.map((slot) => [slot, window.nodeView.screenPosition(slot)]).filter(([, p]) => p);
    const lone = [];
    for (const [slot, p] of at) {
      if (p.x < rect.left + 10 || p.y < rect.top + 10 || p.x > rect.right - 10 || p.y > rect.bottom - 10) continue;
      if (Math.hypot(p.x - avoid.x, p.y - avoid.y) <= 24) continue;
      if (at.every(([other, q]) => other === slot || Math.hypot(p.x - q.x, p.y - q.y) > clear)) lone.push(slot);
      if (lone.length >= max) break;
    }
    return lone;
  }, candidates, clearance, limit, away);
}

function expectedColour(colours, depth, deepest) {
  if (depth < 0) return colours.unreachable;
  const ramp = colours.depth;
  return ramp[deepest > 0 ? Math.round((depth * (ramp.length - 1)) / deepest) : 0];
}

// The summary line the page should show for what `check --json` reported.
function summaryLine(c) {
  const plural = (n, word) => n + ' ' + word + (n === 1 ? '' : 's');
  return `${plural(c.nodes, 'node')}, ${plural(c.links, 'link')} · findings: ` +
    `${plural(c.errors, 'error')}, ${plural(c.warnings, 'warning')}, ${plural(c.notes, 'note')}`;
}

async function pageData(page) {
  return page.evaluate(() => JSON.parse(document.getElementById('map-data').textContent));
}

// The canvas pixels in a square of side 2 * half + 1 around (x, y) (page
// CSS pixels), as [r, g, b] triples.
function pixelsAround(page, at, half, canvasId = 'canvas') {
  return page.evaluate((p, h, id) => {
    const canvas = document.getElementById(id);
    const rect = canvas.getBoundingClientRect();
    const x = Math.floor(p.x - rect.left) - h, y = Math.floor(p.y - rect.top) - h;
    const data = canvas.getContext('2d').getImageData(x, y, 2 * h + 1, 2 * h + 1).data;
    const out = [];
    for (let k = 0; k < data.length; k += 4) out.push([data[k], data[k + 1], data[k + 2]]);
    return out;
  }, at, half, canvasId);
}
const hex = (colour) => [1, 3, 5].map((k) => parseInt(colour.slice(k, k + 2), 16));
// Pixels within `tolerance` per channel of a "#rrggbb" colour.
const near = (pixelList, colour, tolerance = 24) =>
  pixelList.filter((p) => p.every((v, k) => Math.abs(v - hex(colour)[k]) <= tolerance)).length;

// A node file from {slot: [x, y, z, [links]]}; the other slots unused.
function nodeFileBytes(nodes) {
  const bytes = Buffer.alloc(4 + 4096 * 80);
  bytes.writeInt32LE(1, 0);
  for (let slot = 0; slot < 4096; slot++) {
    const [x, y, z, links] = nodes[slot] || [9999, 9999, 9999, []];
    const at = 4 + slot * 80;
    [x, y, z].forEach((v, k) => bytes.writeFloatLE(v, at + 4 * k));
    for (let k = 0; k < 16; k++) bytes.writeInt32LE(k < links.length ? links[k] : -1, at + 12 + 4 * k);
  }
  return bytes;
}

function writeNodeFile(file, nodes) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, nodeFileBytes(nodes));
}

// xorshift32, so that a failing seed can be run again.
function Random(seed) {
  let x = seed >>> 0 || 1;
  const next = () => { x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0; return x; };
  return { below: (n) => next() % n, chance: (p) => next() / 4294967296 < p };
}

// The browser of one test file, started in a fresh work folder.
async function startInFreshWork(startBrowser) {
  fs.rmSync(WORK, { recursive: true, force: true });
  fs.mkdirSync(WORK, { recursive: true });
  return startBrowser();
}

module.exports = {
  NODETOOLS, WORK, run, prepare, inspect, screenPosition, frames, settle, pixels, loneSlots, pixelsAround, near,
  expectedColour, summaryLine, nodeFileBytes, writeNodeFile, pageData, Random, startInFreshWork,
};

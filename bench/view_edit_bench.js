// The page of `nodetools view` timed in headless Chromium: first render,
// and for each of RUNS edits (a node moved, through window.nodeView.apply,
// the path of a mouse edit) the time from the edit line to the map, the
// selection and the findings list of the core's new check, and to the
// next frame drawn; medians and parts. Prints one line per page. (A page
// written by an older nodetools, whose findings followed in a task of
// their own, is timed to its findings too.)
// Usage: node bench/view_edit_bench.js RUNS PAGE.html... (NODE_PATH: puppeteer-core)
'use strict';
const fs = require('node:fs');
const { startBrowser, openPage } = require('../tests/nodetools/view/browser.js');

const median = (list) => { const s = list.slice().sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const ms = (value) => (typeof value === 'number' && Number.isFinite(value) ? value.toFixed(1) : '-');

async function measure(browser, file, runs) {
  const { page, problems } = await openPage(browser, file);
  const { firstRenderMs } = await page.evaluate(() => window.nodeView.inspect());
  const slots = await page.evaluate(() => {
    const list = [];
    for (let slot = 0; slot < 4096 && list.length < 64; slot++) if (window.nodeView.screenPosition(slot)) list.push(slot);
    return list;
  });
  const edits = [], frames = [], parts = { check: [], model: [], findings: [] };
  for (let k = 0; k < runs; k++) {
    const slot = slots[k % slots.length];
    const [edit, frame, part] = await page.evaluate(async (s, k) => {
      const began = performance.now();
      const done = window.nodeView.apply(`move ${s} ${(k % 7) * 3 + 0.5} ${(k % 5) * 4 + 0.25} ${k % 3}`);
      await done;
      const frame = performance.now() - began, state = window.nodeView.inspect();
      // A page of before the core recomputed its findings in a task of their own after the edit.
      if (!state.lastEditParts) return [state.lastEditMs + state.lastFindingsMs, frame, { check: null, model: null, findings: state.lastFindingsMs }];
      return [state.lastEditMs, frame, state.lastEditParts];
    }, slot, k);
    edits.push(edit);
    frames.push(frame);
    for (const key of Object.keys(parts)) parts[key].push(part[key]);
  }
  await page.close();
  if (problems.length > 0) throw new Error(problems.join('; '));
  return { firstRenderMs, edit: median(edits), frame: median(frames),
    parts: Object.fromEntries(Object.entries(parts).map(([key, list]) => [key, list.includes(null) ? null : median(list)])) };
}

(async () => {
  const [runs, ...pages] = process.argv.slice(2);
  const browser = await startBrowser();
  try {
    for (const file of pages) {
      const r = await measure(browser, file, Number(runs));
      console.log(`${file.split('/').pop()}: ${(fs.statSync(file).size / 1048576).toFixed(2)} MiB; first render ${r.firstRenderMs.toFixed(0)} ms; ` +
        `edit to findings shown ${ms(r.edit)} ms median (check ${ms(r.parts.check)}, model and colours ${ms(r.parts.model)}, ` +
        `findings list and marks ${ms(r.parts.findings)}); to the next frame ${ms(r.frame)} ms`);
    }
  } finally {
    await browser.closeAndClean();
  }
})().catch((error) => { console.error(error); process.exit(1); });

// The review page of `nodetools view OLD NEW` timed in headless Chromium:
// for each of RUNS loads, its first frame (the new map, dimmed, from the
// page's data) and its first frame with the changes drawn (after the
// core's two checks and its comparison), from the start of the load;
// medians. One line per page.
// Usage: node bench/review_bench.js RUNS PAGE.html... (NODE_PATH: puppeteer-core)
'use strict';
const fs = require('node:fs');
const { startBrowser, openPage } = require('../tests/nodetools/view/browser.js');

const median = (list) => { const s = list.slice().sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function measure(browser, file, runs) {
  const first = [], changes = [];
  let counted = '';
  for (let k = 0; k < runs; k++) {
    const { page, problems } = await openPage(browser, file);
    const state = await page.evaluate(() => window.nodeView.inspect());
    first.push(state.firstRenderMs);
    changes.push(state.changesDrawnMs);
    counted = state.summary;
    await page.close();
    if (problems.length > 0) throw new Error(problems.join('; '));
  }
  return { first: median(first), changes: median(changes), counted };
}

(async () => {
  const [runs, ...pages] = process.argv.slice(2);
  const browser = await startBrowser();
  try {
    for (const file of pages) {
      const r = await measure(browser, file, Number(runs));
      const met = r.first < 300 ? 'met' : 'MISSED';
      console.log(`${file.split('/').pop()}: ${(fs.statSync(file).size / 1048576).toFixed(2)} MiB; first frame ${r.first.toFixed(0)} ms ` +
        `(target 300 ms: ${met}); changes drawn ${r.changes.toFixed(0)} ms; medians of ${runs}; ${r.counted}`);
    }
  } finally {
    await browser.closeAndClean();
  }
})().catch((error) => { console.error(error); process.exit(1); });

// The review page of `nodetools view OLD NEW` timed in headless Chromium:
// for each of RUNS loads, its first frame, its first frame with the
// changes of the nodes and links drawn (target: under 300 ms) and the
// time the findings' changes are listed (after the core's two checks),
// from the start of the load; medians. One line per page.
// Usage: node bench/review_bench.js RUNS PAGE.html... (NODE_PATH: puppeteer-core)
'use strict';
const fs = require('node:fs');
const { startBrowser, openPage } = require('../tests/nodetools/view/browser.js');

const median = (list) => { const s = list.slice().sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function measure(browser, file, runs) {
  const first = [], changes = [], findings = [];
  let counted = '';
  for (let k = 0; k < runs; k++) {
    const { page, problems } = await openPage(browser, file);
    const state = await page.evaluate(() => window.nodeView.inspect());
    first.push(state.firstRenderMs);
    changes.push(state.changesDrawnMs);
    findings.push(state.findingsShownMs);
    counted = state.summary;
    await page.close();
    if (problems.length > 0) throw new Error(problems.join('; '));
  }
  return { first: median(first), changes: median(changes), findings: median(findings), counted };
}

(async () => {
  const [runs, ...pages] = process.argv.slice(2);
  const browser = await startBrowser();
  try {
    for (const file of pages) {
      const r = await measure(browser, file, Number(runs));
      const met = r.changes >= 0 && r.changes < 300 ? 'met' : 'MISSED';
      console.log(`${file.split('/').pop()}: ${(fs.statSync(file).size / 1048576).toFixed(2)} MiB; first frame ${r.first.toFixed(0)} ms; ` +
        `changes drawn ${r.changes.toFixed(0)} ms (target 300 ms: ${met}); findings listed ${r.findings.toFixed(0)} ms; ` +
        `medians of ${runs}; ${r.counted}`);
    }
  } finally {
    await browser.closeAndClean();
  }
})().catch((error) => { console.error(error); process.exit(1); });

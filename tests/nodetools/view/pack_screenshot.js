// Writes a screenshot of the index `nodetools view DIR -o OUTDIR` writes (for the docs):
//   node pack_screenshot.js OUTDIR/index.html OUT.png
'use strict';
const { pathToFileURL } = require('node:url');
const { startBrowser } = require('./browser.js');

async function main() {
  const [file, out] = process.argv.slice(2);
  if (!file || !out) throw new Error('usage: node pack_screenshot.js OUTDIR/index.html OUT.png');
  const browser = await startBrowser();
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1 });
    await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
    await page.click('th button[data-sort="warnings"]');
    await page.screenshot({ path: out, fullPage: true });
    if (problems.length > 0) throw new Error(problems.join('\n'));
  } finally {
    await browser.closeAndClean();
  }
}

main().catch((error) => { console.error('pack_screenshot: ' + error.message); process.exit(1); });

// Writes a screenshot of a page of `nodetools view` (for the docs):
//   node screenshot.js PAGE.html OUT.png [SLOT-TO-HOVER]
'use strict';
const { startBrowser, openPage } = require('./browser.js');

async function main() {
  const [file, out, hover] = process.argv.slice(2);
  if (!file || !out) throw new Error('usage: node screenshot.js PAGE.html OUT.png [SLOT-TO-HOVER]');
  const browser = await startBrowser();
  try {
    const { page, problems } = await openPage(browser, file, { width: 1280, height: 800 });
    if (hover !== undefined) {
      const at = await page.evaluate((slot) => window.nodeView.screenPosition(slot), Number(hover));
      if (at) await page.mouse.move(at.x, at.y);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    }
    await page.screenshot({ path: out });
    if (problems.length > 0) throw new Error(problems.join('\n'));
  } finally {
    await browser.closeAndClean();
  }
}

main().catch((error) => { console.error('screenshot: ' + error.message); process.exit(1); });

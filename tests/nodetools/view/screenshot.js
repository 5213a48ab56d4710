// Writes a screenshot of a page of `nodetools view` (for the docs):
//   node screenshot.js PAGE.html OUT.png [SLOT-TO-HOVER] [--split] [--route FROM:TO] [--edit] [--click SELECTOR]
// --split shows the top and the side view, --route chooses FROM and
// shift-clicks TO, --edit ticks edit mode, --click clicks the first element
// SELECTOR finds (a row of the review page's list).
'use strict';
const { startBrowser, openPage } = require('./browser.js');

const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
const position = (page, slot) => page.evaluate((s) => window.nodeView.screenPosition(s), slot);

async function clickSlot(page, slot, shift) {
  const at = await position(page, slot);
  if (shift) await page.keyboard.down('Shift');
  await page.mouse.click(at.x, at.y);
  if (shift) await page.keyboard.up('Shift');
  await frames(page);
}

async function main() {
  const args = process.argv.slice(2);
  const flag = (name) => { const k = args.indexOf(name); if (k < 0) return null; args.splice(k, 1); return true; };
  const valued = (name) => { const k = args.indexOf(name); if (k < 0) return null; const [, value] = args.splice(k, 2); return value; };
  const split = flag('--split'), edit = flag('--edit'), route = valued('--route'), click = valued('--click');
  const [file, out, hover] = args;
  if (!file || !out) throw new Error('usage: node screenshot.js PAGE.html OUT.png [SLOT-TO-HOVER] [--split] [--route FROM:TO] [--edit] [--click SELECTOR]');
  const browser = await startBrowser();
  try {
    const { page, problems } = await openPage(browser, file, { width: 1280, height: 800 });
    if (split) { await page.select('#layout', 'split'); await page.click('#fit'); }
    if (edit) await page.click('#edit-mode');
    if (click) { await page.click(click); await frames(page); }
    if (route) {
      const [from, to] = route.split(':').map(Number);
      await clickSlot(page, from, false);
      await clickSlot(page, to, true);
    }
    if (hover !== undefined) {
      const at = await position(page, Number(hover));
      if (at) await page.mouse.move(at.x, at.y);
    }
    await frames(page);
    await page.screenshot({ path: out });
    if (problems.length > 0) throw new Error(problems.join('\n'));
  } finally {
    await browser.closeAndClean();
  }
}

main().catch((error) => { console.error('screenshot: ' + error.message); process.exit(1); });

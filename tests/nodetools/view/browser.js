// Starts Debian's chromium headless through puppeteer-core and opens pages
// of `nodetools view` with every console error, page error, dialog and
// request other than the page itself recorded (such requests are refused).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

// $CHROMIUM, else the first chromium on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try { fs.accessSync(candidate, fs.constants.X_OK); return candidate; } catch { /* next */ }
    }
  }
  return null;
}

async function startBrowser() {
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch (error) {
    throw new Error('puppeteer-core is not installed: run "npm ci" in ' + __dirname + ' (' + error.message + ')');
  }
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium found: install it (apt-get install chromium) or set CHROMIUM');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'nodetools-view-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage', '--user-data-dir=' + userDataDir];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  try {
    const browser = await puppeteer.launch({ executablePath, headless: true, args, userDataDir, timeout: 60000 });
    // Closes the browser, then removes its profile.
    browser.closeAndClean = async () => {
      await browser.close();
      removeProfile(userDataDir);
    };
    return browser;
  } catch (error) {
    removeProfile(userDataDir);
    throw new Error('cannot start the browser ' + executablePath + ': ' + error.message);
  }
}

function removeProfile(dir) {
  try { fs.rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }); } catch { /* left in tmp */ }
}

// Opens `file` in a new tab of the given size; `problems` collects what a
// clean page never does.
async function openPage(browser, file, { width = 1200, height = 800 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  const url = pathToFileURL(file).href;
  const problems = [];
  page.on('console', (message) => { if (message.type() === 'error') problems.push('console error: ' + message.text()); });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('dialog', async (dialog) => { problems.push('dialog: ' + dialog.message()); await dialog.dismiss(); });
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (request.url() === url) { request.continue(); return; }
    problems.push('request: ' + request.url());
    request.abort();
  });
  const began = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  // Ready once the first frame is drawn; a page that fails first says why.
  while (!(await page.evaluate(() => Boolean(window.nodeView && window.nodeView.inspect().ready)))) {
    if (problems.length > 0 || Date.now() - began > 30000) {
      throw new Error('the page never drew its first frame: ' + (problems.join('; ') || 'no error reported'));
    }
    await new Promise((done) => setTimeout(done, 20));
  }
  return { page, problems, loadMs: Date.now() - began };
}

module.exports = { startBrowser, openPage };

// Opens an HTML file of velloria (a report or a saved widget) in Debian's
// headless chromium, from disk, with every request other than file:, data:
// and blob: refused and counted; waits until the page says it is drawn
// (window.velloriaReport.ready); runs a script in the page; writes what it
// saw as JSON. Used by the browser tests (tests/testthat/test-report_annotation-browser.R)
// and the report benchmark (tools/bench/bench-report.R).
//
//   node tools/browser/drive.js --page FILE --out RESULT.json
//        [--script SCRIPT.js] [--screenshot SHOT.png] [--width 1500]
//        [--height 1000] [--timeout 60000] [--chromium /usr/bin/chromium]
//        [--firefox /usr/bin/firefox-esr] [--downloads DIR [--expect-downloads N]]
//
// With --downloads, the files the page saves go into DIR, and the driver
// waits (up to the timeout) until N saves, and every save the page started,
// have finished before it closes the browser; `downloads` in RESULT.json
// counts them.
//
// SCRIPT.js holds the body of an async function run in the page; what it
// returns is `result` in RESULT.json, beside `ready`, `readyTime` (the
// page's own mark of being drawn, ms from navigation), `loadTime` (ms from
// the start of navigation to ready, measured here), `pageErrors`,
// `consoleErrors`, `consoleWarnings`, `blockedRequests` and `scriptError`.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

function options(argv) {
  const o = { width: 1500, height: 1000, timeout: 60000, chromium: '/usr/bin/chromium' };
  for (let i = 2; i < argv.length; i += 2) o[argv[i].replace(/^--/, '')] = argv[i + 1];
  o['expect-downloads'] = o['expect-downloads'] || 0;
  for (const key of ['width', 'height', 'timeout', 'expect-downloads']) o[key] = Number(o[key]);
  if (!o.page || !o.out) throw new Error('usage: drive.js --page FILE --out RESULT.json [...]');
  return o;
}

async function main() {
  const o = options(process.argv);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velloria-chromium-'));
  const out = { ready: false, readyTime: null, loadTime: null, pageErrors: [],
                consoleErrors: [], consoleWarnings: [], blockedRequests: [], result: null,
                scriptError: null, downloads: { started: 0, finished: 0, canceled: 0 } };
  // --firefox PATH opens the page in Firefox instead (WebDriver BiDi)
  const browser = o.firefox ? await puppeteer.launch({
    browser: 'firefox',
    executablePath: o.firefox,
    headless: true,
    userDataDir: profile,
    defaultViewport: { width: o.width, height: o.height }
  }) : await puppeteer.launch({
    executablePath: o.chromium,
    headless: true,
    userDataDir: profile,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--user-data-dir=' + profile],
    defaultViewport: { width: o.width, height: o.height }
  });
  try {
    const page = await browser.newPage();
    if (o.downloads && !o.firefox) {
      // files the page saves (its export buttons) go into this folder
      const session = await browser.target().createCDPSession();
      session.on('Browser.downloadWillBegin', () => { out.downloads.started += 1; });
      session.on('Browser.downloadProgress', (event) => {
        if (event.state === 'completed') out.downloads.finished += 1;
        if (event.state === 'canceled') out.downloads.canceled += 1;
      });
      await session.send('Browser.setDownloadBehavior', {
        behavior: 'allow', downloadPath: path.resolve(o.downloads), eventsEnabled: true });
    }
    page.on('pageerror', (error) => out.pageErrors.push(String(error && error.message || error)));
    page.on('console', (message) => {
      if (message.type() === 'error') out.consoleErrors.push(message.text());
      if (message.type() === 'warn' || message.type() === 'warning') out.consoleWarnings.push(message.text());
    });
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const url = request.url();
      if (/^(file|data|blob):/.test(url)) request.continue();
      else {
        out.blockedRequests.push(url);
        request.abort();
      }
    });
    const started = Date.now();
    await page.goto('file://' + path.resolve(o.page), { waitUntil: 'load', timeout: o.timeout });
    try {
      await page.waitForFunction('window.velloriaReport && window.velloriaReport.ready === true',
                                 { timeout: o.timeout, polling: 20 });
      out.ready = true;
      out.loadTime = Date.now() - started;
      out.readyTime = await page.evaluate('window.velloriaReport.readyTime');
    } catch (error) {
      out.scriptError = 'not ready: ' + error.message;
    }
    if (out.ready && o.script) {
      const body = fs.readFileSync(o.script, 'utf8');
      try {
        out.result = await page.evaluate('(async () => {\n' + body + '\n})()');
      } catch (error) {
        out.scriptError = String(error && error.message || error);
      }
    }
    if (o.downloads) {
      // saves the page started must be written whole before the browser closes
      const deadline = Date.now() + o.timeout;
      const pending = () => {
        const ended = out.downloads.finished + out.downloads.canceled;
        return ended < out.downloads.started || ended < o['expect-downloads'];
      };
      while (pending() && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
    }
    if (o.screenshot) {
      await new Promise((resolve) => setTimeout(resolve, 150));
      await page.screenshot({ path: o.screenshot, fullPage: o.fullpage === 'true' });
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  fs.writeFileSync(o.out, JSON.stringify(out));
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(1);
});

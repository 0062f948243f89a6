// Measures the page as a first visitor gets it: everything the first visit transfers (the
// page's own requests, and all the server sent with the service worker's caching),
// compressed as the static server (web/serve.mjs) serves it, the time from
// navigation to the first frame on a canvas, and the main thread's busy time while the game
// waits, while it runs and at x16 with the fitness chart shown over 30 s. Each visit has a
// fresh profile; the best of the runs is kept for the time, since load only ever slows a run.
//   node tools/measure_page.mjs --site build-web/site --modules build-web/node/node_modules [--runs 5]
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {serve} from '../web/serve.mjs';
import {launchChromium} from '../tests/web/chromium.mjs';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const site = resolve(args.site || 'build-web/site');
const runs = Number(args.runs || 5);
const IDC_START = 1001;
const IDC_COUNT = 1058;

const {server, url, bytesSent} = await serve(site);
let served = 0;
const firstFrames = [];
let transferred = 0;
let busyIdle = 0;
let busyRunning = 0;
let busyFast = 0;
let fastRate = 0;
for (let run = 0; run < runs; run++) {
  const profile = mkdtempSync(join(tmpdir(), 'poterin-measure-'));
  const browser = await launchChromium({modules: args.modules || 'build-web/node/node_modules', profile});
  try {
    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Performance.enable');
    let bytes = 0;
    const sentBefore = bytesSent();
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => window.poterin && window.poterin.firstFrameAt() > 0);
    firstFrames.push(await page.evaluate(() => window.poterin.firstFrameAt()));
    // The service worker's caching of the site belongs to the first visit too.
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null);
    await page.waitForNetworkIdle({idleTime: 200});
    transferred = Math.max(transferred, bytes);
    served = Math.max(served, bytesSent() - sentBefore);
    if (run === 0) {
      // Busy time of the main thread over five seconds of waiting, then of a running game.
      const busy = async () => {
        const m = (await cdp.send('Performance.getMetrics')).metrics.find((x) => x.name === 'TaskDuration');
        return m.value;
      };
      const over = async (seconds) => {
        const b0 = await busy();
        const t0 = Date.now();
        await new Promise((r) => setTimeout(r, seconds * 1000));
        return (await busy() - b0) / ((Date.now() - t0) / 1000);
      };
      busyIdle = await over(5);
      const p = await page.evaluate((id) => window.poterin.controlPoint(id), IDC_START);
      await page.mouse.click(p.x, p.y);
      await page.waitForFunction((id) => Number(window.poterin.controlText(id)) > 0, {}, IDC_COUNT);
      busyRunning = await over(5);
      // At x16 with the fitness chart shown: the busy share and the ticks a second over 30 s.
      await page.evaluate(() => {
        const chart = document.getElementById('show-chart');
        if (chart.getAttribute('aria-pressed') !== 'true') chart.click();
        window.poterinSpeed.set(16);
      });
      const tick0 = await page.evaluate(() => Module._poterin_tick());
      const fastStart = Date.now();
      busyFast = await over(30);
      fastRate = ((await page.evaluate(() => Module._poterin_tick())) - tick0) / ((Date.now() - fastStart) / 1000);
    }
  } finally {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  }
}
server.close();
firstFrames.sort((a, b) => a - b);
console.log(`first visit transfers ${(transferred / 1024).toFixed(0)} KiB (${transferred} bytes, gzip as served); ` +
            `the server sent ${(served / 1024).toFixed(0)} KiB in all, the service worker's caching included`);
console.log(`first frame ${firstFrames[0].toFixed(0)} ms after navigation (best of ${runs}; median ${firstFrames[Math.floor(runs / 2)].toFixed(0)} ms)`);
console.log(`main thread busy ${(busyIdle * 100).toFixed(2)}% while the game waits, ${(busyRunning * 100).toFixed(2)}% while it runs`);
console.log(`at x16 with the chart shown: main thread busy ${(busyFast * 100).toFixed(2)}% over 30 s, ` +
            `${fastRate.toFixed(1)} ticks a second (x16 is 160)`);

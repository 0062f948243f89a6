// Debian's headless Chromium through puppeteer-core, as the browser test and the page
// measure start it: a fresh profile, nothing running in the background, no sandbox only
// for root (Chromium refuses to start otherwise).
import {createRequire} from 'node:module';
import {join, resolve} from 'node:path';

export function launchChromium({modules, profile, chromium = '/usr/bin/chromium', viewport}) {
  const puppeteer = createRequire(join(resolve(modules), 'here.js'))('puppeteer-core');
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    defaultViewport: viewport || {width: 1000, height: 720, deviceScaleFactor: 1},
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync',
           ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
}

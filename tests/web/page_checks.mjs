// What the page's browser tests share: their command line and the paths it names, a scratch
// folder, the site served and Chromium started, the game's control ids as res/resource_ids.h
// numbers them, the checks they count and print, the native lab's runs they compare with, and
// the page's hooks (window.poterin) they wait on and click through.
import {execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {serve} from '../../web/serve.mjs';
import {launchChromium} from './chromium.mjs';

// --name value pairs of the command line.
export function commandLine(argv = process.argv) {
  const args = {};
  for (let i = 2; i + 1 < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
  return args;
}

export function controlIds(root) {
  const ids = {IDOK: 1, IDCANCEL: 2};
  for (const m of readFileSync(join(root, 'res/resource_ids.h'), 'utf8').matchAll(/constexpr int (\w+) = (\d+);/g)) {
    ids[m[1]] = Number(m[2]);
  }
  return ids;
}

// check(name, ok, detail) prints a line a check; summary() prints the count and gives the exit status.
export function checks() {
  let passed = 0;
  let failed = 0;
  return {
    check(name, ok, detail = '') {
      if (ok) {
        passed++;
        console.log(`ok   ${name}`);
      } else {
        failed++;
        console.log(`FAIL ${name}${detail ? ': ' + detail : ''}`);
      }
    },
    summary() {
      console.log(`${passed} passed, ${failed} failed`);
      return failed ? 1 : 0;
    },
  };
}

// The native lab runs script, as script.txt in dir (made when missing), with flags after it.
export function labRun(lab, dir, script, flags = [], options = {}) {
  mkdirSync(dir, {recursive: true});
  writeFileSync(join(dir, 'script.txt'), script);
  return execFileSync(lab, ['run', 'script.txt', ...flags], {cwd: dir, ...options});
}

// A browser test from its command line (--site, --lab, --root, --modules, --chromium): a
// scratch folder named from prefix, the site served on 127.0.0.1, Chromium on a fresh profile.
// run(failure, body) runs the test's body, takes an exception for the failed check named
// failure, closes all (POTERIN_KEEP keeps the scratch folder) and exits with the summary.
export async function browserTest(prefix) {
  const args = commandLine();
  const root = resolve(args.root || '.');
  const test = {
    args,
    root,
    site: resolve(args.site || join(root, 'build-web/site')),
    lab: resolve(args.lab || join(root, 'build/poterin-lab')),
    work: mkdtempSync(join(tmpdir(), prefix)),
    ids: controlIds(root),
    ...checks(),
    // Serves dir (on port, when given) in place of what was served, which must be stopped.
    async serve(dir, port) {
      ({server: test.server, url: test.url} = await serve(dir, port));
    },
    async stopServing() {
      test.server.closeAllConnections();
      await new Promise((done) => test.server.close(done));
    },
    // A new tab that waits up to timeout ms for anything and prints the page's errors.
    async newPage(timeout, label = 'page error') {
      const page = await test.browser.newPage();
      page.setDefaultTimeout(timeout);
      page.on('pageerror', (e) => console.log(`${label}:`, e.message));
      return page;
    },
    async run(failure, body) {
      try {
        await body();
      } catch (err) {
        test.check(failure, false, err.stack || String(err));
      } finally {
        await test.browser.close();
        test.server.close();
        if (!process.env.POTERIN_KEEP) rmSync(test.work, {recursive: true, force: true});
        else console.log(`kept ${test.work}`);
      }
      process.exit(test.summary());
    },
  };
  await test.serve(test.site);
  test.browser = await launchChromium({modules: args.modules || 'node_modules', profile: join(test.work, 'profile'),
                                       chromium: args.chromium || '/usr/bin/chromium'});
  return test;
}

// The page's requests to anything but base (and data: or blob:), as they come.
export function foreignRequests(page, base) {
  const foreign = [];
  page.on('request', (r) => {
    if (!r.url().startsWith(base) && !/^(data|blob):/.test(r.url())) foreign.push(r.url());
  });
  return foreign;
}

export const windows = (page) => page.evaluate(() => window.poterin.windows());
// Until the page shows n windows, each drawn at least once.
export const waitWindows = (page, n, options = {}) =>
  page.waitForFunction((n) => window.poterin && window.poterin.windows().length === n &&
                       window.poterin.windows().every((w) => w.frames > 0), options, n);
// Until the main dialog alone is drawn and the game takes input.
export const gameReady = (page) =>
  page.waitForFunction(() => window.poterin && window.poterin.windows().length === 1 &&
                       window.poterin.windows()[0].frames > 0 && Module.game.ready());
// The page point of control id in the window in front (null when it has none).
export const controlPoint = (page, id) => page.evaluate((id) => window.poterin.controlPoint(id), id);
export async function clickControl(page, id, options = {}) {
  const p = await controlPoint(page, id);
  if (!p) throw new Error(`no control ${id} in the window in front`);
  await page.mouse.click(p.x, p.y, options);
}

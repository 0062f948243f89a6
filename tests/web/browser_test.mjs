// The page in Debian's headless Chromium, played as a person would: real clicks and keys
// through DevTools, input-method text through DevTools' IME calls, pixels read off the
// canvases. Every wait is for a condition, never for a fixed time.
//   node browser_test.mjs --site build-web/site --lab build/poterin-lab --root . --modules DIR
// Prints "N passed, N failed"; exits 1 when any check failed.
import {mkdirSync, readFileSync, readdirSync, statSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {differences as pixelDifferences} from './page_pixels.mjs';
import {stepsToClear} from './page_steps.mjs';
import {browserTest, clickControl, foreignRequests, labRun, waitWindows, windows} from './page_checks.mjs';

const test = await browserTest('poterin-browser-');
const {root, lab, work, ids, check, browser, url} = test;
const TIMEOUT = 60000;

// The native lab plays a script in dir; its screenshots are what the page must show.
const native = (script, dir) => labRun(lab, dir, script, [], {encoding: 'utf8', timeout: TIMEOUT});

await test.run('the browser test ran to its end', async () => {
  const page = await test.newPage(TIMEOUT);
  const foreign = foreignRequests(page, url);
  const cdp = await page.createCDPSession();

  const count = () => page.evaluate((id) => Number(window.poterin.controlText(id)), ids.IDC_COUNT);
  // The RGBA pixels of a window's canvas, as a base64 string.
  const pixels = (id) => page.evaluate((id) => {
    const c = document.querySelector(`canvas[data-window="${id}"]`);
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i++) s += String.fromCharCode(d[i]);
    return {w: c.width, h: c.height, data: btoa(s)};
  }, id);
  // How many pixels of a window differ from a PNG of the native lab (-1: sizes differ).
  const differences = (id, png) => pixelDifferences(page, id, png);

  // ---- the first frame ------------------------------------------------------------------------
  const firstDir = join(work, 'first');
  native('shot first.png\n', firstDir);
  await page.goto(url);
  await waitWindows(page, 1);
  const [main] = await windows(page);
  check('the first frame equals the native lab\'s, pixel for pixel',
        (await differences(main.id, readFileSync(join(firstDir, 'first.png')))) === 0,
        `${await differences(main.id, readFileSync(join(firstDir, 'first.png')))} pixels differ`);
  // Tab moves the focus (its mark shows elsewhere), Shift+Tab brings it back: the first frame again.
  const firstPng = readFileSync(join(firstDir, 'first.png'));
  await page.keyboard.press('Tab');
  await page.waitForFunction((id) => window.poterin.windows()[0].frames > 1, {}, main.id);
  const tabbed = await differences(main.id, firstPng);
  const framesBefore = (await windows(page))[0].frames;
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  await page.waitForFunction((n) => window.poterin.windows()[0].frames > n, {}, framesBefore);
  check('Tab and Shift+Tab walk the dialog\'s focus', tabbed > 0 && (await differences(main.id, firstPng)) === 0,
        `${tabbed} pixels changed by Tab`);
  check('the page title is the main dialog\'s caption', (await page.title()) === 'ぽてりん Ver.1.0', await page.title());

  // ---- Start, the tick, food where clicked ----------------------------------------------------
  await clickControl(page, ids.IDC_START);
  await page.waitForFunction((id) => Number(window.poterin.controlText(id)) > 0, {}, ids.IDC_COUNT);
  // The count and the page's own clock, read together in the page: a round trip to the page
  // held up on a loaded machine moves neither end. Date.now, not the game's performance.now,
  // so that a game clock that runs fast shows too. The bounds are wide, the window long.
  const countNow = () => page.evaluate((id) => ({count: Number(window.poterin.controlText(id)), at: Date.now()}),
                                       ids.IDC_COUNT);
  const tickRate = async (ticks, options) => {
    const a = await countNow();
    await page.waitForFunction((id, c) => Number(window.poterin.controlText(id)) >= c, options, ids.IDC_COUNT,
                               a.count + ticks);
    const b = await countNow();
    return (b.count - a.count) * 1000 / (b.at - a.at);
  };
  const aboutTen = (rate) => rate > 4 && rate < 25;
  const rate = await tickRate(50, {});
  check('the count advances about ten a second', aboutTen(rate), `${rate.toFixed(1)} a second`);

  // Behind another tab the tick goes on (the page's timers run in a worker, which background
  // tabs do not slow down).
  const other = await browser.newPage();
  await other.goto('about:blank');
  await other.bringToFront();
  // A hidden page draws no frames: these waits poll by time instead.
  await page.waitForFunction(() => document.visibilityState === 'hidden', {polling: 50});
  const hiddenRate = await tickRate(50, {polling: 50});
  check('in a background tab the count still advances about ten a second', aboutTen(hiddenRate),
        `${hiddenRate.toFixed(1)} a second`);
  await other.close();
  await page.bringToFront();

  // Food: a left click on an empty patch of the field; the patch then shows something new
  // around exactly that point.
  const field = await page.evaluate((id) => window.poterin.controlPoint(id), ids.IDC_FIELD);
  const patchAt = (cx, cy) => page.evaluate((id, cx, cy) => {
    const w = window.poterin.windows().find((w) => w.id === id);
    const c = document.querySelector(`canvas[data-window="${id}"]`);
    const x = Math.round(cx - w.rect.left), y = Math.round(cy - w.rect.top);
    const d = c.getContext('2d').getImageData(x - 10, y - 10, 21, 21).data;
    const changed = [];
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] !== 255 || d[i + 1] !== 255 || d[i + 2] !== 255) changed.push([(i / 4) % 21 - 10, Math.floor(i / 4 / 21) - 10]);
    }
    return changed;
  }, main.id, cx, cy);
  let spot = null;
  for (const [dx, dy] of [[-60, -60], [60, 60], [-60, 60], [60, -60], [0, 0], [-100, 0], [100, 0]]) {
    if ((await patchAt(field.x + dx, field.y + dy)).length === 0) {
      spot = {x: field.x + dx, y: field.y + dy};
      break;
    }
  }
  if (spot) {
    await page.mouse.click(spot.x, spot.y);
    await page.waitForFunction((id, x, y) => {
      const w = window.poterin.windows().find((w) => w.id === id);
      const c = document.querySelector(`canvas[data-window="${id}"]`);
      const d = c.getContext('2d').getImageData(Math.round(x - w.rect.left) - 3, Math.round(y - w.rect.top) - 3, 7, 7).data;
      for (let i = 0; i < d.length; i += 4) if (d[i] !== 255 || d[i + 1] !== 255 || d[i + 2] !== 255) return true;
      return false;
    }, {}, main.id, spot.x, spot.y);
    const drawn = await patchAt(spot.x, spot.y);
    const far = drawn.filter(([x, y]) => Math.abs(x) > 8 || Math.abs(y) > 8);
    check('a left click puts food on the field where it was clicked', drawn.length > 0 && far.length < drawn.length / 2,
          `${drawn.length} pixels drawn, ${far.length} far from the click`);
  } else {
    check('a left click puts food on the field where it was clicked', false, 'no empty patch found');
  }
  const menuBlocked = await page.evaluate(() => {
    const e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
    document.querySelector('canvas').dispatchEvent(e);
    return e.defaultPrevented;
  });
  check('the field keeps the browser\'s context menu away', menuBlocked);

  // ---- the system menu from the caption's icon, the About box, moving by the caption ---------
  const drag = main.drag;
  await page.mouse.click(main.rect.left + drag[0] - 8, main.rect.top + drag[1] + drag[3] / 2);
  await page.waitForFunction(() => window.poterin.windows().length === 2);
  await page.keyboard.press('KeyA');
  await page.waitForFunction(() => window.poterin.windows().some((w) => w.title === 'ﾊﾞｰｼﾞｮﾝ情報 plimet' && w.frames > 0));
  let about = (await windows(page)).find((w) => w.title === 'ﾊﾞｰｼﾞｮﾝ情報 plimet');
  check('the About box opens from the icon\'s menu', !!about);
  const grab = {x: about.rect.left + about.drag[0] + 30, y: about.rect.top + about.drag[1] + about.drag[3] / 2};
  await page.mouse.move(grab.x, grab.y);
  await page.mouse.down();
  await page.mouse.move(grab.x + 40, grab.y + 25, {steps: 4});
  await page.mouse.up();
  const moved = (await windows(page)).find((w) => w.id === about.id);
  check('the About box moves by its caption', moved.x === about.x + 40 && moved.y === about.y + 25,
        `from ${about.x},${about.y} to ${moved.x},${moved.y}`);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.poterin.windows().length === 1);
  check('Enter closes the About box', (await windows(page)).length === 1);

  // ---- a cleared game: the name typed through the input method and saved ----------------------
  const script = readFileSync(join(root, 'tests/lab/scripts/full_game.txt'), 'utf8');
  const {steps, clearTick} = stepsToClear(script, lab, join(work, 'clear'), ids);
  await page.reload();
  await waitWindows(page, 1);
  await page.evaluate((s) => window.poterin.play(s), steps);
  await page.waitForFunction(() => !window.poterin.playing() && window.poterin.windows().length === 2 &&
                             window.poterin.windows()[1].frames > 0);
  // The board opens inside the clearing tick, before the count shows that tick.
  check('the played game clears at the native lab\'s tick and offers the board', (await count()) === clearTick - 1,
        `count ${await count()}, native clear at ${clearTick}`);
  const board = (await windows(page))[1];
  await clickControl(page, ids.IDC_NAME);
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'ime');
  const empty = (await pixels(board.id)).data;
  await cdp.send('Input.imeSetComposition', {text: 'ぽてりん', selectionStart: 4, selectionEnd: 4});
  await page.waitForFunction((id, before) => {
    const c = document.querySelector(`canvas[data-window="${id}"]`);
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i++) s += String.fromCharCode(d[i]);
    return btoa(s) !== before;
  }, {}, board.id, empty);
  check('the name edit shows the input method\'s composition', true);
  await cdp.send('Input.insertText', {text: 'ぽてりん'});
  await clickControl(page, ids.IDC_ENTER);
  await page.waitForFunction(() => window.localStorage.getItem('poterin/seiseki.sco') !== null);
  const stored = Buffer.from(await page.evaluate(() => window.localStorage.getItem('poterin/seiseki.sco')), 'base64');
  const name = Buffer.from([0x82, 0xDB, 0x82, 0xC4, 0x82, 0xE8, 0x82, 0xF1]);  // ぽてりん in CP932
  check('the board in browser storage is 640 bytes with the name in CP932', stored.length === 640 && stored.includes(name),
        `${stored.length} bytes`);

  // ---- after a reload the board is still there, and downloads whole ---------------------------
  await page.reload();
  await waitWindows(page, 1);
  const again = Buffer.from(await page.evaluate(() => window.localStorage.getItem('poterin/seiseki.sco') || ''), 'base64');
  check('after a reload the board still holds the name', again.equals(stored));
  const boardDir = join(work, 'board');
  mkdirSync(boardDir, {recursive: true});
  writeFileSync(join(boardDir, 'seiseki.sco'), stored);
  native('clock 00:00:00\nstart\nscore\nshot score.png score\n', boardDir);
  // Pressed with the clock stopped, as the native script does: the board shows the count at
  // its opening, and a tick between two real clicks (a busy machine) would show 1 for 0.
  await page.evaluate((s) => window.poterin.play(s), [[4, ids.IDC_START, 0, 0], [4, ids.IDC_SCORE, 0, 0]]);
  await page.waitForFunction(() => !window.poterin.playing() && window.poterin.windows().length === 2 &&
                             window.poterin.windows()[1].frames > 0);
  const scoreWindow = (await windows(page))[1];
  const scoreDiff = await differences(scoreWindow.id, readFileSync(join(boardDir, 'score.png')));
  check('the score dialog shows the board as the native game does, pixel for pixel', scoreDiff === 0, `${scoreDiff} pixels differ`);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.poterin.windows().length === 1);

  const downloads = join(work, 'downloads');
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await page.click('#download');
  await page.waitForFunction(() => true);
  const waitFile = async () => {
    for (const started = Date.now(); Date.now() - started < TIMEOUT;) {
      try {
        if (readdirSync(downloads).includes('seiseki.sco') && statSync(join(downloads, 'seiseki.sco')).size === 640) return true;
      } catch (err) { /* not there yet */ }
      await page.waitForNetworkIdle({idleTime: 50}).catch(() => {});
    }
    return false;
  };
  check('the page button downloads the board as seiseki.sco, 640 bytes',
        (await waitFile()) && readFileSync(join(downloads, 'seiseki.sco')).equals(stored));
  // A board from the native game loads through the page's other button and is kept; a file
  // that is no board is refused and changes nothing.
  const nativeBoardDir = join(work, 'native-board');
  native('entry ねこ\n' + script, nativeBoardDir);
  const nativeBoard = readFileSync(join(nativeBoardDir, 'seiseki.sco'));
  const load = async (file) => {
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#load')]);
    await chooser.accept([file]);
    // A board replaces the stored one once the player says so.
    await page.waitForFunction(() => document.getElementById('confirm-load').open ||
                               document.getElementById('status').textContent !== '');
    if (await page.evaluate(() => document.getElementById('confirm-load').open)) await page.click('#confirm-replace');
    await page.waitForFunction((n) => document.getElementById('status').textContent.includes(n), {}, file.split('/').pop());
  };
  writeFileSync(join(work, 'short.sco'), Buffer.alloc(10));
  await load(join(work, 'short.sco'));
  const kept = Buffer.from(await page.evaluate(() => window.localStorage.getItem('poterin/seiseki.sco')), 'base64');
  check('a file that is no board is refused and the board stays', kept.equals(stored));
  await load(join(nativeBoardDir, 'seiseki.sco'));
  await page.waitForFunction((b) => window.localStorage.getItem('poterin/seiseki.sco') === b, {}, nativeBoard.toString('base64'));
  check('a board from the native game loads through the page button and is kept', true);

  // 終了 ends the game; the page says so and offers to start again.
  await clickControl(page, ids.IDOK);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('ended')).display !== 'none');
  check('終了 ends the game and the page says so', (await windows(page)).length === 0);

  check('nothing was fetched from another host', foreign.length === 0, foreign.join(' '));
});

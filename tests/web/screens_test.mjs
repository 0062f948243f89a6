// The page on phones, tablets and desktops, by touch and by keyboard, and in two tabs at once,
// in Debian's headless Chromium with DevTools' device emulation. Every wait is for a condition.
//   node screens_test.mjs --site build-web/site --lab build/poterin-lab --root . --modules DIR
// Prints "N passed, N failed"; exits 1 when any check failed.
import {execFileSync} from 'node:child_process';
import {appendFileSync, cpSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {browserTest, clickControl, controlPoint, labRun, waitWindows as waitDrawn, windows} from './page_checks.mjs';
import {differences} from './page_pixels.mjs';
import {stepsToClear} from './page_steps.mjs';

const test = await browserTest('poterin-screens-');
const {root, site, lab, work, ids, check, browser} = test;
const TIMEOUT = 60000;
const POLL = {polling: 50};  // pages in the background draw no frames to poll on

const native = (script, dir) => labRun(lab, dir, script);

const firstDir = join(work, 'first');
native('shot first.png\n', firstDir);
const firstPng = readFileSync(join(firstDir, 'first.png')).toString('base64');
const fullGame = readFileSync(join(root, 'tests/lab/scripts/full_game.txt'), 'utf8');
const {steps} = stepsToClear(fullGame, lab, join(work, 'clear'), ids);

const DEVICES = {
  phone: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  phoneLandscape: {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  tablet: {width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
  desktop: {width: 1000, height: 720, deviceScaleFactor: 1},
};

async function open(viewport, address = test.url) {
  const page = await test.newPage(TIMEOUT);
  await page.setViewport(viewport);
  await page.goto(address);
  return page;
}
const waitWindows = (page, n) => waitDrawn(page, n, POLL);
// The windows whose caption is not inside a viewport of size {width, height}, once the page
// has laid itself out again: the size shows at once, the page's resize handler runs at the
// next rendering step, so this waits (up to 10 s) for every caption to be inside.
function captionsOutside(page, size) {
  const outside = (size) => window.poterin.windows().filter((w) => {
    const css = w.rect.width / w.w;
    const left = w.rect.left + w.drag[0] * css, top = w.rect.top + w.drag[1] * css;
    return left < 0 || top < 0 || left + 32 * css > size.width || top + w.drag[3] * css > size.height;
  }).map((w) => w.rect);
  return page.waitForFunction(`(${outside})(${JSON.stringify(size)}).length === 0`, {timeout: 10000})
      .then(() => [], () => page.evaluate(`(${outside})(${JSON.stringify(size)})`));
}
// The page's bar as laid out: the buttons and links not wholly inside the view, and whether
// the bar or the page scrolls sideways. The bar wraps onto more lines where one is too narrow,
// and the game's desktop above it shrinks by what it takes (else the bar would be pushed out
// of view): this waits (up to 10 s) for that layout.
function barOutside(page) {
  const outside = () => {
    const bar = document.getElementById('bar');
    const cut = [...bar.querySelectorAll('button, a')].filter((b) => b.offsetParent !== null).filter((b) => {
      const r = b.getBoundingClientRect();
      return r.left < 0 || r.top < 0 || r.right > window.innerWidth || r.bottom > window.innerHeight;
    }).map((b) => b.textContent);
    return {cut, scrolls: bar.scrollWidth > bar.clientWidth || document.documentElement.scrollWidth > window.innerWidth};
  };
  const fine = (o) => o.cut.length === 0 && !o.scrolls;
  return page.waitForFunction(`(${fine})((${outside})())`, {timeout: 10000})
      .then(() => null, () => page.evaluate(`(${outside})()`));
}
const stored = (page) => page.evaluate(() => window.localStorage.getItem('poterin/seiseki.sco'));

// The main window as the screen shows it, each logical pixel read back at its centre from a
// screenshot in device pixels, against the native first frame: how many pixels differ, and
// how many were on screen to compare.
async function sampledBack(page) {
  const shot = await page.screenshot({encoding: 'base64'});
  return page.evaluate(async (shot, png) => {
    const decode = async (b64) => {
      const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))],
                                                      {type: 'image/png'}),
                                             {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
      const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      c.drawImage(bitmap, 0, 0);
      return c.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const screen = await decode(shot);
    const ref = await decode(png);
    const w = window.poterin.windows()[0];
    const dpr = window.devicePixelRatio;
    // Whole device pixels a pixel: the sample at each pixel's centre is its colour. Between
    // them (nearest-neighbour sampling, some pixels a device pixel wider than others, and
    // places rounded to the layout's units) each pixel still shows in its own colour on a
    // device pixel within a device pixel of its span, and nothing is blended.
    const whole = Number.isInteger(window.poterin.scale().scale);
    // What the desktop shows of the screen, in device pixels (the rest scrolls).
    const d = document.getElementById('desktop').getBoundingClientRect();
    const view = {left: Math.max(0, d.left * dpr), top: Math.max(0, d.top * dpr),
                  right: Math.min(screen.width, (d.left + document.getElementById('desktop').clientWidth) * dpr),
                  bottom: Math.min(screen.height, (d.top + document.getElementById('desktop').clientHeight) * dpr)};
    const sx0 = w.rect.left * dpr, sy0 = w.rect.top * dpr;
    const kx = w.rect.width * dpr / ref.width, ky = w.rect.height * dpr / ref.height;
    let differ = 0, compared = 0;
    for (let y = 0; y < ref.height; y++) {
      for (let x = 0; x < ref.width; x++) {
        const b = (y * ref.width + x) * 4;
        const x0 = Math.floor(sx0 + x * kx), x1 = Math.ceil(sx0 + (x + 1) * kx);
        const y0 = Math.floor(sy0 + y * ky), y1 = Math.ceil(sy0 + (y + 1) * ky);
        if (x0 < view.left || y0 < view.top || x1 > view.right || y1 > view.bottom) continue;
        compared++;
        const at = (sx, sy) => {
          const a = (sy * screen.width + sx) * 4;
          return screen.data[a] === ref.data[b] && screen.data[a + 1] === ref.data[b + 1] && screen.data[a + 2] === ref.data[b + 2];
        };
        let shown = false;
        if (whole) {
          shown = at(Math.floor(sx0 + (x + 0.5) * kx), Math.floor(sy0 + (y + 0.5) * ky));
        } else {
          for (let sy = y0; sy < y1 && !shown; sy++) for (let sx = x0; sx < x1 && !shown; sx++) shown = at(sx, sy);
        }
        if (!shown) differ++;
      }
    }
    return {differ, compared, total: ref.width * ref.height, device: window.poterin.scale().scale};
  }, shot, firstPng);
}

// CSS pixels from the top of the first row of dark ink to the bottom of the last in the main
// window's line of text under the buttons (logical rows 485 to 510, columns 20 to 240).
const textHeight = (page) => page.evaluate(() => {
  const w = window.poterin.windows()[0];
  const d = document.querySelector(`canvas[data-window="${w.id}"]`).getContext('2d').getImageData(20, 485, 220, 25).data;
  let top = -1, bottom = -1;
  for (let y = 0; y < 25; y++) {
    for (let x = 0; x < 220; x++) {
      if (d[(y * 220 + x) * 4] < 64) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
  }
  return (bottom - top + 1) * w.rect.height / w.h;
});

const touch = async (cdp, type, p) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: type === 'touchEnd' ? [] : [p]});
const tap = async (cdp, p) => {
  await touch(cdp, 'touchStart', p);
  await touch(cdp, 'touchEnd', p);
};

// The colours drawn within 4 pixels of page point p in the main window, white left out.
function colours(p) {
  const w = window.poterin.windows()[0];
  const x = Math.floor((p.x - w.rect.left) * w.w / w.rect.width), y = Math.floor((p.y - w.rect.top) * w.h / w.rect.height);
  const d = document.querySelector(`canvas[data-window="${w.id}"]`).getContext('2d').getImageData(x - 4, y - 4, 9, 9).data;
  const seen = [];
  for (let i = 0; i < d.length; i += 4) {
    const c = `${d[i]},${d[i + 1]},${d[i + 2]}`;
    if (c !== '255,255,255' && !seen.includes(c)) seen.push(c);
  }
  return seen;
}
const coloursAt = (page, p) => page.evaluate(`(${colours})(${JSON.stringify(p)})`);
// Waits until colour (R,G,B) shows near p; false when it never did.
const colourShows = (page, p, colour) =>
  page.waitForFunction(`(${colours})(${JSON.stringify(p)}).includes(${JSON.stringify(colour)})`, {timeout: 20000})
      .then(() => true, () => false);

await test.run('the screens test ran to its end', async () => {
  // ---- two tabs of one origin enter scores at once; both entries stay ----------------------
  {
    const a = await open(DEVICES.desktop);
    const b = await open(DEVICES.desktop);
    const holder = await open(DEVICES.desktop, test.url + '取り説.htm');
    for (const page of [a, b]) {
      await page.bringToFront();
      await waitWindows(page, 1);
      await page.evaluate((s) => window.poterin.play(s), steps);
      await page.waitForFunction(() => !window.poterin.playing() && window.poterin.windows().length === 2 &&
                                 window.poterin.windows()[1].frames > 0, POLL);
    }
    // A tab that showed the board before the saves.
    const d = await open(DEVICES.desktop);
    await waitWindows(d, 1);
    for (const id of [ids.IDC_START, ids.IDC_SCORE]) {
      await clickControl(d, id);
    }
    await waitWindows(d, 2);
    await d.keyboard.press('Escape');
    await waitWindows(d, 1);
    // A third tab holds the lock of the board's saves, so that both saves wait and run on
    // boards read before either was saved.
    await holder.evaluate(() => new Promise((held) => {
      navigator.locks.request('poterin:/board/seiseki.sco.lock', () => new Promise((release) => {
        window.releaseBoard = release;
        held();
      }));
    }));
    // Both names are typed before either is entered: a save waits for the lock only as long
    // as the game's saves wait for each other, so the entries follow each other closely.
    for (const [page, name] of [[a, 'ALPHA'], [b, 'BRAVO']]) {
      await page.bringToFront();
      await clickControl(page, ids.IDC_NAME);
      await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'ime', POLL);
      await (await page.createCDPSession()).send('Input.insertText', {text: name});
    }
    for (const page of [a, b]) {
      await page.bringToFront();
      await clickControl(page, ids.IDC_ENTER);
    }
    await holder.waitForFunction(async () => (await navigator.locks.query()).pending.length === 2, POLL);
    check('a save waits for the lock that another tab holds', (await stored(a)) === null);
    await holder.evaluate(() => window.releaseBoard());
    await a.waitForFunction(() => {
      const s = window.localStorage.getItem('poterin/seiseki.sco');
      return s && atob(s).includes('ALPHA') && atob(s).includes('BRAVO');
    }, POLL);
    check('two tabs entering scores at the same time keep both entries', true);
    // A third tab shows both on the board.
    const c = await open(DEVICES.desktop);
    await waitWindows(c, 1);
    const board = Buffer.from(await stored(c), 'base64').toString('latin1');
    check('a fresh tab reads both entries', board.includes('ALPHA') && board.includes('BRAVO'));
    // The tab that showed the board before shows both the next time, as the native game shows
    // this board (but for the count in its corner: this game ran on meanwhile).
    const boardDir = join(work, 'board');
    mkdirSync(boardDir, {recursive: true});
    writeFileSync(join(boardDir, 'seiseki.sco'), Buffer.from(await stored(c), 'base64'));
    native('clock 00:00:00\nstart\nscore\nshot score.png score\n', boardDir);
    await d.bringToFront();
    await clickControl(d, ids.IDC_SCORE);
    await waitWindows(d, 2);
    const view = await controlPoint(d, ids.IDC_SCORE_VIEW);
    const shown = (await windows(d))[1];
    const cx = (view.x - shown.rect.left) * shown.w / shown.rect.width, cy = (view.y - shown.rect.top) * shown.h / shown.rect.height;
    const differ = await differences(d, shown.id, readFileSync(join(boardDir, 'score.png')),
                                     {x: cx - 24, y: cy - 10, w: 48, h: 20});
    check('a tab that had shown the board shows both entries when it opens it again', differ === 0, `${differ} pixels differ`);

    // A board from a file replaces the stored one only when the player says so.
    writeFileSync(join(work, 'other.sco'), Buffer.alloc(640, 0x20));
    const before = await stored(c);
    await c.bringToFront();
    const [chooser] = await Promise.all([c.waitForFileChooser(), c.click('#load')]);
    await chooser.accept([join(work, 'other.sco')]);
    await c.waitForFunction(() => document.getElementById('confirm-load').open);
    const asked = await c.evaluate(() => document.querySelector('#confirm-load p').textContent);
    await c.click('#confirm-cancel');
    await c.waitForFunction(() => document.getElementById('status').textContent.includes('other.sco'));
    check('a loaded board asks first, and a cancel keeps the board', (await stored(c)) === before && /2 件/.test(asked), asked);
    for (const page of [a, b, c, d, holder]) await page.close();
  }

  // ---- every scale: readable, and the pixels of the native game -----------------------------
  for (const [name, viewport] of [['phone', DEVICES.phone], ['phone in landscape', DEVICES.phoneLandscape],
                                  ['tablet', DEVICES.tablet], ['desktop', DEVICES.desktop],
                                  ['desktop at 125 %', {...DEVICES.desktop, deviceScaleFactor: 1.25}],
                                  ['desktop at 150 %', {...DEVICES.desktop, deviceScaleFactor: 1.5}],
                                  ['desktop at 200 %', {...DEVICES.desktop, deviceScaleFactor: 2}]]) {
    const page = await open(viewport);
    await waitWindows(page, 1);
    const noticeGone = await page.evaluate(() => document.getElementById('notice').hidden);
    const back = await sampledBack(page);
    check(`${name}: the canvas, read back one pixel a pixel, is the native first frame`,
          noticeGone && back.differ === 0 && back.compared > back.total * 0.6, JSON.stringify({noticeGone, ...back}));
    const cut = await barOutside(page);
    check(`${name}: every button of the page's bar is in view, with nothing to scroll sideways`,
          cut === null, JSON.stringify(cut));
    const text = await textHeight(page);
    const [main] = await windows(page);
    if (viewport === DEVICES.phoneLandscape) {
      const barTop = await page.evaluate(() => document.getElementById('bar').getBoundingClientRect().top);
      check(`${name}: all of the game is in view`, main.rect.top >= 0 && main.rect.top + main.rect.height <= barTop &&
            main.rect.left >= 0 && main.rect.left + main.rect.width <= viewport.width, JSON.stringify({...main.rect, barTop}));
    } else {
      check(`${name}: the dialog's text is at least 9 CSS px high`, text >= 9, `${text.toFixed(1)} CSS px`);
    }
    if (viewport === DEVICES.phone) {
      check(`${name}: the game is at least the width of the viewport but its margins`,
            main.rect.width >= viewport.width - 16, `${main.rect.width} of ${viewport.width}`);
    }
    await page.close();
  }

  // A zoom (the device pixel ratio changing under the page) chooses the scale again.
  {
    const page = await open(DEVICES.desktop);
    await waitWindows(page, 1);
    const at100 = await page.evaluate(() => window.poterin.scale().scale);
    await page.setViewport({...DEVICES.desktop, deviceScaleFactor: 2});
    await page.waitForFunction((s) => window.poterin.scale().scale !== s, {}, at100);
    const at200 = await page.evaluate(() => window.poterin.scale().scale);
    check('a zoom to 200 % doubles the game\'s device pixels', at100 === 1 && at200 === 2, `${at100} then ${at200}`);

    // F6 moves between the game and the page's buttons; Tab then walks the dialog again.
    await page.keyboard.press('F6');
    const onBar = await page.evaluate(() => document.activeElement.id);
    await page.keyboard.press('F6');
    const back = await page.evaluate(() => document.activeElement.id);
    const frames = (await windows(page))[0].frames;
    await page.keyboard.press('Tab');
    await page.waitForFunction((n) => window.poterin.windows()[0].frames > n, {}, frames);
    check('F6 reaches the page\'s buttons and comes back to the game', onBar === 'download' && back === 'desktop',
          `${onBar}, ${back}`);

    // Smaller and larger windows keep every caption inside the viewport.
    for (const size of [{width: 700, height: 560}, {width: 420, height: 380}, {width: 1400, height: 900}]) {
      await page.setViewport({...size, deviceScaleFactor: 1});
      await page.waitForFunction((w) => document.documentElement.clientWidth === w, {}, size.width);
      const outside = await captionsOutside(page, size);
      check(`a window of ${size.width} × ${size.height} keeps every caption inside`, outside.length === 0,
            JSON.stringify(outside));
    }
    await page.close();
  }

  // ---- touch: a tap is plain food, a long press scramble food; rotation keeps the windows in --
  {
    const page = await open(DEVICES.phone);
    const cdp = await page.createCDPSession();
    await waitWindows(page, 1);
    await tap(cdp, await controlPoint(page, ids.IDC_START));
    await page.waitForFunction((id) => Number(window.poterin.controlText(id)) > 0, {}, ids.IDC_COUNT);
    check('a tap on スタート starts the game', true);
    // Food where no creature is: near the field's corners, which the creatures leave at the start.
    const field = await controlPoint(page, ids.IDC_FIELD);
    const css = (await windows(page))[0].rect.width / (await windows(page))[0].w;
    const spots = [[-130, -130], [130, -130], [-130, 130], [130, 130]].map(([dx, dy]) => ({x: field.x + dx * css, y: field.y + dy * css}));
    const empty = [];
    for (const s of spots) if ((await coloursAt(page, s)).length === 0) empty.push(s);
    if (empty.length >= 2) {
      // Plain food is dark red, scramble food red (display's sprites).
      await tap(cdp, empty[0]);
      check('a tap drops plain food where it lands', await colourShows(page, empty[0], '128,0,0'),
            JSON.stringify(await coloursAt(page, empty[0])));

      // The ring's states as they change, each seen at once (a test that looked only after the
      // press could, on a busy machine, find the ring already full).
      await page.evaluate(() => {
        window.ringStates = [];
        new MutationObserver((changes) => {
          for (const c of changes) {
            const ring = c.type === 'attributes' ? c.target : [...c.addedNodes].find((n) => n.className === 'press-ring');
            if (ring && ring.dataset.state !== window.ringStates[window.ringStates.length - 1]) {
              window.ringStates.push(ring.dataset.state);
            }
          }
        }).observe(document.body, {childList: true, subtree: true, attributes: true, attributeFilter: ['data-state']});
      });
      await touch(cdp, 'touchStart', empty[1]);
      await page.waitForFunction(() => document.querySelector('.press-ring') !== null);
      await page.waitForFunction(() => document.querySelector('.press-ring').dataset.state === 'full');
      const ringShown = await page.evaluate(() => window.ringStates.join(' then '));
      await touch(cdp, 'touchEnd', empty[1]);
      const scramble = await colourShows(page, empty[1], '255,0,0');
      check('a long press shows a filling ring and drops scramble food', ringShown === 'filling then full' && scramble,
            `ring ${ringShown}, colours ${JSON.stringify(await coloursAt(page, empty[1]))}`);
    } else {
      check('a tap drops plain food where it lands', false, 'no empty spot on the field');
    }
    // A double tap neither zooms nor selects.
    const spot = await controlPoint(page, ids.IDC_COUNT);
    await tap(cdp, spot);
    await tap(cdp, spot);
    const zoom = await page.evaluate(() => [window.visualViewport.scale, String(window.getSelection())]);
    check('a double tap neither zooms nor selects', zoom[0] === 1 && zoom[1] === '', JSON.stringify(zoom));

    // On a phone held upright the desktop is wider than the view: a finger that moves pans it.
    {
      const from = {x: field.x, y: field.y + 40 * css};
      await touch(cdp, 'touchStart', from);
      for (const dx of [20, 40, 60, 80]) await touch(cdp, 'touchMove', {x: from.x - dx, y: from.y});
      await touch(cdp, 'touchEnd', from);
      const panned = await page.evaluate(() => document.getElementById('desktop').scrollLeft);
      check('a finger that moves pans a desktop wider than the view', panned > 40, `scrolled ${panned}`);
      await page.evaluate(() => { document.getElementById('desktop').scrollLeft = 0; });
    }
    // A tap on the caption's icon opens the system menu; Escape closes it.
    {
      const [main] = await windows(page);
      await tap(cdp, {x: main.rect.left + (main.drag[0] - 8) * css, y: main.rect.top + (main.drag[1] + main.drag[3] / 2) * css});
      await page.waitForFunction(() => window.poterin.windows().length === 2);
      check('a tap on the caption\'s icon opens the system menu', true);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => window.poterin.windows().length === 1);
    }
    // The caption moves by a finger.
    const [before] = await windows(page);
    const grab = {x: before.rect.left + (before.drag[0] + 60) * css, y: before.rect.top + (before.drag[1] + 8) * css};
    await touch(cdp, 'touchStart', grab);
    await touch(cdp, 'touchMove', {x: grab.x, y: grab.y + 30});
    await touch(cdp, 'touchMove', {x: grab.x, y: grab.y + 60});
    await touch(cdp, 'touchEnd', grab);
    const [after] = await windows(page);
    check('a finger moves a window by its caption', after.y > before.y + 40, `from ${before.y} to ${after.y}`);

    // Turned to landscape and back, every caption is inside the viewport.
    for (const viewport of [DEVICES.phoneLandscape, DEVICES.phone]) {
      await page.setViewport(viewport);
      await page.waitForFunction((w) => window.innerWidth === w, {}, viewport.width);
      const outside = await captionsOutside(page, viewport);
      check(`turned to ${viewport.width} × ${viewport.height}, every caption is inside`, outside.length === 0,
            JSON.stringify(outside));
      const cut = await barOutside(page);
      check(`turned to ${viewport.width} × ${viewport.height}, every button of the bar is in view`, cut === null,
            JSON.stringify(cut));
    }
    await page.close();
  }

  // ---- a tap on the name edit brings the keyboard: the text field is focused with the tap's activation
  {
    const page = await open(DEVICES.phone);
    const cdp = await page.createCDPSession();
    await waitWindows(page, 1);
    await page.evaluate((s) => window.poterin.play(s), steps);
    await page.waitForFunction(() => !window.poterin.playing() && window.poterin.windows().length === 2 &&
                               window.poterin.windows()[1].frames > 0);
    await tap(cdp, await controlPoint(page, ids.IDC_NAME));
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'ime');
    const focus = await page.evaluate(() => window.poterin.textFocus());
    check('a tap on the name edit focuses the text field while the tap\'s activation lasts', focus && focus.activation,
          JSON.stringify(focus));
    // The keyboard takes the lower half of the view: the scale stays, the board moves into view.
    const scaleBefore = await page.evaluate(() => window.poterin.scale().css);
    await page.setViewport({...DEVICES.phone, height: 420});
    await page.waitForFunction(() => window.innerHeight === 420);
    await page.waitForFunction(() => {
      const board = window.poterin.windows()[1];
      return board.rect.top >= 0 && board.rect.top + board.drag[3] * board.rect.height / board.h < 420 - 40;
    });
    const scaleAfter = await page.evaluate(() => window.poterin.scale().css);
    check('the on-screen keyboard keeps the scale and the board dialog\'s caption in view', scaleAfter === scaleBefore,
          `${scaleBefore} then ${scaleAfter}`);
    await page.close();
  }

  // ---- installable, offline once visited, and a new build replaces the old cache -----------
  {
    // A copy of the site, so that it can become a new build under the same address.
    const copy = join(work, 'site');
    cpSync(site, copy, {recursive: true});
    await test.stopServing();
    await test.serve(copy);
    const port = Number(new URL(test.url).port);
    const page = await open(DEVICES.desktop);
    await waitWindows(page, 1);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const cdp = await page.createCDPSession();
    const manifest = await cdp.send('Page.getAppManifest');
    const installable = await cdp.send('Page.getInstallabilityErrors');
    check('the manifest reads without errors and Chromium finds the page installable',
          manifest.errors.length === 0 && installable.installabilityErrors.length === 0,
          JSON.stringify([manifest.errors, installable.installabilityErrors]));
    await test.stopServing();
    await page.setOfflineMode(true);
    await page.reload();
    await waitWindows(page, 1);
    await clickControl(page, ids.IDC_START);
    await page.waitForFunction((id) => Number(window.poterin.controlText(id)) > 0, {}, ids.IDC_COUNT);
    const manual = await page.evaluate(() => fetch('取り説.htm').then((r) => r.text(), () => ''));
    check('with the server stopped and the network offline, a reload plays and the manual opens',
          manual.includes('ブラウザで遊ぶ'));

    // A new build: one file changes, the site is finished again, the same address serves it.
    const old = await page.evaluate(() => caches.keys());
    appendFileSync(join(copy, 'page.js'), '\n// the next build\n');
    execFileSync('cmake', [`-DSITE=${copy}`, `-DSOURCE=${join(root, 'web')}`, '-P', join(root, 'web/site.cmake')]);
    await test.serve(copy, port);
    await page.setOfflineMode(false);
    await page.reload();
    await page.waitForFunction((old) => caches.keys().then((k) => k.length === 1 && k[0] !== old[0]), {}, old);
    await page.reload();
    await waitWindows(page, 1);
    const served = await page.evaluate(() => fetch('page.js').then((r) => r.text()));
    check('a new build replaces the old cache, and the page then comes from the new one', served.includes('the next build'));
    await page.close();
  }

  // ---- loading and failures in words -------------------------------------------------------
  for (const [what, prepare, words] of [
    ['a browser without WebAssembly', (page) => page.evaluateOnNewDocument(() => { delete window.WebAssembly; }),
     /WebAssembly/],
    ['a failed download of the game', async (page) => {
      await page.setRequestInterception(true);
      page.on('request', (r) => (r.url().endsWith('.wasm') ? r.abort() : r.continue()));
    }, /Reload|再読み込み/],
  ]) {
    // A context of its own: no service worker from the visits above answers for the network.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(DEVICES.desktop);
    await prepare(page);
    await page.goto(test.url);
    await page.waitForFunction(() => document.getElementById('notice').dataset.state === 'failed');
    const said = await page.evaluate(() => document.getElementById('notice').textContent);
    check(`${what}: the page says so in words`, words.test(said), said);
    await context.close();
  }
  {
    const page = await open(DEVICES.desktop, 'file://' + join(site, 'index.html'));
    await page.waitForFunction(() => document.getElementById('notice').dataset.state === 'failed');
    const said = await page.evaluate(() => document.getElementById('notice').textContent);
    check('opened from file:// the page says why and what to do', /file:\/\//.test(said) && /run\.sh --web/.test(said), said);
    await page.close();
  }
});

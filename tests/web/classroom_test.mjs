// What a class sees beside the game in the page, in Debian's headless Chromium: the speed
// control (a game fed at x8 with real clicks is, tick for tick, the native lab's game), the
// fitness chart and its CSV (the native lab's --fitness rows), and the recordings.
// Every wait is for a condition, never for a fixed time.
//   node classroom_test.mjs --site build-web/site --lab build/poterin-lab --root . --modules DIR
// Prints "N passed, N failed"; exits 1 when any check failed.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {browserTest, clickControl, foreignRequests, gameReady, labRun} from './page_checks.mjs';
import {differences} from './page_pixels.mjs';
import {stepsToClear} from './page_steps.mjs';

const test = await browserTest('poterin-classroom-');
const {root, lab, work, ids, check, url} = test;
const TIMEOUT = Number(process.env.POTERIN_TIMEOUT || 120000);

// The native lab's run of a script: what it writes to the named outputs.
function nativeRun(script, outputs) {
  const dir = mkdtempSync(join(work, 'native-'));
  const flags = [];
  for (const [option, file] of Object.entries(outputs)) flags.push(`--${option}`, file);
  labRun(lab, dir, script, flags, {stdio: ['ignore', 'ignore', 'inherit']});
  const out = {};
  for (const [option, file] of Object.entries(outputs)) out[option] = readFileSync(join(dir, file), 'utf8');
  return out;
}

await test.run('the classroom test ran to its end', async () => {
  const page = await test.newPage(TIMEOUT);
  page.on('console', (m) => { if (process.env.POTERIN_KEEP) console.log('console:', m.text()); });
  const foreign = foreignRequests(page, url);
  const ready = () => gameReady(page);
  const tick = () => page.evaluate(() => Module._poterin_tick());

  // ---- x8: a game fed by real clicks between held ticks is the native lab's game ------------
  await page.goto(url);
  await ready();
  const fed = readFileSync(join(root, 'tests/web/scripts/fed_at_x8.txt'), 'utf8');
  const fedNative = nativeRun(fed, {trace: 'trace.jsonl', fitness: 'fitness.csv'});
  await page.evaluate(() => Module._poterin_trace_on());
  await page.click('#speed button[data-speed="8"]');
  check('the page says the speed it runs at', (await page.$eval('#speed-shown', (e) => e.textContent)).includes('×8'));
  // The script as segments: the clicks that follow each tick count.
  let at = 0;
  const segments = [];
  for (const raw of fed.split('\n')) {
    const w = raw.replace(/#.*/, '').trim().split(/\s+/);
    if (w[0] === 'clock') await page.evaluate((s) => window.poterin.play([s]), [0, ...w[1].split(':').map(Number)]);
    else if (w[0] === 'tick') segments.push({tick: (at += Number(w[1])), clicks: []});
    else if (w[0] === 'left' || w[0] === 'right') segments[segments.length - 1].clicks.push(w);
  }
  await page.waitForFunction(() => !window.poterin.playing());
  const origin = async () => page.evaluate(() => {
    const xy = Module._malloc(8);
    Module._poterin_client_origin(xy);
    const p = [Module.HEAP32[xy >> 2], Module.HEAP32[(xy >> 2) + 1]];
    Module._free(xy);
    return p;
  });
  await page.evaluate((t) => Module._poterin_hold_at(t), segments[0].tick);
  await clickControl(page, ids.IDC_START);
  let heldRight = true;
  for (let i = 0; i < segments.length; i++) {
    const s = segments[i];
    await page.waitForFunction((t) => Module._poterin_tick() === t && window.poterinSpeed.get() === 0, {polling: 5}, s.tick)
      .catch(async (e) => {
        throw new Error(`not held at tick ${s.tick} (segment ${i}): tick ${await tick()}, speed ${await page.evaluate(() => window.poterinSpeed.get())}`);
      });
    heldRight = heldRight && (await page.$eval('#speed-shown', (e) => e.textContent)).includes('停止');
    const [ox, oy] = await origin();
    for (const [kind, x, y] of s.clicks) {
      const p = await page.evaluate((x, y) => window.poterin.pagePoint(x, y), ox + Number(x), oy + Number(y));
      await page.mouse.click(p.x, p.y, {button: kind === 'left' ? 'left' : 'right'});
    }
    // The clicks are handled while the clock stands still (the recording shows them after this tick).
    await page.waitForFunction((n) => Module.game.text('game_script').split('\n').filter((l) => /^(left|right) /.test(l)).length >= n,
                               {polling: 5}, segments.slice(0, i + 1).reduce((n, g) => n + g.clicks.length, 0));
    if (i + 1 === segments.length) break;  // held at the script's last tick
    await page.evaluate((t) => Module._poterin_hold_at(t), segments[i + 1].tick);
    await page.click('#speed button[data-speed="8"]');
  }
  check('the hold says so on the page', heldRight);
  const pageTrace = await page.evaluate(() => Module.game.text('trace'));
  const pageLines = pageTrace.split('\n');
  const nativeLines = fedNative.trace.split('\n');
  const firstDiff = nativeLines.findIndex((l, i) => l !== pageLines[i]);
  check('at x8 the game fed between held ticks reaches the native lab\'s trace, tick for tick',
        pageTrace === fedNative.trace, `first difference at tick ${firstDiff + 1} of ${nativeLines.length - 1}`);
  check('its chart\'s CSV is the native lab\'s --fitness, row for row',
        (await page.evaluate(() => window.poterinChart.csv())) === fedNative.fitness);
  // What the page recorded replays natively to the same game.
  const recorded = await page.evaluate(() => Module.game.text('game_script'));
  const replayed = nativeRun(recorded, {trace: 'trace.jsonl'});
  check('the page\'s recording of that game replays natively to the same trace',
        replayed.trace === fedNative.trace && recorded.endsWith('# end\n'), recorded.slice(0, 200));

  // ---- the hold stops the clock; x16 runs it --------------------------------------------------
  await page.click('#speed button[data-speed="8"]');
  await page.waitForFunction((t) => Module._poterin_tick() > t + 5, {}, await tick());
  await page.click('#hold');
  const heldAt = await tick();
  await page.evaluate(() => new Promise((r) => { const t0 = performance.now(); const f = () => performance.now() - t0 > 800 ? r() : requestAnimationFrame(f); f(); }));
  check('the hold stops the clock between two ticks', (await tick()) === heldAt, `${heldAt} then ${await tick()}`);
  await page.click('#speed button[data-speed="16"]');
  const t16 = await tick();
  const started16 = await page.evaluate(() => performance.now());
  await page.waitForFunction((t) => Module._poterin_tick() >= t + 160, {}, t16);
  const rate16 = ((await tick()) - t16) / (((await page.evaluate(() => performance.now())) - started16) / 1000);
  check('x16 runs the clock many times as fast as the game\'s ten ticks a second', rate16 > 40, `${rate16.toFixed(0)} ticks a second`);

  // ---- the chart of a whole game: the native lab's rows, the clear marked, a new game clears it
  const full = readFileSync(join(root, 'tests/lab/scripts/full_game.txt'), 'utf8');
  const fullNative = nativeRun(full, {fitness: 'fitness.csv'});
  const {steps, clearTick} = stepsToClear(full, lab, join(work, 'clear'), ids);
  await page.reload();
  await ready();
  await page.evaluate((s) => window.poterin.play(s), steps);
  await page.waitForFunction(() => !window.poterin.playing() && window.poterin.windows().length === 2);
  // The board of the clear opens inside the clearing tick: the rows stop before it for now.
  const nativeRows = fullNative.fitness.split('\n');
  const rowsUpTo = (t) => nativeRows.slice(0, t + 2).join('\n') + '\n';
  check('the chart\'s CSV of a game is the native lab\'s --fitness, row for row',
        (await page.evaluate(() => window.poterinChart.csv())) === rowsUpTo(clearTick - 1));
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.poterin.windows().length === 1 && window.poterinChart.clearAt() >= 0);
  check('the chart marks the clear at its tick', (await page.evaluate(() => window.poterinChart.clearAt())) === clearTick,
        `${await page.evaluate(() => window.poterinChart.clearAt())} against ${clearTick}`);
  const afterClear = await page.evaluate(() => window.poterinChart.csv());
  check('after the clear the world goes on, as in the native lab',
        afterClear.startsWith(rowsUpTo(clearTick)), afterClear.split('\n').length + ' rows');
  const frames = await page.evaluate(() => window.poterinChart.frames());
  await page.waitForFunction((n) => window.poterinChart.frames() > n, {}, frames);
  await page.screenshot({path: join(work, 'cleared.png')});
  await clickControl(page, ids.IDC_START);
  await page.waitForFunction(() => window.poterinChart.rows() >= 1 && window.poterinChart.clearAt() < 0);
  check('a new game clears the chart', (await page.evaluate(() => window.poterinChart.rows())) <= 3);

  // ---- a board entry keeps its replay; verified, watched, linked --------------------------------
  const cdp = await page.createCDPSession();
  await page.reload();
  await ready();
  const boardBefore = await page.evaluate(() => localStorage.getItem('poterin/seiseki.sco'));
  await page.evaluate((s) => window.poterin.play(s), steps);
  await page.waitForFunction(() => !window.poterin.playing() && window.poterin.windows().length === 2);
  await clickControl(page, ids.IDC_NAME);
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'ime');
  await cdp.send('Input.insertText', {text: 'クラス'});
  await clickControl(page, ids.IDC_ENTER);
  await page.waitForFunction(() => window.poterinRecordings.kept().length === 1);
  const [keptName] = await page.evaluate(() => window.poterinRecordings.kept());
  const keptText = await page.evaluate((n) => localStorage.getItem('poterin/seiseki-replays/' + n), keptName);
  check('a board entry keeps its game\'s replay in browser storage, named as natively',
        keptName === `${clearTick - 1}`.padStart(4, '0') + '-クラス.txt', keptName);
  const keptDir = mkdtempSync(join(work, 'kept-'));
  writeFileSync(join(keptDir, keptName), keptText);
  const nativeVerify = (dir, name) => {
    try {
      return {line: execFileSync(lab, ['verify', name], {cwd: dir, encoding: 'utf8'}).trim(), status: 0};
    } catch (err) {
      return {line: String(err.stdout).trim(), status: err.status};
    }
  };
  const keptNative = nativeVerify(keptDir, keptName);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.poterin.windows().length === 1);
  const pageVerify = await page.evaluate((t, n) => window.poterinWatch.verify(t, n), keptText, keptName);
  check('the page verifies the kept replay to the words of poterin-lab verify',
        pageVerify.line === keptNative.line && pageVerify.status === 0 && keptNative.status === 0,
        `page "${pageVerify.line}" (${pageVerify.status}), native "${keptNative.line}" (${keptNative.status})`);

  // Watched over the game at x16: it ends on the native lab's last screen of that replay.
  const endShot = (() => {
    writeFileSync(join(keptDir, 'end.txt'), keptText.replace(/# end\n$/, '') + 'shot end.png\n');
    execFileSync(lab, ['run', 'end.txt'], {cwd: keptDir, stdio: 'ignore'});
    return readFileSync(join(keptDir, 'end.png'));
  })();
  await page.click('#speed button[data-speed="16"]');
  await page.click('#show-recordings');
  const watched = page.evaluate(() => window.poterinRecordings.check(
    localStorage.getItem('poterin/seiseki-replays/' + window.poterinRecordings.kept()[0]), window.poterinRecordings.kept()[0], true));
  await page.waitForFunction(() => window.poterinWatch.watching() && window.poterinWatch.windows().length > 0)
    .catch(async () => { throw new Error(`no replay plays: "${await page.evaluate(() => window.poterinRecordings.line())}"`); });
  const sameAsNative = async (png) => {
    const [viewer] = await page.evaluate(() => window.poterinWatch.windows());
    return viewer ? differences(page, viewer.id, png, null, 'data-watch-window') : -1;
  };
  let differs = -2;
  for (const t0 = Date.now(); Date.now() - t0 < TIMEOUT;) {
    differs = await sameAsNative(endShot);
    if (differs === 0) break;
    const frames = await page.evaluate(() => window.poterinWatch.windows().reduce((n, w) => n + w.frames, 0));
    await page.waitForFunction((n) => !window.poterinWatch.watching() ||
                               window.poterinWatch.windows().reduce((m, w) => m + w.frames, 0) !== n, {polling: 50}, frames);
  }
  check('the replay watched over the game ends on the native last screen, pixel for pixel', differs === 0,
        `${differs} pixels differ`);
  await page.screenshot({path: join(work, 'watching.png')});

  // The viewer's window moves by its caption, by the mouse and by a finger, and keeps a piece of
  // its caption in view however far it is dragged; the game's windows under it neither move nor
  // see the pointer.
  {
    const clicks = () => page.evaluate(() => Module.game.text('game_script').split('\n').filter((l) => /^(left|right) /.test(l)).length);
    const gameWindows = () => page.evaluate(() => JSON.stringify(window.poterin.windows().map((w) => [w.id, w.x, w.y, w.z])));
    const gameBefore = await gameWindows();
    const clicksBefore = await clicks();
    const viewer = async () => (await page.evaluate(() => window.poterinWatch.windows())).at(-1);
    // A point of the caption, in the part of it that is in view.
    const caption = (w) => {
      const css = w.rect.width / w.w;
      return {x: Math.min(w.rect.left + (w.drag[0] + 40) * css, page.viewport().width - 8),
              y: w.rect.top + (w.drag[1] + w.drag[3] / 2) * css, css};
    };
    const movedTo = (id, x, y) => page.waitForFunction((id, x, y) => window.poterinWatch.windows().some((w) => w.id === id && w.x === x && w.y === y),
                                                      {timeout: 10000}, id, x, y).then(() => true, () => false);
    const cdp = await page.createCDPSession();
    const finger = (type, p) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: type === 'touchEnd' ? [] : [p]});
    const before = await viewer();
    check('the viewer\'s window has a caption to drag', before && before.drag && before.drag[2] > 80, JSON.stringify(before));
    if (!before || !before.drag) throw new Error('the viewer has no caption to drag');
    const grab = caption(before);
    await page.mouse.move(grab.x, grab.y);
    await page.mouse.down();
    await page.mouse.move(grab.x - 30 * grab.css, grab.y + 20 * grab.css, {steps: 4});
    await page.mouse.up();
    const byMouse = await movedTo(before.id, before.x - 30, before.y + 20);
    check('the mouse drags the viewer\'s window by its caption', byMouse, JSON.stringify([before, await viewer()]));

    const far = caption(await viewer());
    await page.mouse.move(far.x, far.y);
    await page.mouse.down();
    await page.mouse.move(far.x + 3000, far.y + 3000, {steps: 4});
    await page.mouse.up();
    const kept = await page.evaluate(() => {
      const w = window.poterinWatch.windows().at(-1);
      const d = document.getElementById('desktop').getBoundingClientRect();
      const css = w.rect.width / w.w;
      const left = w.rect.left + w.drag[0] * css, top = w.rect.top + w.drag[1] * css;
      return {w, inView: left < d.right - 8 && top >= d.top && top + w.drag[3] * css <= d.bottom};
    });
    check('dragged far past the corner, a piece of its caption stays in view', kept.inView && kept.w.x > before.x,
          JSON.stringify(kept));

    const start = caption(kept.w);
    const moves = [[-10, -5], [-40, -30], [-80, -60]];
    await finger('touchStart', start);
    for (const [dx, dy] of moves) await finger('touchMove', {x: start.x + dx * start.css, y: start.y + dy * start.css});
    await finger('touchEnd', start);
    const byFinger = await movedTo(kept.w.id, kept.w.x - 80, kept.w.y - 60);
    check('a finger drags it too', byFinger, JSON.stringify([kept.w, await viewer()]));
    check('the game\'s windows under it neither moved nor took a click',
          (await gameWindows()) === gameBefore && (await clicks()) === clicksBefore,
          `${gameBefore} then ${await gameWindows()}, ${clicksBefore} then ${await clicks()} clicks`);
  }
  await page.keyboard.press('Escape');
  await watched;
  await page.waitForFunction(() => !window.poterinWatch.watching() && window.poterinWatch.windows().length === 0);
  check('Esc ends watching; the game and its board are as they were',
        (await page.evaluate(() => window.poterin.windows().length)) === 1 &&
        (await page.evaluate(() => localStorage.getItem('poterin/seiseki.sco'))) !== boardBefore &&
        (await page.evaluate(() => window.poterinRecordings.kept().length)) === 1);

  // A link made from it opens in a fresh page and verifies to the same words.
  const link = await page.evaluate((t) => window.poterinRecordings.link(t), keptText);
  const fresh = await test.newPage(TIMEOUT, 'fresh page error');
  await fresh.goto(link);
  await fresh.waitForFunction(() => window.poterinRecordings && /^link: /.test(window.poterinRecordings.line()))
    .catch(async (e) => { throw new Error(`the link says "${await fresh.evaluate(() => window.poterinRecordings && window.poterinRecordings.line())}"`); });
  const linkLine = await fresh.evaluate(() => window.poterinRecordings.line());
  check('a link opens in a fresh page and verifies to the line of poterin-lab verify',
        linkLine.replace(/^link: /, '') === keptNative.line.replace(`${keptName}: `, ''), linkLine);
  await fresh.keyboard.press('Escape');
  await fresh.waitForFunction(() => !window.poterinWatch.watching());
  check('the opened link leaves the address without the recording', !(await fresh.url()).includes('#'));

  // Links that are not what they should be: refused with their reason, the page unharmed.
  const packed = link.slice(link.indexOf('#replay=') + 8);
  const flip = packed.slice(0, 40) + (packed[40] === 'A' ? 'B' : 'A') + packed.slice(41);
  const hostile = [
    ['cut short', link.slice(0, link.length - 12), 'cut short or altered'],
    ['altered', link.replace(packed, flip), 'cut short or altered'],
    ['not base64', link + '!', 'altered'],
    ['another origin', link.replace(/^http:\/\/[^/]+/, 'https://poterin.example'), 'another page'],
    ['too long', link.split('#')[0] + '#replay=' + 'A'.repeat(40000), 'too long'],
    ['no recording', link.split('#')[0] + '#other', 'no recording'],
  ];
  for (const [what, bad, reason] of hostile) {
    const r = await fresh.evaluate((l) => window.poterinRecordings.open(l), bad);
    check(`a link ${what} is refused with its reason`, r && r.refused && r.refused.includes(reason), JSON.stringify(r));
  }
  // A link whose recording holds a lab command is verified as refused, as natively; nothing runs.
  const labOnly = 'clock 00:00:00\nstart\ntick 3\nshot /tmp/poterin-from-a-link.png\n';
  const labOnlyLine = await fresh.evaluate(async (t) => {
    await window.poterinRecordings.open(await window.poterinRecordings.link(t));
    return window.poterinRecordings.line();
  }, labOnly);
  writeFileSync(join(keptDir, 'link'), labOnly);
  const labOnlyNative = nativeVerify(keptDir, 'link');
  check('a recording with a lab command is refused as poterin-lab verify refuses it',
        labOnlyLine === labOnlyNative.line && labOnlyNative.status === 2, `page "${labOnlyLine}", native "${labOnlyNative.line}"`);
  check('the page still runs after the hostile links', (await fresh.evaluate(() => window.poterin.windows().length)) === 1 &&
        !(await fresh.evaluate(() => window.poterinWatch.watching())));
  const tooLong = await fresh.evaluate((t) => window.poterinRecordings.link(t).then(() => 'made', (e) => e.message),
                                       'clock 00:00:00\nstart\n' + Array.from({length: 30000}, (_, i) => `left ${(i * 7919) % 283} ${(i * i * 31) % 293}\ntick ${1 + (i * 13) % 7}\n`).join(''));
  check('a game too long for a link is said so', tooLong.includes('too long for a link'), tooLong);

  // A chosen file and a dropped one: verified with the native words.
  writeFileSync(join(keptDir, 'fed.txt'), recorded);
  const fedNativeVerify = nativeVerify(keptDir, 'fed.txt');
  const [chooser] = await Promise.all([fresh.waitForFileChooser(),
                                       fresh.evaluate(() => document.querySelector('#recordings input[type=file]').click())]);
  await chooser.accept([join(keptDir, 'fed.txt')]);
  await fresh.waitForFunction(() => /^fed\.txt: /.test(window.poterinRecordings.line()));
  check('a chosen file verifies to the words of poterin-lab verify',
        (await fresh.evaluate(() => window.poterinRecordings.line())) === fedNativeVerify.line,
        `${await fresh.evaluate(() => window.poterinRecordings.line())} against ${fedNativeVerify.line}`);
  await fresh.keyboard.press('Escape');
  await fresh.waitForFunction(() => !window.poterinWatch.watching());
  await fresh.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'dropped.txt', {type: 'text/plain'}));
    document.getElementById('desktop').dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
  }, labOnly);
  await fresh.waitForFunction(() => /^dropped\.txt: /.test(window.poterinRecordings.line()));
  check('a dropped file is verified too', (await fresh.evaluate(() => window.poterinRecordings.line())) ===
        labOnlyNative.line.replace(/^link: /, 'dropped.txt: '));
  await fresh.close();

  check('nothing was fetched from another host', foreign.length === 0, foreign.join(' '));
});

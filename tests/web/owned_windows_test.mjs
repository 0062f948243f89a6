// Owned windows in the page, in Debian's headless Chromium: with the score board open over
// the running game, a click on the main dialog (disabled meanwhile) leaves the board in front and
// flashes its caption off and on, as the desktop does; Esc then closes it.
// Every wait is for a condition, never for a fixed time.
//   node owned_windows_test.mjs --site build-web/site --lab build/poterin-lab --root . --modules DIR
// Prints "N passed, N failed"; exits 1 when any check failed.
import {browserTest, clickControl, gameReady, windows} from './page_checks.mjs';

const test = await browserTest('poterin-owned-');
const {ids, check} = test;
const TIMEOUT = Number(process.env.POTERIN_TIMEOUT || 120000);

await test.run('the page ran to the end', async () => {
  const page = await test.newPage(TIMEOUT);
  await page.goto(test.url);
  await gameReady(page);
  const main = (await windows(page))[0];

  // スコア opens the board once a game runs.
  for (const id of [ids.IDC_START, ids.IDC_SCORE]) await clickControl(page, id);
  await page.waitForFunction(() => window.poterin.windows().length === 2 && window.poterin.windows()[1].frames > 0);
  const board = (await windows(page))[1];
  check('the score board opens in front of the main dialog', board.id !== main.id && board.z > main.z);

  // The board's caption at its left end, lit (navy) or off (grey), at every frame the page
  // draws; a change is kept once.
  await page.evaluate((id) => {
    window.captions = [];
    const canvas = document.querySelector(`canvas[data-window="${id}"]`);
    const look = () => {
      const p = canvas.getContext('2d').getImageData(4, 8, 1, 1).data;
      const now = p[0] === 0 && p[1] === 0 && p[2] === 128 ? 'lit' : 'off';
      if (window.captions[window.captions.length - 1] !== now) window.captions.push(now);
      requestAnimationFrame(look);
    };
    look();
  }, board.id);

  // A point of the main dialog's field that the board, centred over it, leaves uncovered.
  const at = await page.evaluate((x, y) => window.poterin.pagePoint(x, y), main.x + 40, main.y + 60);
  await page.mouse.click(at.x, at.y);
  // Off and on again, ending lit (a loaded machine may draw fewer frames than the flash has steps).
  await page.waitForFunction(() => window.captions.filter((c) => c === 'off').length >= 1 &&
                             window.captions[window.captions.length - 1] === 'lit');
  const order = await page.evaluate(() => window.poterin.windows().map((w) => w.id));
  check('a click on the disabled main dialog leaves the board in front', order[order.length - 1] === board.id,
        JSON.stringify(order));
  const captions = await page.evaluate(() => window.captions);
  check('the board\'s caption flashes off and on, at most four times',
        captions[0] === 'lit' && captions.filter((c) => c === 'off').length <= 4, captions.join(' '));

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.poterin.windows().length === 1);
  check('Esc closes the board and leaves the main dialog', true);
});

// The page's scale and the windows' places (framework/web/layout.js) as functions of sizes.
//   node layout_test.mjs
import {createRequire} from 'node:module';

const layout = createRequire(import.meta.url)('../../framework/web/layout.js');
const room = {width: 640, height: 600};
let failed = 0;
function check(name, ok, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${ok ? '' : ': ' + detail}`);
  if (!ok) failed++;
}

// viewport (CSS px), ratio -> device pixels a pixel, CSS pixels a pixel
for (const [what, viewport, dpr, device, css] of [
  ['a desktop that fits one', {width: 1000, height: 680}, 1, 1, 1],
  ['a desktop that fits two', {width: 1400, height: 1250}, 1, 2, 2],
  ['the same at a ratio of 2', {width: 1000, height: 680}, 2, 2, 1],
  ['a tablet', {width: 768, height: 984}, 2, 2, 1],
  ['a 4K screen at 150 %', {width: 2560, height: 1400}, 1.5, 3, 2],
  ['a desktop at 125 %: fitted to its height', {width: 1000, height: 680}, 1.25, 1.25 * 680 / 600, 680 / 600],
  ['a phone held upright: text no smaller than 9 CSS px', {width: 390, height: 804}, 3, 2.25, 0.75],
  ['a phone on its side: all of the room in view', {width: 844, height: 350}, 3, 3 * 350 / 600, 350 / 600],
  ['a small window on a plain screen stays one to one', {width: 400, height: 300}, 1, 1, 1],
  ['zoomed out to 50 %', {width: 2000, height: 1360}, 0.5, 1, 2],
]) {
  const got = layout.choose(viewport, dpr, room);
  const ok = Math.abs(got.device - device) < 1e-9 && (css === null || Math.abs(got.css - css) < 1e-9) &&
             Math.abs(got.css * dpr - got.device) < 1e-9;
  check(`${what}: ${device} device pixels a pixel`, ok, JSON.stringify(got));
}

// windows, new screen, old screen -> places
for (const [what, windows, screen, old, want] of [
  ['a window inside stays', [{x: 10, y: 20, w: 100, h: 50}], {width: 500, height: 400}, {width: 500, height: 400}, [[10, 20]]],
  ['a window past the right edge moves in', [{x: 450, y: 20, w: 100, h: 50}], {width: 500, height: 400}, null, [[400, 20]]],
  ['one larger than the screen shows its top-left', [{x: 50, y: 50, w: 700, h: 600}], {width: 500, height: 400}, null, [[0, 0]]],
  ['a turned screen keeps the centre where it was', [{x: 150, y: 350, w: 100, h: 100}], {width: 800, height: 400},
   {width: 400, height: 800}, [[350, 150]]],
]) {
  const got = layout.keepInside(windows, screen, old).map((w) => [w.x, w.y]);
  check(what, JSON.stringify(got) === JSON.stringify(want), JSON.stringify(got));
}
process.exit(failed ? 1 : 0);

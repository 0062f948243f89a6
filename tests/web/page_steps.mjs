// The page's timed input (window.poterin.play) for a lab script, up to the tick at which the
// native lab clears it: the steps [kind, a, b, c] of web_backend.cpp's Step, and that tick.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {labRun} from './page_checks.mjs';

export function stepsToClear(script, lab, dir, ids) {
  labRun(lab, dir, script, ['--trace', 'trace.jsonl']);
  const trace = readFileSync(join(dir, 'trace.jsonl'), 'utf8').split('\n');
  const clearTick = trace.findIndex((l) => l.includes('"cleared":true')) + 1;
  const steps = [];
  let ticks = 0;
  for (const raw of script.split('\n')) {
    const w = raw.replace(/#.*/, '').trim().split(/\s+/);
    if (!w[0] || ticks >= clearTick) continue;
    if (w[0] === 'clock') steps.push([0, ...w[1].split(':').map(Number)]);
    else if (w[0] === 'start') steps.push([4, ids.IDC_START, 0, 0]);
    else if (w[0] === 'tick') {
      const n = Math.min(Number(w[1]), clearTick - ticks);
      steps.push([1, n, 0, 0]);
      ticks += n;
    } else if (w[0] === 'left' || w[0] === 'right') steps.push([2, Number(w[1]), Number(w[2]), w[0] === 'left' ? 1 : 3]);
    else throw new Error(`the page cannot play "${w[0]}"`);
  }
  return {steps, clearTick};
}

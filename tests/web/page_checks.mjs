// What the page's browser tests share: their command line, the game's control ids as
// res/resource_ids.h numbers them, and the checks they count and print.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';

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


// What the page says before the game shows and when it cannot: the notice in page.html is
// there from the first paint; this starts the game's script where it can run, takes the
// notice away at the first frame, and puts into words why the game did not come.
(function () {
  'use strict';

  var notice = document.getElementById('notice');
  var line = document.getElementById('notice-line');
  var SERVE = ' Serve the folder with any web server, for example ./run.sh --web in the source tree ' +
              '(it prints the address to open), or put it on a web host.';

  // The game's buttons do nothing without the game: only the words and the manual's link stay.
  function fail(japanese, english) {
    notice.dataset.state = 'failed';
    line.textContent = japanese + ' ' + english;
    ['download', 'load'].forEach(function (id) { document.getElementById(id).hidden = true; });
  }

  var started = false;
  Module.onFirstFrame = function () {
    started = true;
    notice.hidden = true;
  };
  function notStarted() {
    if (started) return;
    fail('ゲームを始められませんでした。接続を確かめて、ページを再読み込みしてください。',
         'The game could not start: its files did not download whole. Check the connection and reload the page.');
  }
  Module.onAbort = notStarted;
  // A download of the wasm that fails ends in a promise nobody waits for.
  window.addEventListener('unhandledrejection', notStarted);

  if (location.protocol === 'file:') {
    fail('このページはファイルとして直接開いても動きません。フォルダーをウェブサーバーから開いてください' +
         '（ソースからは ./run.sh --web）。',
         'The page does not run opened as a file: browsers load no WebAssembly from file://.' + SERVE);
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('このブラウザは WebAssembly を使えないため、ゲームを動かせません。',
         'This browser has no WebAssembly (or it is turned off), which the game needs. ' +
         'Use a current Firefox, Chrome, Edge or Safari.');
    return;
  }
  var script = document.createElement('script');
  script.src = 'poterin.js';
  script.async = true;
  script.onerror = function () {
    fail('ゲームのファイル (poterin.js) を読み込めませんでした。接続を確かめて再読み込みしてください。',
         'The game\'s file poterin.js did not download. Check the connection and reload the page.');
  };
  document.body.appendChild(script);
})();

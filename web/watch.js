// The page's second program (poterin-watch.js, web/watch_main.cpp), loaded on first use: the
// lab's verify, and poterin --play's viewer, whose windows are canvases over the game's with
// a page of their own. The viewer's windows take the pointer and, while it plays, Esc and
// Enter; the game's windows and board are never its.
(function () {
  'use strict';
  var ESC = 27, ENTER = 13;
  var Z_BASE = 90000;  // above the game's windows, below the page's panels

  var program = null;  // the loaded program's promise
  var watching = false;
  var module = null;   // the viewer's Module, once it is made
  // The viewer's windows on the game's desktop (framework/web/desktop.js): they drag by their
  // captions, take the pointer and stay in view as the game's do.
  var viewer = Module.openProgram({
    attribute: 'watchWindow',
    zBase: Z_BASE,
    memory: function () { return module.HEAPU8.buffer; },
  });
  var page = viewer.page;

  // Esc and Enter stop watching, as in poterin --play; the game does not see them meanwhile.
  window.addEventListener('keydown', function (e) {
    if (!watching || (e.keyCode !== ESC && e.keyCode !== ENTER)) return;
    if (!viewer.key(e.keyCode)) return;
    e.preventDefault();
    e.stopPropagation();
  }, true);

  var said = [];
  function load() {
    if (program) return program;
    program = new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = 'poterin-watch.js';
      script.onload = function () {
        module = {page: page, print: function (t) { said.push(t); }, printErr: function (t) { said.push(t); }};
        PoterinWatch(module).then(resolve, reject);
      };
      script.onerror = function () { reject(new Error('poterin-watch.js did not load')); };
      document.head.appendChild(script);
    });
    return program;
  }

  window.poterinWatch = {
    // {line, status} as `poterin-lab verify NAME` prints and ends.
    verify: function (text, name) {
      return load().then(function (m) {
        var line = m.ccall('poterin_watch_verify', 'string', ['string', 'string'], [text, name]);
        return {line: line, status: m._poterin_watch_status()};
      });
    },
    // Plays text over the game until its viewer is closed; resolves with what it said.
    play: function (text, name, speed) {
      if (watching) return Promise.reject(new Error('a replay is already playing'));
      return load().then(function (m) {
        watching = true;
        said = [];
        return m.ccall('poterin_watch_play', 'number', ['string', 'string', 'number'], [text, name, speed], {async: true});
      }).then(function (status) {
        watching = false;
        return {status: status, said: said.slice()};
      }, function (err) {
        watching = false;
        throw err;
      });
    },
    watching: function () { return watching; },
    // The viewer's windows, front last, as window.poterin.windows() gives the game's.
    windows: viewer.windows,
  };
})();

// The game page's side of web/page_main.cpp: what the game reports as it runs (a new game,
// a row of fitness counts a tick, the clock held at a tick, a board entry's replay kept) goes
// to whichever of the page's parts listen, and the hooks that return text are read here.
(function () {
  'use strict';
  var listeners = {started: [], row: [], held: [], entryKept: []};

  function tell(name, args) {
    var list = listeners[name];
    for (var i = 0; i < list.length; i++) {
      try {
        list[i].apply(null, args);
      } catch (err) {
        console.warn(err);  // a listener's fault never reaches the game
      }
    }
  }

  Module.game = {
    on: function (name, f) { listeners[name].push(f); },
    started: function () { tell('started', []); },
    row: function (row) { tell('row', [row]); },
    held: function (tick) { tell('held', [tick]); },
    entryKept: function (path) { tell('entryKept', [path]); },
    ready: function () { return typeof Module._poterin_speed === 'function' && !!Module.calledRun; },
    // A hook that returns text, read at once (the next such call reuses its buffer).
    text: function (name) { return Module.UTF8ToString(Module['_poterin_' + name]()); },
    // Offers bytes to the user as a file.
    download: function (name, data, type) {
      var a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([data], {type: type || 'application/octet-stream'}));
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
    },
  };
})();

// The page's second program (poterin-watch.js, web/watch_main.cpp), loaded on first use: the
// lab's verify, and poterin --play's viewer, whose windows are canvases over the game's with
// a page of their own. The viewer's windows take the pointer and, while it plays, Esc and
// Enter; the game's windows and board are never its.
(function () {
  'use strict';
  var MOVE = 1, DOWN = 2, UP = 3, KEYDOWN = 4, KEYUP = 5;
  var Z_BASE = 90000;  // above the game's windows, below the page's panels

  var desktop = document.getElementById('desktop');
  var windows = {};
  var events = [];
  var waking = null;
  var zCounter = 0;
  var program = null;  // the loaded program's promise
  var watching = false;

  function css() { return window.poterin.scale().css; }

  function place(w) {
    var c = css();
    w.canvas.style.left = w.x * c + 'px';
    w.canvas.style.top = w.y * c + 'px';
    w.canvas.style.width = w.w * c + 'px';
    w.canvas.style.height = w.h * c + 'px';
    w.canvas.style.zIndex = String(Z_BASE + w.z);
    w.canvas.style.display = w.visible ? 'block' : 'none';
  }

  function wake() {
    if (waking) {
      var r = waking;
      waking = null;
      r();
    }
  }

  function push(e) {
    events.push(e);
    wake();
  }

  function front() {
    var best = null;
    for (var id in windows) if (windows[id].visible && (!best || windows[id].z > best.z)) best = windows[id];
    return best;
  }

  function pointer(type) {
    return function (e) {
      var w = windows[e.currentTarget.dataset.watchWindow];
      if (!w) return;
      e.preventDefault();
      e.stopPropagation();
      var r = w.canvas.getBoundingClientRect();
      var c = css();
      var x = Math.floor((e.clientX - r.left) / c), y = Math.floor((e.clientY - r.top) / c);
      if (type !== MOVE) push({type: MOVE, window: w.id, x: x, y: y});
      push({type: type, window: w.id, x: x, y: y, button: [1, 2, 3][e.button] || 0});
    };
  }

  // Esc and Enter stop watching, as in poterin --play; the game does not see them meanwhile.
  window.addEventListener('keydown', function (e) {
    if (!watching || (e.keyCode !== 27 && e.keyCode !== 13)) return;
    var w = front();
    if (!w) return;
    e.preventDefault();
    e.stopPropagation();
    push({type: KEYDOWN, window: w.id, key: e.keyCode});
    push({type: KEYUP, window: w.id, key: e.keyCode});
  }, true);

  var page = {
    create: function (id, w, h, x, y, title) {
      var canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      canvas.dataset.watchWindow = String(id);
      canvas.className = 'watch-window';
      canvas.style.position = 'absolute';
      canvas.style.imageRendering = 'pixelated';
      canvas.addEventListener('pointerdown', pointer(DOWN));
      canvas.addEventListener('pointerup', pointer(UP));
      canvas.addEventListener('pointermove', pointer(MOVE));
      canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
      desktop.appendChild(canvas);
      windows[id] = {id: id, canvas: canvas, ctx: canvas.getContext('2d'), x: x, y: y, w: w, h: h, z: 0,
                     visible: false, title: title, frames: 0};
      place(windows[id]);
    },
    destroy: function (id) {
      if (!windows[id]) return;
      windows[id].canvas.remove();
      delete windows[id];
    },
    show: function (id, visible) {
      var w = windows[id];
      if (!w) return;
      w.visible = visible;
      if (visible) w.z = ++zCounter;
      place(w);
    },
    raise: function (id) {
      var w = windows[id];
      if (!w) return;
      w.z = ++zCounter;
      place(w);
    },
    waitCursor: function () {},  // the viewer saves nothing, so it never waits for a lock
    move: function (id, x, y) {
      var w = windows[id];
      if (!w) return;
      w.x = x;
      w.y = y;
      place(w);
    },
    title: function (id, title) { if (windows[id]) windows[id].title = title; },
    icon: function () {},
    dragArea: function () {},
    present: function (id, rgba, w, h, x0, y0, x1, y1) {
      var win = windows[id];
      if (!win) return;
      if (win.canvas.width !== w || win.canvas.height !== h) {
        win.canvas.width = win.w = w;
        win.canvas.height = win.h = h;
        place(win);
      }
      win.ctx.putImageData(new ImageData(rgba, w, h), 0, 0, x0, y0, x1 - x0, y1 - y0);
      win.frames++;
    },
    position: function (id) { return windows[id] ? [windows[id].x, windows[id].y] : [0, 0]; },
    cursor: function () { return [0, 0]; },
    screen: function () {
      var c = css();
      return [Math.floor(desktop.clientWidth / c), Math.floor(desktop.clientHeight / c)];
    },
    textInput: function () {},
    poll: function () { return events.shift() || null; },
    wait: function (ms) {
      if (events.length) return Promise.resolve();
      return new Promise(function (resolve) {
        waking = resolve;
        if (ms >= 0) setTimeout(wake, ms);
      });
    },
    wake: wake,
    ended: function () {},
  };

  var said = [];
  function load() {
    if (program) return program;
    program = new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = 'poterin-watch.js';
      script.onload = function () {
        PoterinWatch({page: page, print: function (t) { said.push(t); }, printErr: function (t) { said.push(t); }})
          .then(resolve, reject);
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
    windows: function () {
      var list = [];
      for (var id in windows) {
        var w = windows[id];
        if (!w.visible) continue;
        var r = w.canvas.getBoundingClientRect();
        list.push({id: w.id, title: w.title, frames: w.frames, z: w.z,
                   rect: {left: r.left, top: r.top, width: r.width, height: r.height}});
      }
      return list.sort(function (a, b) { return a.z - b.z; });
    },
  };
})();

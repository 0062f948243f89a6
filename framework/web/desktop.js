// The page side of the browser backend (web_backend.cpp calls Module.page), for any program's
// page: one canvas per top-level window on the page's #desktop (with the text field #ime in
// it), drawn at the scale layout.js chooses; the caption drag; pointer, finger (touch.js),
// keyboard and input-method listeners that queue the framework's events; timers that wake the
// waiting framework. A page calls, before the program's script loads,
//   var Module = FwDesktop.open({room: {width, height}, bar: element, ended: function (status)})
// room: the logical pixels the program's windows need; bar: the page's own controls under the
// desktop, which F6 reaches (or none); ended: what the page shows once the program has ended.
// Module.desktop holds what the page's tests read and drive: the windows, where a control is,
// a control's text, and timed input played with the clock stopped.
// A second program can have windows on the same desktop, over the first's (a viewer of
// recordings, say): its Module.page is
//   Module.openProgram({attribute, zBase, memory}).page
// attribute: the data- attribute that names its canvases ('watchWindow' for data-watch-window);
// zBase: added to its windows' z-index; memory: a function giving its heap's ArrayBuffer. Its
// windows drag, take the pointer and stay in view as the first's do; the keyboard and text
// input stay the first program's, but for the keys the page gives it (key(vk)).
var FwDesktop = {};
FwDesktop.open = function (options) {
  'use strict';

  // Event types, as fw::Event::Type numbers them.
  var MOVE = 1, DOWN = 2, UP = 3, KEYDOWN = 4, KEYUP = 5, TEXT = 6, COMPOSITION = 7, WHEEL = 11;
  var ROOM_WIDTH = options.room.width, ROOM_HEIGHT = options.room.height;
  var F6 = 0x75;
  var KEEP_VISIBLE = 32;                    // logical pixels of a dragged caption that stay in view
  var CARET_HEIGHT = 16;                    // one line of dialog text, for the IME's window

  var desktop = document.getElementById('desktop');
  var ime = document.getElementById('ime');
  var bar = options.bar || null;
  var room = document.createElement('div');  // the logical screen, which the desktop scrolls over
  room.id = 'room';
  desktop.appendChild(room);

  // The programs on the desktop, each with its own windows, events and wait; the first is the
  // page's own, the one that has the keyboard.
  var programs = [];
  function newProgram(attribute, zBase, memory) {
    var program = {index: programs.length, attribute: attribute, zBase: zBase, memory: memory,
                   windows: {},     // id -> {program, canvas, ctx, x, y, w, h, drag: [x, y, w, h], z, visible}
                   events: [],
                   waking: null,    // resolves the framework's current wait
                   waitSeq: 0,
                   waitUntil: 0,    // performance.now() when the current timed wait ends; 0: none
                   zCounter: 0};
    programs.push(program);
    return program;
  }
  var main = newProgram('window', 0, function () { return Module.HEAPU8.buffer; });

  function eachWindow(f) {
    programs.forEach(function (program) {
      for (var id in program.windows) f(program.windows[id]);
    });
  }
  var scale = 1;      // device pixels per logical pixel
  var css = 1;        // CSS pixels per logical pixel
  var cursor = [0, 0];
  var dragging = null;
  var composing = false;
  var textWindow = 0;
  var textFocus = null;  // whether the last edit that took text did so with the user's activation
  var iconSet = false;
  var firstFrameAt = 0;  // ms after navigation when the first frame reached a canvas

  // ---- layout (layout.js chooses the scale and keeps the windows inside) ----------------------
  var screenSize = null;  // the logical screen: the room, or the desktop when that is larger
  var viewSize = null;    // what of it the windows were last kept inside
  var laidWidth = 0;      // the CSS width the scale was last chosen for

  function layout() {
    var dpr = window.devicePixelRatio || 1;
    var cssWidth = document.documentElement.clientWidth || window.innerWidth;
    var cssHeight = Math.max(1, window.innerHeight - (bar ? bar.offsetHeight : 0));
    // While an edit takes text a smaller view is the on-screen keyboard: the scale stays, and
    // the windows only move up into what is left in view.
    var typing = textWindow && ratioQuery && ratioQuery.dpr === dpr && cssWidth === laidWidth;
    if (!typing) {
      var chosen = FwLayout.choose({width: cssWidth, height: cssHeight}, dpr,
                                        {width: ROOM_WIDTH, height: ROOM_HEIGHT});
      scale = chosen.device;
      css = chosen.css;
    }
    laidWidth = cssWidth;
    // Too small for the room at a readable scale, the screen is the room and the desktop
    // scrolls over it.
    var width = Math.max(cssWidth, Math.ceil(ROOM_WIDTH * css));
    var height = Math.max(cssHeight, Math.ceil(ROOM_HEIGHT * css));
    desktop.style.width = cssWidth + 'px';
    desktop.style.height = cssHeight + 'px';
    room.style.width = width + 'px';
    room.style.height = height + 'px';
    screenSize = {width: Math.floor(width / css), height: Math.floor(height / css)};
    // What is in view: the desktop, less what a keyboard over the page covers (a pinch zoom,
    // which also makes the visual viewport smaller, moves nothing).
    var vv = window.visualViewport;
    var seen = vv && vv.scale <= 1 + 1e-6 ? Math.min(cssHeight, vv.height) : cssHeight;
    var now = {width: screenSize.width, height: seen < cssHeight ? Math.floor(seen / css) : screenSize.height};
    var list = [];
    eachWindow(function (w) { list.push(w); });
    var kept = FwLayout.keepInside(list, now, viewSize);
    kept.forEach(function (k, i) {
      list[i].x = k.x;
      list[i].y = k.y;
      place(list[i]);
    });
    viewSize = now;
    trackScale(dpr);
  }

  // A zoom or a move to a screen of another ratio changes devicePixelRatio, sometimes without
  // a resize: a query of the ratio in use tells when it stops matching.
  var ratioQuery = null;
  function trackScale(dpr) {
    if (ratioQuery && ratioQuery.dpr === dpr) return;
    if (ratioQuery) ratioQuery.list.removeEventListener('change', layout);
    var list = window.matchMedia('(resolution: ' + dpr + 'dppx)');
    list.addEventListener('change', layout);
    ratioQuery = {dpr: dpr, list: list};
  }

  // Whole CSS pixels where the device has them: a window starts on a device pixel, so every
  // logical pixel shows as a block of whole device pixels.
  function cssAt(logical) {
    var dpr = window.devicePixelRatio || 1;
    return Math.round(logical * css * dpr) / dpr;
  }

  function place(w) {
    w.canvas.style.left = cssAt(w.x) + 'px';
    w.canvas.style.top = cssAt(w.y) + 'px';
    w.canvas.style.width = w.w * css + 'px';
    w.canvas.style.height = w.h * css + 'px';
    w.canvas.style.zIndex = String(w.program.zBase + w.z);
    w.canvas.style.display = w.visible ? 'block' : 'none';
  }

  function front(program) {
    var best = null;
    for (var id in program.windows) {
      var w = program.windows[id];
      if (w.visible && (!best || w.z > best.z)) best = w;
    }
    return best ? best.id : 0;
  }

  // ---- events -------------------------------------------------------------------------------
  function wake(program) {
    if (program.waking) {
      var resolve = program.waking;
      program.waking = null;
      resolve();
    }
  }

  function push(program, e) {
    // Moves of one window that nobody has taken yet need only the last one.
    var events = program.events;
    var last = events[events.length - 1];
    if (e.type === MOVE && last && last.type === MOVE && last.window === e.window) events.pop();
    events.push(e);
    wake(program);
  }

  function logical(w, e) {
    var r = w.canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) / css), Math.floor((e.clientY - r.top) / css)];
  }

  function windowOf(target) {
    if (!target || !target.dataset) return null;
    for (var i = 0; i < programs.length; i++) {
      var id = target.dataset[programs[i].attribute];
      if (id) return programs[i].windows[id] || null;
    }
    return null;
  }

  function modifiers(e, out) {
    out.shift = e.shiftKey;
    out.ctrl = e.ctrlKey;
    out.alt = e.altKey;
    return out;
  }

  function trackCursor(e) {
    var r = room.getBoundingClientRect();
    cursor = [Math.floor((e.clientX - r.left) / css), Math.floor((e.clientY - r.top) / css)];
  }

  function inDrag(w, p) {
    var d = w.drag;
    return d && p[0] >= d[0] && p[1] >= d[1] && p[0] < d[0] + d[2] && p[1] < d[1] + d[3];
  }

  desktop.addEventListener('pointerdown', function (e) {
    var w = windowOf(e.target);
    trackCursor(e);
    if (!w) return;
    e.preventDefault();
    w.canvas.setPointerCapture(e.pointerId);
    var p = logical(w, e);
    // A left press on the caption moves the window until the release, as a window manager does.
    if (e.button === 0 && inDrag(w, p)) {
      dragging = {w: w, grab: p};
      return;
    }
    if (e.pointerType === 'touch' && touch.down(e, w, p)) return;
    push(w.program, modifiers(e, {type: MOVE, window: w.id, x: p[0], y: p[1]}));
    push(w.program, modifiers(e, {type: DOWN, window: w.id, x: p[0], y: p[1], button: [1, 2, 3][e.button] || 0}));
  });

  desktop.addEventListener('pointermove', function (e) {
    trackCursor(e);
    if (dragging) {
      var p = logical(dragging.w, e);
      // As natively, a window may go partly out of view but keeps a piece of its caption in it.
      var keep = KEEP_VISIBLE;
      dragging.w.x = Math.max(keep - dragging.w.w, Math.min(viewSize.width - keep, dragging.w.x + p[0] - dragging.grab[0]));
      dragging.w.y = Math.max(0, Math.min(viewSize.height - keep, dragging.w.y + p[1] - dragging.grab[1]));
      place(dragging.w);
      return;
    }
    var w = windowOf(e.target);
    if (!w) return;
    var q = logical(w, e);
    if (e.pointerType === 'touch' && touch.move(e, w, q)) return;
    push(w.program, modifiers(e, {type: MOVE, window: w.id, x: q[0], y: q[1]}));
  });

  desktop.addEventListener('pointerup', function (e) {
    trackCursor(e);
    if (dragging) {
      if (e.button === 0) dragging = null;
      return;
    }
    var w = windowOf(e.target);
    if (!w) return;
    var p = logical(w, e);
    if (e.pointerType === 'touch' && touch.up(e, w, p)) return;
    push(w.program, modifiers(e, {type: UP, window: w.id, x: p[0], y: p[1], button: [1, 2, 3][e.button] || 0}));
  });
  desktop.addEventListener('pointercancel', function (e) {
    if (dragging) dragging = null;
    touch.cancel(e);
  });

  // Fingers: a tap is a left click, a long press the right button (touch.js).
  var touch = FwTouch.create(desktop, function (type, w, p, button) {
    var kind = {move: MOVE, down: DOWN, up: UP}[type];
    push(w.program, {type: kind, window: w.id, x: p[0], y: p[1], button: button});
  });

  // Right clicks are the windows': no context menu, no focus taken from an edit.
  desktop.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  desktop.addEventListener('mousedown', function (e) {
    if (windowOf(e.target)) e.preventDefault();
    // Keys go to the text field while an edit takes text, else to the desktop.
    var wanted = textWindow ? ime : desktop;
    if (document.activeElement !== wanted) wanted.focus({preventScroll: true});
  });

  desktop.addEventListener('wheel', function (e) {
    var w = windowOf(e.target);
    if (!w || e.deltaY === 0) return;
    e.preventDefault();
    var p = logical(w, e);
    push(w.program, modifiers(e, {type: WHEEL, window: w.id, x: p[0], y: p[1], wheel: e.deltaY < 0 ? 1 : -1}));
  }, {passive: false});

  // Virtual keys: the browser's keyCode numbers them as the framework does for these.
  function virtualKey(e) {
    var k = e.keyCode;
    if (k >= 0x41 && k <= 0x5A) return k;                       // letters
    if (k >= 0x30 && k <= 0x39) return k;                       // digits
    if (k >= 0x70 && k <= 0x7B) return k;                       // F1..F12
    if ([8, 9, 13, 16, 17, 18, 27, 32, 33, 34, 35, 36, 37, 38, 39, 40, 46].indexOf(k) >= 0) return k;
    return 0;
  }

  function onKey(e, down) {
    if (e.isComposing || e.keyCode === 229) return;  // the input method has it
    var vk = virtualKey(e);
    if (!vk) return;
    // F6, which the dialogs do not use, moves between the game and the page's own buttons.
    if (vk === F6) {
      if (down && bar) bar.querySelector('button, a').focus();
      e.preventDefault();
      return;
    }
    var w = front(main);
    if (!w) return;
    push(main, modifiers(e, {type: down ? KEYDOWN : KEYUP, window: w, key: vk}));
    // Typed characters go on to the text field; the browser keeps its shortcuts.
    var typing = document.activeElement === ime && e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey;
    var browserKey = e.ctrlKey || e.metaKey || (vk >= 0x70 && vk <= 0x7B);  // F5, F11, F12...
    if (!typing && !browserKey) e.preventDefault();
  }

  desktop.addEventListener('keydown', function (e) { onKey(e, true); });
  if (bar) bar.addEventListener('keydown', function (e) {
    if (e.keyCode !== F6) return;
    e.preventDefault();
    (textWindow ? ime : desktop).focus({preventScroll: true});
  });
  desktop.addEventListener('keyup', function (e) { onKey(e, false); });

  ime.addEventListener('compositionstart', function () { composing = true; });
  ime.addEventListener('compositionupdate', function (e) {
    push(main, {type: COMPOSITION, window: textWindow || front(main), text: e.data || ''});
  });
  ime.addEventListener('compositionend', function (e) {
    composing = false;
    push(main, {type: COMPOSITION, window: textWindow || front(main), text: ''});
    if (e.data) push(main, {type: TEXT, window: textWindow || front(main), text: e.data});
    ime.value = '';
  });
  ime.addEventListener('input', function (e) {
    if (composing || e.isComposing) return;
    if (ime.value) push(main, {type: TEXT, window: textWindow || front(main), text: ime.value});
    ime.value = '';
  });

  // ---- timers: a worker's are not slowed down as much as the page's in a background tab ------
  var timerWorker = null;
  try {
    var source = 'onmessage = function (e) { setTimeout(function () { postMessage(e.data); }, e.data.ms); };';
    timerWorker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
    timerWorker.onmessage = function (e) {
      var program = programs[e.data.program];
      if (e.data.seq === program.waitSeq) wake(program);
    };
  } catch (err) {
    timerWorker = null;
  }

  // One timer a wait: each is a task of the main thread, and at x16 the clock waits some 80
  // times a second (two ticks a wake).
  // The page's own while it is in view, the worker's while it is hidden; a wait that began
  // in view and is still waiting when the page is hidden is given to the worker as well.
  function startTimer(program, ms, seq) {
    program.waitUntil = performance.now() + ms;
    if (timerWorker && document.hidden) timerWorker.postMessage({program: program.index, seq: seq, ms: ms});
    else setTimeout(function () { if (seq === program.waitSeq) wake(program); }, ms);
  }
  document.addEventListener('visibilitychange', function () {
    if (!document.hidden || !timerWorker) return;
    programs.forEach(function (program) {
      if (!program.waking || !program.waitUntil) return;
      timerWorker.postMessage({program: program.index, seq: program.waitSeq,
                               ms: Math.max(0, program.waitUntil - performance.now())});
    });
  });

  var presenting = false;
  function flushPresents() {
    presenting = false;
    eachWindow(function (win) {
      var p = win.pending;
      if (!p) return;
      win.pending = null;
      if (win.canvas.width !== p.w || win.canvas.height !== p.h) {
        win.canvas.width = win.w = p.w;
        win.canvas.height = win.h = p.h;
        place(win);
      }
      // The framebuffer stays where it was; memory that grew since has a new buffer.
      var rgba = p.rgba.byteLength ? p.rgba : new Uint8ClampedArray(win.program.memory(), p.offset, p.w * p.h * 4);
      win.ctx.putImageData(new ImageData(rgba, p.w, p.h), 0, 0, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
      win.frames = (win.frames || 0) + 1;
      if (!firstFrameAt) {
        firstFrameAt = performance.now();
        if (Module.onFirstFrame) Module.onFirstFrame();
      }
    });
  }

  // ---- what web_backend.cpp calls --------------------------------------------------------------
  // The Module.page of a program; own: the page's own program, whose windows name the document
  // and take text, and whose end is the page's.
  function pageOf(program, own) {
    var windows = program.windows;
    return {
      create: function (id, w, h, x, y, title) {
        var canvas = document.createElement('canvas');
        canvas.width = w;
        canvas.height = h;
        canvas.dataset[program.attribute] = String(id);
        desktop.appendChild(canvas);
        windows[id] = {id: id, program: program, canvas: canvas, ctx: canvas.getContext('2d'), x: x, y: y, w: w, h: h,
                       drag: null, z: 0, visible: false, title: title, frames: 0};
        place(windows[id]);
        if (own && Number(id) === 1 && title) document.title = title;
      },
      destroy: function (id) {
        var w = windows[id];
        if (!w) return;
        w.canvas.remove();
        delete windows[id];
        if (dragging && dragging.w === w) dragging = null;
      },
      show: function (id, visible) {
        var w = windows[id];
        if (!w) return;
        w.visible = visible;
        if (visible) w.z = ++program.zCounter;
        place(w);
      },
      waitCursor: function (on) { desktop.style.cursor = on ? 'wait' : ''; },
      raise: function (id) {
        var w = windows[id];
        if (!w) return;
        w.z = ++program.zCounter;
        place(w);
      },
      move: function (id, x, y) {
        var w = windows[id];
        if (!w) return;
        w.x = x;
        w.y = y;
        place(w);
      },
      title: function (id, title) {
        var w = windows[id];
        if (!w) return;
        w.title = title;
        if (own && Number(id) === 1 && title) document.title = title;
      },
      icon: function (id, rgba, w, h) {
        if (iconSet) return;
        iconSet = true;
        var c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), w, h), 0, 0);
        document.querySelector('link[rel=icon]').href = c.toDataURL('image/png');
      },
      dragArea: function (id, x, y, w, h) {
        if (windows[id]) windows[id].drag = [x, y, w, h];
      },
      // The rectangle x0..x1, y0..y1 of frame rgba (w x h) that changed reaches the window's
      // canvas once a display frame: a clock running 16 times as fast could present 160 times a
      // second, and the screen shows 60 at most.
      present: function (id, rgba, w, h, x0, y0, x1, y1) {
        var win = windows[id];
        if (!win) return;
        var p = win.pending;
        if (p && p.w === w && p.h === h) {
          p.rgba = rgba;
          p.offset = rgba.byteOffset;
          p.x0 = Math.min(p.x0, x0);
          p.y0 = Math.min(p.y0, y0);
          p.x1 = Math.max(p.x1, x1);
          p.y1 = Math.max(p.y1, y1);
        } else {
          win.pending = {rgba: rgba, offset: rgba.byteOffset, w: w, h: h, x0: x0, y0: y0, x1: x1, y1: y1};
        }
        if (!presenting) {
          presenting = true;
          requestAnimationFrame(flushPresents);
        }
      },
      position: function (id) {
        var w = windows[id];
        return w ? [w.x, w.y] : [0, 0];
      },
      cursor: function () { return cursor; },
      screen: function () {
        return [screenSize.width, screenSize.height];
      },
      textInput: function (id, on, x, y) {
        if (!own) return;
        var w = windows[id];
        if (on && w) {
          textWindow = id;
          ime.style.left = cssAt(w.x + x) + 'px';
          ime.style.top = cssAt(w.y + y) + 'px';
          ime.style.height = CARET_HEIGHT * css + 'px';
          ime.style.zIndex = String(program.zCounter + 1);
          // A phone shows its keyboard for a field focused while the tap's activation lasts.
          textFocus = {activation: !!(navigator.userActivation && navigator.userActivation.isActive)};
          if (document.activeElement !== ime) ime.focus({preventScroll: true});
        } else {
          textWindow = 0;
          if (document.activeElement === ime) desktop.focus({preventScroll: true});
        }
      },
      poll: function () { return program.events.shift() || null; },
      wait: function (ms) {
        if (program.events.length) return Promise.resolve();
        var seq = ++program.waitSeq;
        program.waitUntil = 0;
        return new Promise(function (resolve) {
          program.waking = resolve;
          if (ms >= 0) startTimer(program, ms, seq);
        });
      },
      wake: function () { wake(program); },
      ended: function (status) {
        if (!own) return;
        desktop.style.visibility = 'hidden';
        if (options.ended) options.ended(status);
      },
    };
  }
  var page = pageOf(main, true);

  // The visible windows of a program, front last: id, title, logical place and size, CSS rectangle.
  function visibleWindows(program) {
    var list = [];
    for (var id in program.windows) {
      var w = program.windows[id];
      if (!w.visible) continue;
      var r = w.canvas.getBoundingClientRect();
      list.push({id: w.id, title: w.title, x: w.x, y: w.y, w: w.w, h: w.h, z: w.z, drag: w.drag,
                 frames: w.frames,
                 rect: {left: r.left, top: r.top, width: r.width, height: r.height}});
    }
    return list.sort(function (a, b) { return a.z - b.z; });
  }

  // ---- what the page's tests read and drive ---------------------------------------------------
  var hooks = {
    // The page's own windows on the page, front last (visibleWindows).
    windows: function () { return visibleWindows(main); },
    // Where to click in the page (CSS pixels) for a logical screen point.
    pagePoint: function (x, y) {
      var r = room.getBoundingClientRect();
      return {x: r.left + (x + 0.5) * css, y: r.top + (y + 0.5) * css};
    },
    // The centre of control id of the window in front, in page CSS pixels; null when none.
    controlPoint: function (id) {
      var xy = Module._malloc(8);
      var found = Module._fw_web_control_point(id, xy);
      var x = Module.HEAP32[xy >> 2], y = Module.HEAP32[(xy >> 2) + 1];
      Module._free(xy);
      return found ? hooks.pagePoint(x, y) : null;
    },
    // Plays steps [kind, a, b, c] with the clock stopped (web_backend.cpp's Step).
    play: function (steps) {
      var flat = [].concat.apply([], steps);
      var ptr = Module._malloc(flat.length * 4);
      Module.HEAP32.set(flat, ptr >> 2);
      Module._fw_web_play(ptr, steps.length);
      Module._free(ptr);
    },
    playing: function () { return Module._fw_web_playing() !== 0; },
    // The text of control id of the main dialog.
    controlText: function (id) {
      var out = Module._malloc(256);
      var found = Module._fw_web_control_text(id, out, 256);
      var text = found ? Module.UTF8ToString(out) : null;
      Module._free(out);
      return text;
    },
    scale: function () { return {scale: scale, css: css}; },
    firstFrameAt: function () { return firstFrameAt; },
    textFocus: function () { return textFocus; },
  };

  window.addEventListener('resize', layout);
  // A bar whose buttons take another line (its text changed, or the view) leaves less room.
  if (bar && window.ResizeObserver) {
    var barHeight = bar.offsetHeight;
    new ResizeObserver(function () {
      if (bar.offsetHeight === barHeight) return;
      barHeight = bar.offsetHeight;
      layout();
    }).observe(bar);
  }
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  // A ratio that changes with no event (device emulators do that) is caught within a second.
  setInterval(function () { if (ratioQuery && ratioQuery.dpr !== (window.devicePixelRatio || 1)) layout(); }, 1000);
  layout();
  desktop.focus({preventScroll: true});

  return {
    page: page,
    desktop: hooks,
    // Another program's windows on this desktop, over the page's own (see the top).
    openProgram: function (opts) {
      var program = newProgram(opts.attribute, opts.zBase || 0, opts.memory);
      return {
        page: pageOf(program, false),
        windows: function () { return visibleWindows(program); },
        // A key pressed and released in the program's window in front; false when it has none.
        key: function (vk) {
          var w = front(program);
          if (!w) return false;
          push(program, {type: KEYDOWN, window: w, key: vk});
          push(program, {type: KEYUP, window: w, key: vk});
          return true;
        },
      };
    },
    preRun: [],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };
};

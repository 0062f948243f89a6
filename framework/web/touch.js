// A finger as a mouse, for desktop.js: a tap is a left click where it lands; a finger held still
// for a moment presses the right button, while a ring around it fills to show that it will;
// a finger that moves before then pans the desktop when the screen is larger than the view.
// The caption drag is desktop.js's own, the same for every pointer.
//   FwTouch.create(desktop, send) -> {down(e, w, p), move(e, w, p), up(e, w, p), cancel(e)}
// send(type, w, p, button) queues a mouse event ('move', 'down', 'up'; button 1 left, 3 right).
(function () {
  'use strict';

  var LONG_PRESS_MS = 500;  // as long as the usual long press of a phone
  var SLOP = 10;            // CSS pixels a finger may wander and still tap or hold
  var RING = 64;            // CSS pixels across

  var style = document.createElement('style');
  style.textContent =
      '.press-ring { position: fixed; width: ' + RING + 'px; height: ' + RING + 'px; margin: -' + RING / 2 +
      'px 0 0 -' + RING / 2 + 'px; pointer-events: none; z-index: 100000; }' +
      '.press-ring circle { fill: rgba(255, 255, 255, 0.25); stroke: #0000ff; stroke-width: 6;' +
      ' stroke-dasharray: 170 170; stroke-dashoffset: 170; transform: rotate(-90deg); transform-origin: center;' +
      ' animation: press-ring-fill ' + LONG_PRESS_MS + 'ms linear forwards; }' +
      '.press-ring[data-state="full"] circle { fill: rgba(0, 0, 255, 0.25); }' +
      '@keyframes press-ring-fill { to { stroke-dashoffset: 0; } }';
  document.head.appendChild(style);

  function ringAt(x, y) {
    var ring = document.createElement('div');
    ring.className = 'press-ring';
    ring.dataset.state = 'filling';
    ring.style.left = x + 'px';
    ring.style.top = y + 'px';
    ring.innerHTML = '<svg viewBox="0 0 64 64" width="' + RING + '" height="' + RING + '">' +
        '<circle cx="32" cy="32" r="27"></circle></svg>';
    document.body.appendChild(ring);
    return ring;
  }

  function create(desktop, send) {
    var touch = null;  // {id, w, p, x, y, mode: 'wait' | 'right' | 'pan', timer, ring}

    function end() {
      if (!touch) return;
      clearTimeout(touch.timer);
      if (touch.ring) touch.ring.remove();
      touch = null;
    }

    return {
      // A finger down on window w at logical point p. True when it is taken here.
      down: function (e, w, p) {
        if (touch) return true;  // a second finger changes nothing
        touch = {id: e.pointerId, w: w, p: p, x: e.clientX, y: e.clientY, mode: 'wait'};
        touch.ring = ringAt(e.clientX, e.clientY);
        touch.timer = setTimeout(function () {
          if (!touch || touch.mode !== 'wait') return;
          touch.mode = 'right';
          touch.ring.dataset.state = 'full';
          send('move', touch.w, touch.p, 0);
          send('down', touch.w, touch.p, 3);
        }, LONG_PRESS_MS);
        return true;
      },
      move: function (e, w, p) {
        if (!touch || e.pointerId !== touch.id) return false;
        var dx = e.clientX - touch.x, dy = e.clientY - touch.y;
        if (touch.mode === 'wait' && Math.abs(dx) + Math.abs(dy) > SLOP) {
          clearTimeout(touch.timer);
          touch.ring.remove();
          touch.ring = null;
          touch.mode = 'pan';
        }
        if (touch.mode === 'pan') {
          desktop.scrollLeft -= dx;
          desktop.scrollTop -= dy;
          touch.x = e.clientX;
          touch.y = e.clientY;
        } else if (touch.mode === 'right') {
          send('move', w, p, 0);
        }
        return true;
      },
      up: function (e, w, p) {
        if (!touch || e.pointerId !== touch.id) return !!touch;
        if (touch.mode === 'wait') {
          send('move', touch.w, touch.p, 0);
          send('down', touch.w, touch.p, 1);
          send('up', touch.w, touch.p, 1);
        } else if (touch.mode === 'right') {
          send('up', w, p, 3);
        }
        end();
        return true;
      },
      cancel: function (e) {
        if (!touch || e.pointerId !== touch.id) return;
        if (touch.mode === 'right') send('up', touch.w, touch.p, 3);
        end();
      },
    };
  }

  window.FwTouch = {create: create, LONG_PRESS_MS: LONG_PRESS_MS};
})();

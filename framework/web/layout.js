// How large the page draws the windows, and where they go when the viewport changes: pure
// functions of sizes, so that node can test them without a browser (tests/web/layout_test.mjs).
//   choose(viewport) -> {css, device}: CSS pixels and device pixels per logical pixel.
//   keepInside(windows, screen, oldScreen) -> new places of windows {x, y, w, h}.
(function (exports) {
  'use strict';

  // Text of the dialogs is 12 logical pixels high; 9 CSS pixels is the browser's own small
  // text, the least a player reads without zooming in.
  var TEXT_PIXELS = 12;
  var MIN_TEXT_CSS = 9;

  // viewport: {width, height} in CSS pixels, dpr device pixels per CSS pixel, room {width,
  // height} in logical pixels that the windows need. The largest whole number of device
  // pixels a pixel that fits, when that is two or more; on a dense screen (a phone, a zoomed
  // page, a fractional ratio) where not even two fit, the room scaled to fit (nearest-neighbour
  // sampling then repeats some rows and columns once more than others). A phone held upright
  // is too narrow for readable text: the room then grows to the browser's small text, or to
  // the viewport's height when that is less, and the desktop scrolls sideways over the genome
  // panels, while the field and the buttons stay in view. One device pixel a pixel on a screen
  // that is not dense, scrolling when even that does not fit.
  function choose(viewport, dpr, room) {
    dpr = dpr > 0 ? dpr : 1;
    var fit = Math.min(viewport.width / room.width, viewport.height / room.height);
    var whole = Math.floor(fit * dpr + 1e-9);
    if (whole >= 2) return {css: whole / dpr, device: whole};
    if (dpr > 1) {
      var css = Math.max(fit, Math.min(MIN_TEXT_CSS / TEXT_PIXELS, viewport.height / room.height));
      return {css: css, device: css * dpr};
    }
    whole = Math.max(1, whole);
    return {css: whole / dpr, device: whole};
  }

  // Where each window goes on a screen of a new size (logical pixels): a window keeps its
  // centre where it was relative to the screen when the screen's size changed, then moves
  // inside it as natively a window moves into the work area; one larger than the screen
  // shows its top-left part, so that its caption stays reachable.
  function keepInside(windows, screen, oldScreen) {
    return windows.map(function (w) {
      var x = w.x, y = w.y;
      if (oldScreen && (oldScreen.width !== screen.width || oldScreen.height !== screen.height) &&
          oldScreen.width > 0 && oldScreen.height > 0) {
        x = Math.round((x + w.w / 2) * screen.width / oldScreen.width - w.w / 2);
        y = Math.round((y + w.h / 2) * screen.height / oldScreen.height - w.h / 2);
      }
      x = Math.max(0, Math.min(x, screen.width - w.w));
      y = Math.max(0, Math.min(y, screen.height - w.h));
      return {x: x, y: y, w: w.w, h: w.h};
    });
  }

  exports.choose = choose;
  exports.keepInside = keepInside;
  exports.TEXT_PIXELS = TEXT_PIXELS;
  exports.MIN_TEXT_CSS = MIN_TEXT_CSS;
})(typeof module === 'object' ? module.exports : (window.FwLayout = {}));

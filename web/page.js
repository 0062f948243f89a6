// The game's page on the browser backend's desktop (framework/web/desktop.js): room for the
// main dialog, the page's buttons under it (F6 reaches them), the notice when the game has
// ended, and window.poterin, what the browser tests read and drive.
var Module = FwDesktop.open({
  room: {width: 640, height: 600},  // what the main dialog needs, as natively
  bar: document.getElementById('bar'),
  ended: function () { document.getElementById('ended').style.display = 'flex'; },
});
window.poterin = Module.desktop;

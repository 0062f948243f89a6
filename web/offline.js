// Registers the service worker (sw.js, made by web/site.cmake) once the page has loaded, so
// that it never slows the first frame; from then on a reload plays without the network.
(function () {
  'use strict';
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function (err) {
      console.warn('poterin: no offline copy (' + err.message + ')');
    });
  });
})();

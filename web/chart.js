// The live chart of the current game: how many of the ten creatures stand at each fitness,
// 0 at the bottom to 8 at the top, as a stacked area in the colours their sprites have, with
// the mean fitness as a line and the tick of the clear marked. A row comes a tick; the canvas
// is drawn a few times a second at most, a pixel column at a time, so the chart costs about
// the same at x16 as at x1. Its rows download as the CSV of `poterin-lab run --fitness`.
(function () {
  'use strict';
  var FITNESS = 9, CREATURES = 10;
  var panel = document.getElementById('chart');
  var canvas = document.createElement('canvas');
  var legend = document.createElement('div');
  var caption = document.createElement('div');
  var save = document.createElement('button');
  var ctx = canvas.getContext('2d');
  var rows = [];       // Int32Array(12): tick, count, cleared, creatures at fitness 0..8
  var clearAt = -1;    // index of the first row marked cleared
  var colours = null;  // [r, g, b] a fitness, from the sprites
  var dirty = false;
  var drawn = 0;       // frames drawn, for tests

  canvas.width = 320;
  canvas.height = 120;
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', '適応度のグラフ (fitness chart)');
  caption.className = 'chart-caption';
  legend.className = 'chart-legend';
  save.type = 'button';
  save.textContent = 'CSV をダウンロード';
  save.title = 'the chart as poterin-lab run --fitness writes it';
  panel.appendChild(caption);
  panel.appendChild(canvas);
  panel.appendChild(legend);
  panel.appendChild(save);

  function readColours() {
    if (colours || !Module.game.ready()) return colours;
    var out = Module._malloc(FITNESS * 4);
    Module._poterin_fitness_colours(out);
    colours = [];
    for (var f = 0; f < FITNESS; f++) {
      var c = Module.HEAP32[(out >> 2) + f];
      colours.push([(c >> 16) & 255, (c >> 8) & 255, c & 255]);
    }
    Module._free(out);
    legend.textContent = '';
    for (var g = FITNESS - 1; g >= 0; g--) {
      var item = document.createElement('span');
      var swatch = document.createElement('i');
      swatch.style.background = 'rgb(' + colours[g].join(',') + ')';
      item.appendChild(swatch);
      item.appendChild(document.createTextNode(String(g)));
      legend.appendChild(item);
    }
    var mean = document.createElement('span');
    mean.className = 'mean';
    mean.textContent = '— 平均 (mean)';
    legend.appendChild(mean);
    return colours;
  }

  function mean(row) {
    var sum = 0;
    for (var f = 0; f < FITNESS; f++) sum += f * row[3 + f];
    return sum / CREATURES;
  }

  function draw() {
    dirty = false;
    lastDrawn = performance.now();
    if (!readColours()) return;
    var w = canvas.width, h = canvas.height;
    var image = ctx.createImageData(w, h);
    var px = image.data;
    var n = rows.length;
    var span = Math.max(n - 1, 100);  // ticks across the width; a short game does not fill it
    var columns = n ? Math.min(w, Math.floor((n - 1) / span * (w - 1)) + 1) : 0;
    for (var x = 0; x < columns; x++) {
      var row = rows[Math.round(x / (w - 1) * span)];
      var y = h;
      for (var f = 0; f < FITNESS; f++) {
        var top = h - Math.round(h * sumBelow(row, f + 1) / CREATURES);
        var c = colours[f];
        for (var yy = top; yy < y; yy++) {
          var i = (yy * w + x) * 4;
          // The top pixel of a band a shade darker: bands of one colour (0..3) stay apart.
          var k = yy === top && row[3 + f] ? 0.7 : 1;
          px[i] = c[0] * k;
          px[i + 1] = c[1] * k;
          px[i + 2] = c[2] * k;
          px[i + 3] = 255;
        }
        y = top;
      }
    }
    ctx.putImageData(image, 0, 0);
    // The mean, on the same scale: 8 at the top.
    ctx.strokeStyle = '#000';
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    for (var m = 0; m < columns; m++) {
      var r = rows[Math.round(m / (w - 1) * span)];
      var my = h - mean(r) / 8 * h;
      if (m === 0) ctx.moveTo(m + 0.5, my);
      else ctx.lineTo(m + 0.5, my);
    }
    ctx.stroke();
    if (clearAt >= 0) {
      var cx = Math.round(clearAt / span * (w - 1)) + 0.5;
      ctx.strokeStyle = '#000';
      ctx.setLineDash([3, 2]);
      ctx.beginPath();
      ctx.moveTo(cx, 0);
      ctx.lineTo(cx, h);
      ctx.stroke();
      ctx.setLineDash([]);
      var label = 'クリア ' + rows[clearAt][1];
      ctx.font = '11px sans-serif';
      var tw = ctx.measureText(label).width;
      var lx = Math.min(cx + 3, w - tw - 2);
      ctx.fillStyle = 'rgba(255,255,255,0.85)';
      ctx.fillRect(lx - 1, 1, tw + 2, 13);
      ctx.fillStyle = '#000';
      ctx.fillText(label, lx, 11);
    }
    var last = rows[n - 1];
    caption.textContent = n ? 'tick ' + last[0] + ' · カウント ' + last[1] + ' · 平均 ' + mean(last).toFixed(1) +
                              (clearAt >= 0 ? ' · クリア (cleared) ' + rows[clearAt][1] : '')
                            : 'スタートでグラフが始まります (the chart starts with a game)';
    drawn++;
  }

  function sumBelow(row, upTo) {
    var s = 0;
    for (var f = 0; f < upTo; f++) s += row[3 + f];
    return s;
  }

  // At most four drawings a second: a column is a tick at first and many ticks soon after, so
  // a faster chart would show nothing more and cost the game's ticks at x16.
  var REDRAW_MS = 250;
  var lastDrawn = 0;
  function later() {
    if (dirty) return;
    dirty = true;
    setTimeout(function () { requestAnimationFrame(draw); }, Math.max(0, lastDrawn + REDRAW_MS - performance.now()));
  }

  Module.game.on('started', function () {
    rows = [];
    clearAt = -1;
    later();
  });
  Module.game.on('row', function (row) {
    rows.push(row);
    if (clearAt < 0 && row[2]) clearAt = rows.length - 1;
    later();
  });

  save.addEventListener('click', function () {
    if (!Module.game.ready()) return;
    Module.game.download('poterin-fitness.csv', Module.game.text('fitness_csv'), 'text/csv');
  });
  // The chart can be put away when it covers the game on a small screen.
  var toggle = document.getElementById('show-chart');
  function showChart(on) {
    toggle.setAttribute('aria-pressed', String(on));
    panel.hidden = !on;
  }
  toggle.addEventListener('click', function () { showChart(toggle.getAttribute('aria-pressed') !== 'true'); });
  // Shown at first only where it fits beside the game's window (640 pixels wide, centred).
  showChart(window.innerWidth >= 640 + 2 * (canvas.width + 24));
  draw();

  window.poterinChart = {
    rows: function () { return rows.length; },
    clearAt: function () { return clearAt; },
    frames: function () { return drawn; },
    csv: function () { return Module.game.text('fitness_csv'); },
  };
})();

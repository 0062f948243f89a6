// The page's speed control: x1 (the game's own ten ticks a second) to x16, and a hold that
// stops the clock between two ticks. Only the clock changes: a tick is the same tick at any
// speed, so a game played at x8 is the game played at x1 with the same clicks at the same ticks.
(function () {
  'use strict';
  var SPEEDS = [1, 2, 4, 8, 16];
  var box = document.getElementById('speed');
  var shown = document.createElement('span');
  var buttons = {};
  var speed = 1;
  var held = false;

  function apply() {
    if (!Module.game.ready()) return;
    Module._poterin_set_speed(held ? 0 : speed);
    Module.page.wake();  // the framework waits for the old clock's deadline; let it look again
  }

  function show() {
    for (var s in buttons) buttons[s].setAttribute('aria-pressed', String(!held && Number(s) === speed));
    hold.setAttribute('aria-pressed', String(held));
    hold.textContent = held ? '▶ 再開' : '❚❚ 停止';
    shown.textContent = held ? '停止中 (held)' : '×' + speed + ' ' + speed * 10 + ' tick/s';
    box.dataset.speed = held ? '0' : String(speed);
  }

  function choose(s) {
    speed = s;
    held = false;
    apply();
    show();
  }

  var label = document.createElement('span');
  label.textContent = '速さ';
  box.appendChild(label);
  SPEEDS.forEach(function (s) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = '×' + s;
    b.title = s * 10 + ' ticks a second';
    b.dataset.speed = String(s);
    b.addEventListener('click', function () { choose(s); });
    buttons[s] = b;
    box.appendChild(b);
  });
  var hold = document.createElement('button');
  hold.type = 'button';
  hold.id = 'hold';
  hold.addEventListener('click', function () {
    held = !held;
    apply();
    show();
  });
  box.appendChild(hold);
  shown.id = 'speed-shown';
  box.appendChild(shown);
  show();

  // A speed chosen before the game was ready takes hold with its first Start.
  Module.game.on('started', apply);
  // The game holds its clock itself at a tick asked for (a test's stop): the control says so.
  Module.game.on('held', function () {
    held = true;
    show();
  });

  window.poterinSpeed = {
    set: choose,
    hold: function (on) {
      held = on;
      apply();
      show();
    },
    get: function () { return held ? 0 : speed; },
  };
})();

// The board "seiseki.sco" in browser storage, which every tab of this origin shares, and the
// page's buttons that download it and load one. The game reads and writes /board/seiseki.sco
// in the page's own file system; the file layer (stored_files.cpp) tells Module.files of each
// step, and this keeps that file and storage one: a file opened is first read again from
// storage, a save stores its new board before it takes its place, and a save holds a Web Lock
// that every tab's saves share, so that two tabs entering scores at once keep both entries.
(function () {
  'use strict';

  var FOLDER = '/board';
  var BOARD = FOLDER + '/seiseki.sco';
  var BOARD_SIZE = 640;
  var STORAGE_KEY = 'poterin/seiseki.sco';
  var LOCK_PREFIX = 'poterin:';
  var LOCK = BOARD + '.lock';  // the lock file beside the board that every save locks
  var LOAD_WAIT_MS = 10000;    // as long as a save of the game waits for another

  var statusLine = document.getElementById('status');
  var held = {};               // lock path -> the function that lets it go
  var storageWorks = true;     // false when this browser keeps nothing (the board lives in memory)

  function fs() { return Module.FS; }
  function say(text) { statusLine.textContent = text; }

  function toBase64(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
    return btoa(s);
  }

  function fromBase64(text) {
    var s = atob(text);
    var bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  // What storage holds: base64 text, null for no board, undefined when storage cannot be read.
  function stored() {
    try {
      return window.localStorage.getItem(STORAGE_KEY);
    } catch (err) {
      return undefined;
    }
  }

  function fileText(path) {
    try {
      return toBase64(fs().readFile(path));
    } catch (err) {
      return null;
    }
  }

  // Makes the board file what storage holds. A new file takes the name, so that a descriptor
  // still open on the old one reads the old bytes to its end.
  function refresh() {
    var text = stored();
    if (text === undefined || text === fileText(BOARD)) return;
    if (text === null) {
      fs().unlink(BOARD);
      return;
    }
    fs().writeFile(BOARD + '.stored', fromBase64(text));
    fs().rename(BOARD + '.stored', BOARD);
  }

  function store(bytes) {
    window.localStorage.setItem(STORAGE_KEY, toBase64(bytes));
  }

  // Resolves to true once this tab holds the lock named path (for every tab of the origin),
  // false when waitMs passed first. A browser without Web Locks has only this tab to fear.
  function lock(path, waitMs) {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise(function (resolve) {
      var controller = new AbortController();
      var timer = setTimeout(function () { controller.abort(); }, waitMs);
      navigator.locks.request(LOCK_PREFIX + path, {signal: controller.signal}, function () {
        clearTimeout(timer);
        return new Promise(function (release) {
          held[path] = release;
          resolve(true);
        });
      }).catch(function () { resolve(false); });
    });
  }

  function unlock(path) {
    var release = held[path];
    delete held[path];
    if (release) release();
  }

  // ---- what the file layer calls ----------------------------------------------------------------
  Module.files = {
    opening: function (path) {
      if (path === BOARD) refresh();
    },
    // A save's new board is stored before it takes the board's name: when storage refuses
    // it, the save fails as on a full disk and the board stays as it was.
    replacing: function (from, to) {
      if (to !== BOARD || !storageWorks) return 0;
      try {
        store(fs().readFile(from));
        return 0;
      } catch (err) {
        say('記録を保存できませんでした (browser storage is full or refused it).');
        return 1;
      }
    },
    removed: function (path) {
      if (path !== BOARD || !storageWorks) return;
      try {
        window.localStorage.removeItem(STORAGE_KEY);
      } catch (err) { /* nothing stored then */ }
    },
    lock: function (path, waitMs) { return lock(path, waitMs).then(function (got) { return got ? 1 : 0; }); },
    unlock: unlock,
  };

  Module.preRun.push(function () {
    fs().mkdir(FOLDER);
    fs().chdir(FOLDER);
    if (stored() === undefined) {
      storageWorks = false;
      say('このブラウザでは記録を残せません (storage unavailable): the board lasts until the page closes.');
    }
    refresh();
  });

  // ---- the page's buttons ---------------------------------------------------------------------
  // The board as storage holds it now (another tab may have saved since), else this page's.
  function currentBoard() {
    var text = stored();
    if (text) return fromBase64(text);
    try {
      return fs().readFile(BOARD);
    } catch (err) {
      return null;
    }
  }

  document.getElementById('download').addEventListener('click', function () {
    var data = currentBoard();
    if (!data) {
      say('まだ記録がありません (no board yet).');
      return;
    }
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([data], {type: 'application/octet-stream'}));
    a.download = 'seiseki.sco';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  });

  // How many places of a board are taken: a record whose first byte is a space is blank.
  function entries(bytes) {
    var n = 0;
    for (var i = 0; bytes && i + 32 <= bytes.length; i += 32) if (bytes[i] !== 0x20) n++;
    return n;
  }

  // Asks before a loaded board replaces this one; resolves to true for 置き換える.
  var confirmBox = document.createElement('dialog');
  confirmBox.id = 'confirm-load';
  confirmBox.style.cssText = 'font: 14px sans-serif; max-width: min(32em, 86vw); border: 2px solid #000080;';
  confirmBox.innerHTML = '<form method="dialog"><p></p><menu>' +
      '<button value="replace" id="confirm-replace">置き換える (replace)</button> ' +
      '<button value="cancel" id="confirm-cancel" autofocus>やめる (cancel)</button></menu></form>';
  document.body.appendChild(confirmBox);
  function confirmReplace(name, incoming, current) {
    confirmBox.querySelector('p').textContent =
        'このブラウザの記録 (' + entries(current) + ' 件) を ' + name + ' の記録 (' + entries(incoming) +
        ' 件) で置き換えますか？ 今の記録は消えます。 Replace the board kept in this browser (' +
        entries(current) + ' entries) with ' + name + ' (' + entries(incoming) + ' entries)? ' +
        'The board kept now is lost (download it first to keep it).';
    confirmBox.returnValue = '';
    return new Promise(function (resolve) {
      confirmBox.addEventListener('close', function () { resolve(confirmBox.returnValue === 'replace'); },
                                  {once: true});
      confirmBox.showModal();
    });
  }

  var fileInput = document.getElementById('file');
  document.getElementById('load').addEventListener('click', function () { fileInput.click(); });
  fileInput.addEventListener('change', function () {
    var file = fileInput.files[0];
    fileInput.value = '';
    if (!file) return;
    file.arrayBuffer().then(function (buffer) {
      if (buffer.byteLength !== BOARD_SIZE) {
        say(file.name + ' は記録ではありません (a board is ' + BOARD_SIZE + ' bytes).');
        return null;
      }
      var bytes = new Uint8Array(buffer);
      return confirmReplace(file.name, bytes, currentBoard()).then(function (yes) {
        if (!yes) {
          say(file.name + ' は読み込みませんでした (not loaded).');
          return null;
        }
        // Under the lock of the game's saves, so that no save in any tab falls between.
        return lock(LOCK, LOAD_WAIT_MS).then(function (got) {
          if (!got) {
            say('記録が使用中です。もう一度お試しください (the board is busy; try again).');
            return;
          }
          try {
            if (storageWorks) store(bytes);
            fs().writeFile(BOARD + '.load', bytes);
            fs().rename(BOARD + '.load', BOARD);
            say(file.name + ' を読み込みました (loaded).');
          } catch (err) {
            say('記録を保存できませんでした (browser storage is full or refused it).');
          } finally {
            unlock(LOCK);
          }
        });
      });
    });
  });
})();

// Recordings in the page. Every game is recorded as the native recorder records it (the lab
// script with its notes, web/page_main.cpp), and each entry the board takes keeps its game's
// replay, as "seiseki-replays/COUNT-NAME.txt" does beside the native board, here in browser
// storage beside the board. A kept replay, a file chosen or dropped, or a link can be verified
// (the words of `poterin-lab verify`), watched over the game and downloaded; a game can be
// shared as a link that carries its recording compressed in the fragment, which no server
// sees. A recording is data: it can only play a player's input in the viewer's own windows.
(function () {
  'use strict';
  var FOLDER = '/board/seiseki-replays';
  var PREFIX = 'poterin/seiseki-replays/';
  var MAX_FILE = 16 << 20;        // far beyond any real recording
  var MAX_LINK = 32768;           // characters of a link's fragment that messages and browsers keep
  var LINK_TAG = 'replay=';

  var panel = document.getElementById('recordings');
  var list = document.createElement('ul');
  var result = document.createElement('p');
  var fileInput = document.createElement('input');
  result.setAttribute('role', 'status');
  result.className = 'verify-line';
  fileInput.type = 'file';
  fileInput.accept = '.txt,text/plain';
  fileInput.hidden = true;

  function button(text, title, onClick) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    if (title) b.title = title;
    b.addEventListener('click', onClick);
    return b;
  }

  function say(text) { result.textContent = text; }

  // ---- the kept replays, in storage beside the board ------------------------------------------
  function keptNames() {
    var names = [];
    try {
      for (var i = 0; i < localStorage.length; i++) {
        var k = localStorage.key(i);
        if (k && k.indexOf(PREFIX) === 0) names.push(k.slice(PREFIX.length));
      }
    } catch (err) { /* storage unavailable: none kept */ }
    return names.sort();
  }

  function kept(name) {
    try {
      return localStorage.getItem(PREFIX + name);
    } catch (err) {
      return null;
    }
  }

  // Into the page's folder as the first game starts (the board's folder is made by then), so
  // that a second replay of the same count and name is named -2 there as natively.
  var restored = false;
  Module.game.on('started', function () {
    if (restored) return;
    restored = true;
    var fs = Module.FS;
    try { fs.mkdir(FOLDER); } catch (err) { /* there already */ }
    keptNames().forEach(function (name) {
      var text = kept(name);
      if (!/^[^/]+\.txt$/.test(name) || text === null) return;
      try {
        fs.writeFile(FOLDER + '/' + name, text);
      } catch (err) {
        console.warn('poterin: the kept replay ' + name + ' stays in storage only: ' + err);
      }
    });
  });

  Module.game.on('entryKept', function (path) {
    var name = path.split('/').pop();
    var text = Module.FS.readFile(path, {encoding: 'utf8'});
    try {
      localStorage.setItem(PREFIX + name, text);
    } catch (err) {
      say('リプレイを保存できませんでした (browser storage is full): ' + name);
    }
    showList();
  });

  function showList() {
    list.textContent = '';
    keptNames().forEach(function (name) {
      var li = document.createElement('li');
      li.appendChild(document.createTextNode(name.replace(/\.txt$/, '') + ' '));
      li.appendChild(button('見る', 'watch it over the game', function () { check(kept(name), name, true); }));
      li.appendChild(button('保存', 'download ' + name, function () { Module.game.download(name, kept(name), 'text/plain'); }));
      li.appendChild(button('リンク', 'copy a link that carries it', function () { share(kept(name), name); }));
      list.appendChild(li);
    });
    if (!list.firstChild) {
      var none = document.createElement('li');
      none.textContent = '記録に入ると、そのゲームのリプレイがここに残ります (entries keep their replays here)';
      list.appendChild(none);
    }
  }

  // ---- verify, then watch -------------------------------------------------------------------
  function speed() { return (window.poterinSpeed && window.poterinSpeed.get()) || 1; }

  var last = null;  // {text, name} of the last recording verified
  function check(text, name, watch) {
    say('確かめています… (verifying)');
    return window.poterinWatch.verify(text, name).then(function (v) {
      say(v.line);
      result.dataset.status = String(v.status);
      last = {text: text, name: name};
      if (watch && v.status !== 2) return play(text, name);
      return v;
    }, function (err) {
      say('確かめられませんでした (the verifier did not load): ' + err.message);
    });
  }

  function play(text, name) {
    return window.poterinWatch.play(text, name, speed()).then(function (r) {
      if (r.status !== 0 && r.said.length) say(r.said.join(' '));
      return r;
    }, function (err) { say(err.message); });
  }

  function open(file) {
    if (file.size > MAX_FILE) {
      say(file.name + ': 大きすぎます (larger than 16 MB: no recording)');
      return Promise.resolve();
    }
    return file.text().then(function (text) { return check(text, file.name, true); });
  }

  fileInput.addEventListener('change', function () {
    var file = fileInput.files[0];
    fileInput.value = '';
    if (file) open(file);
  });
  document.addEventListener('dragover', function (e) {
    if (e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0) e.preventDefault();
  });
  document.addEventListener('drop', function (e) {
    if (!e.dataTransfer || !e.dataTransfer.files.length) return;
    e.preventDefault();
    open(e.dataTransfer.files[0]);
  });

  // ---- links ----------------------------------------------------------------------------------
  function toBase64Url(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('bad');
    var s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    var bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  function squeeze(bytes, stream) {
    return new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer().then(function (b) {
      return new Uint8Array(b);
    });
  }

  function here() { return location.origin + location.pathname; }

  // The link: the page's address, then #replay= and the recording, deflated (its checksum
  // catches a changed byte) and in URL-safe base64.
  function linkFor(text) {
    return squeeze(new TextEncoder().encode(text), new CompressionStream('deflate')).then(function (packed) {
      var link = here() + '#' + LINK_TAG + toBase64Url(packed);
      if (link.length - here().length > MAX_LINK) {
        throw new Error('このゲームはリンクには長すぎます (too long for a link: ' + link.length +
                        ' characters; download the file instead)');
      }
      return link;
    });
  }

  var linkOut = document.createElement('input');
  linkOut.type = 'text';
  linkOut.readOnly = true;
  linkOut.className = 'link';
  linkOut.setAttribute('aria-label', 'リンク (link)');

  function share(text, name) {
    return linkFor(text).then(function (link) {
      linkOut.value = link;
      linkOut.select();
      if (navigator.clipboard) navigator.clipboard.writeText(link).catch(function () {});
      say(name + ': リンクを作りました (link made; copied where the browser lets it)');
      return link;
    }, function (err) {
      say(name + ': ' + err.message);
      return null;
    });
  }

  // The recording a link carries, or the reason it carries none.
  function readLink(link) {
    var url;
    try {
      url = new URL(link, location.href);
    } catch (err) {
      return Promise.reject(new Error('リンクではありません (not a link)'));
    }
    if (url.origin + url.pathname !== here()) {
      return Promise.reject(new Error('別のページへのリンクです (a link to another page: ' + url.origin + url.pathname +
                                      '); open it there'));
    }
    var hash = url.hash.replace(/^#/, '');
    if (hash.indexOf(LINK_TAG) !== 0) return Promise.reject(new Error('リプレイのリンクではありません (no recording in it)'));
    if (hash.length - LINK_TAG.length > MAX_LINK) return Promise.reject(new Error('リンクが長すぎます (too long for a link)'));
    var bytes;
    try {
      bytes = fromBase64Url(hash.slice(LINK_TAG.length));
    } catch (err) {
      return Promise.reject(new Error('リンクが壊れています (the link was altered: not base64)'));
    }
    return squeeze(bytes, new DecompressionStream('deflate')).then(function (plain) {
      if (plain.length > MAX_FILE) throw new Error('大きすぎます (larger than 16 MB: no recording)');
      return new TextDecoder('utf-8', {fatal: true}).decode(plain);
    }, function () {
      throw new Error('リンクが切れているか、書き換えられています (the link is cut short or altered)');
    });
  }

  function openLink(link) {
    return readLink(link).then(function (text) { return check(text, 'link', true); },
                               function (err) { say(err.message); return {refused: err.message}; });
  }

  var linkIn = document.createElement('input');
  linkIn.type = 'url';
  linkIn.placeholder = 'リンクを貼る (paste a link)';
  linkIn.setAttribute('aria-label', 'リンクを開く (open a link)');
  linkIn.addEventListener('change', function () {
    if (linkIn.value) openLink(linkIn.value);
  });

  // ---- the panel ------------------------------------------------------------------------------
  var title = document.createElement('div');
  title.textContent = 'リプレイ (recordings)';
  title.className = 'panel-title';
  var row = document.createElement('div');
  row.appendChild(button('このゲームを保存', 'download the current game\'s recording', function () {
    Module.game.download('poterin-game.txt', Module.game.text('game_script'), 'text/plain');
  }));
  row.appendChild(button('このゲームのリンク', 'a link that carries the current game', function () {
    share(Module.game.text('game_script'), 'このゲーム');
  }));
  row.appendChild(button('ファイルを開く…', 'verify and watch a recording file (or drop one on the page)', function () {
    fileInput.click();
  }));
  panel.appendChild(title);
  panel.appendChild(row);
  panel.appendChild(list);
  panel.appendChild(linkIn);
  panel.appendChild(linkOut);
  panel.appendChild(result);
  panel.appendChild(fileInput);
  showList();

  var toggle = document.getElementById('show-recordings');
  function showPanel(on) {
    toggle.setAttribute('aria-pressed', String(on));
    panel.hidden = !on;
  }
  toggle.addEventListener('click', function () { showPanel(toggle.getAttribute('aria-pressed') !== 'true'); });
  showPanel(false);

  // A page opened from a link plays it once the game is ready.
  if (location.hash.indexOf('#' + LINK_TAG) === 0) {
    showPanel(true);
    var opened = location.href;
    history.replaceState(null, '', here());  // a reload plays the game, not the link again
    var started = setInterval(function () {
      if (!Module.game.ready()) return;
      clearInterval(started);
      openLink(opened);
    }, 50);
  }

  window.poterinRecordings = {
    kept: keptNames,
    link: linkFor,
    open: openLink,
    check: check,
    line: function () { return result.textContent; },
    last: function () { return last; },
  };
})();

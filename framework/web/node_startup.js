// How the lab starts under node. A lab command is often a short run (a trace or a screenshot of
// one game, a verify), where V8's compilers, which run on the same core as the program, cost
// more than the program itself.
if (typeof process !== 'undefined' && process.versions && process.versions.node) {
  // Set before the wasm is compiled:
  // - each function is checked when it is first compiled, not the whole program up front
  //   (most of the program never runs in one command);
  // - a function is compiled again by the optimizing compiler after about 50 times the
  //   default amount of its code has run in the first tier. In a short run the big functions
  //   that run a little at every message would otherwise all be optimized, at a cost of
  //   more than the whole run; in a long run the hot ones still are, within the first
  //   fraction of a second.
  require('v8').setFlagsFromString('--wasm-lazy-validation --wasm-tiering-budget=100000000');
}

// Random bytes for the C library (std::random_device, which names the temporary files the lab
// writes its outputs into). The glue would take them from node's web crypto, whose loading on
// first touch costs a tenth of the lab's start; the system's own source needs nothing loaded.
var crypto = {
  getRandomValues: function (bytes) {
    var fs = require('fs');
    try {
      var fd = fs.openSync('/dev/urandom', 'r');
      try {
        fs.readSync(fd, bytes, 0, bytes.length, null);
      } finally {
        fs.closeSync(fd);
      }
    } catch (e) {
      require('crypto').randomFillSync(bytes);
    }
    return bytes;
  }
};

// A program under node reads the process's environment (TERM, PATH, TMPDIR and its own),
// as it does natively; Emscripten's C library otherwise knows only defaults of its own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof process !== 'undefined' && process.env) Object.assign(ENV, process.env);
});

// FW_OWN_CALL keeps a function a call of its own in the builds for node and the browser, where
// the lab for node is optimized across files at link time. V8 runs a wasm function first in
// quick first-tier code and swaps in its optimized code only for the function's next call, so
// a loop that is entered once and runs a whole game must call each tick's work rather than
// hold it inlined; and one function with a dozen others inlined into it takes V8 several
// times as long to compile as they take apart. Natively the compiler decides as before.
#pragma once

#ifdef __EMSCRIPTEN__
#define FW_OWN_CALL [[gnu::noinline]]
#else
#define FW_OWN_CALL
#endif

#!/usr/bin/env bash
# The game's folders include no platform, backend or SDL header: each such #include, compiled
# with the game library's own include path, must stop with the guard's message naming it,
# while the framework's classes and the game's own headers still compile there.
# Usage: game_includes_test.sh SOURCE_DIR COMPILER INCLUDE_DIR...
set -uo pipefail
root=$1
compiler=$2
shift 2
includes=()
for dir in "$@"; do includes+=("-I$dir"); done

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# compile LINE: compiles a translation unit of that one line; prints what the compiler said.
compile() {
  printf '%s\n' "$1" | "$compiler" -std=c++17 -fsyntax-only -x c++ "${includes[@]}" - 2>&1
}

# Whatever a game file may be tempted to reach for, named as a game file would name it.
refused=('"framework/sdl/sdl_backend.h"' '"framework/headless/headless.h"' '"framework/platform/platform.h"'
         '"framework/web/web_backend.h"' '"framework/backend/backend.h"' '"framework/backend/clock_backend.h"'
         '<SDL2/SDL.h>' '<SDL.h>' '<SDL2/SDL_video.h>' '<SDL_events.h>' '<X11/Xlib.h>' '<windows.h>'
         '<emscripten.h>')
# And every header of the framework's backends and platform layer as it is today.
while IFS= read -r header; do
  refused+=("\"${header#"$root"/}\"")
done < <(find "$root/framework/backend" "$root/framework/sdl" "$root/framework/headless" "$root/framework/web" \
              "$root/framework/platform" -name '*.h' | sort)

for include in "${refused[@]}"; do
  name=${include:1:-1}
  said=$(compile "#include $include")
  status=$?
  if ((status == 0)); then
    fail "#include $include compiles in the game"
  elif ! grep -qF "include no platform, backend or SDL header: $name" <<<"$said"; then
    fail "#include $include fails in the game, but not by the guard: $(head -3 <<<"$said")"
  fi
done

# What the game is written against, and the game's own headers: these must compile, or the
# refusals above would prove nothing.
allowed=('"framework/wnd.h"' '"framework/controls.h"' '"framework/application.h"' '"framework/file.h"'
         '"framework/ctime.h"' '"framework/cp932.h"' '"framework/resources.h"' '"framework/gdi.h"'
         '"app/game_dlg.h"' '"scores/score_dlg.h"' '"res/game_resources.h"' '<cstdio>' '<mutex>' '<thread>')
for include in "${allowed[@]}"; do
  said=$(compile "#include $include") || fail "#include $include does not compile in the game: $(head -3 <<<"$said")"
done

if ((failures)); then
  echo "$failures include(s) not as they should be" >&2
  exit 1
fi
echo "the game refuses ${#refused[@]} platform, backend and SDL includes and takes ${#allowed[@]} of its own"

#!/usr/bin/env bash
# The real window shows every pixel the game drew, however often and however little a present
# sends: a recording watched at --speed 100 (a tick every real millisecond, a present every
# display frame with only the patches that changed) comes to rest on its last tick, and the
# screen then holds exactly the lab's screenshot of that tick, at 1x and at 2x.
# Usage: tests/smoke/presents_smoke.sh PATH/TO/poterin PATH/TO/poterin-lab
set -euo pipefail
me=presents_smoke
# shellcheck source=tests/smoke/recorded_game.sh
source "$(dirname "${BASH_SOURCE[0]}")/recorded_game.sh"
require_tools Xvfb xdotool import convert compare

# Six hundred ticks with food of both kinds dropped on the field: creatures move every tick,
# the count changes every tick, the panels now and then.
cat >"$tmp/game.txt" <<'EOF'
clock 00:41:22
start
tick 300
left 100 100
tick 150
right 200 150
tick 150
# end
EOF
"$lab" run "$tmp/game.txt" --shot "600:$tmp/lab.png" >/dev/null || fail "the lab did not take its screenshot"

# The window's pixels as they are on the screen now.
window_shot() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$tmp/screen.png" 2>/dev/null
}
matches_lab() {
  window_shot || return 1
  [[ $(compare -metric AE "$tmp/screen.png" "$tmp/expected.png" null: 2>&1) == 0 ]]
}

for scale in 1 2; do
  if ((scale == 1)); then start_server 1024 768; else start_server 1920 2160; fi
  convert "$tmp/lab.png" -filter point -resize "$((scale * 100))%" "$tmp/expected.png"
  mkdir -p "$tmp/work"
  run_in "$tmp/work" --play "$tmp/game.txt" --speed 100
  wait_for 15 find_main || fail "no window appeared (scale $scale)"
  ((WIDTH == 628 * scale && HEIGHT == 541 * scale)) || fail "the window is ${WIDTH}x${HEIGHT} at scale $scale"
  # The last tick is held once the recording has run out, some 0.6 s of ticks after the start.
  if ! wait_for 30 matches_lab; then
    cp "$tmp/screen.png" "$PWD/presents_smoke_screen_${scale}x.png"
    cp "$tmp/expected.png" "$PWD/presents_smoke_expected_${scale}x.png"
    fail "the screen never came to the lab's last tick at scale $scale (presents_smoke_*_${scale}x.png)"
  fi
  xdotool mousemove $((X + 100 * scale)) $((Y + 100 * scale))
  xdotool key Escape
  expect_exit "Esc at the end of the recording"
done
echo "$me: the screen holds the lab's pixels at 1x and 2x"

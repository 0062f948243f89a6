#!/usr/bin/env bash
# Makes the pictures of the instructions page (manual/*.png) with the lab, from the whole
# game in tests/lab/scripts/full_game.txt: one mid-game, the genome panels, the clear.
# Usage: tools/make_manual_shots.sh [BUILD_DIR]   (needs poterin-lab built and ImageMagick)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
lab=$build/poterin-lab
out=$root/manual
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

{ cat "$root/tests/lab/scripts/full_game.txt"; echo "shot $work/cleared.png"; } > "$work/game.txt"
(cd "$work" && "$lab" run game.txt --shot "400:$work/running.png" >/dev/null)
cp "$work/running.png" "$out/running.png"
cp "$work/cleared.png" "$out/cleared.png"
# The lamps and panels: the right-hand column of the dialog, below the heading.
convert "$work/running.png" -crop 244x230+382+40 +repage "$out/panels.png"
echo "wrote $out/running.png $out/panels.png $out/cleared.png"

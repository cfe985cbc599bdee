#!/bin/sh
# Plays the game in a window on this X display with real mouse events, as a
# player would, while the game records the play.
#   play_recorded_window.sh GAME FOLDER
# Writes FOLDER/recording.txt (the game's --record) and FOLDER/window.jsonl.
set -u
game=$1
folder=$2
"$game" --seconds 12 --data-dir "$folder/data" --record "$folder/recording.txt" --trace "$folder/window.jsonl" \
    2>"$folder/window.err" &
pid=$!
window=$(timeout 60 xdotool search --sync --name "Crust Courier" | head -n 1)
if [ -z "$window" ]; then
    kill "$pid" 2>/dev/null
    echo "no game window appeared" >&2
    exit 1
fi
# Taps until the ride is surely under way, then two sweeping drags.
for tap in 1 2 3; do
    xdotool mousemove --window "$window" 270 480 click 1
    sleep 0.7
done
xdotool mousemove --window "$window" 270 700 mousedown 1
for x in 290 320 350 380 350 320 290 260 230 200 170 200 230 260 270; do
    xdotool mousemove --window "$window" "$x" 700
    sleep 0.08
done
xdotool mouseup 1
sleep 0.5
xdotool mousemove --window "$window" 270 700 mousedown 1
for x in 250 220 190 160 190 220 250 280 310 290 270; do
    xdotool mousemove --window "$window" "$x" 700
    sleep 0.1
done
xdotool mouseup 1
wait "$pid"

#!/usr/bin/env bash
# Starts the game in a real window on a virtual display, clicks the preparation screen's start
# button where a player sees it, and waits for the battle to begin. Run through xvfb-run:
#   xvfb-run -a -s "-screen 0 1280x720x24" window_smoke.sh GAME USER_DIR
set -u
game="$1"
dir="$2"
log="$dir/game.log"
env -u SDL_VIDEODRIVER "$game" --user-dir "$dir" --frames 3000 >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
# The start button of the 1920x1080 screen, shown in the 1280x720 window: (1630, 975) x 2/3.
x=1087
y=650
for _ in $(seq 1 60); do
  if grep -q "Battle started" "$log"; then
    echo "battle started"
    exit 0
  fi
  wid=$(xdotool search --name '^Waveguard$' 2>/dev/null | head -1)
  if [ -n "$wid" ] && grep -q "PollManager" "$log"; then
    xdotool mousemove --window "$wid" "$x" "$y" click 1 2>/dev/null
  fi
  sleep 0.5
done
echo "no battle started; the game said:"
tail -20 "$log"
exit 1

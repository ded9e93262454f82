#!/usr/bin/env bash
# Runs a test program on virtual X screens with a window manager (Xvfb + openbox), once for a
# 1920 x 1080 and once for a 1366 x 768 screen. Exit code 77 (skipped) when either is missing.
set -u
test_bin="$1"
shift
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "Xvfb or openbox is missing: skipped"; exit 77; }
status=0
for size in 1920x1080 1366x768; do
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number_file" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.05; done
  display=":$(head -n1 "$number_file")"
  rm -f "$number_file"
  # The test starts once the manager manages the screen (openbox runs --startup when it does):
  # a window mapped before that waits for the manager's redirect and cannot take the focus.
  ready_file=$(mktemp -u)
  DISPLAY="$display" openbox --sm-disable --startup "touch $ready_file" >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 200); do [ -e "$ready_file" ] && break; sleep 0.05; done
  rm -f "$ready_file"
  echo "== screen $size on $display"
  DISPLAY="$display" QT_QPA_PLATFORM=xcb "$test_bin" "$@" || status=1
  kill "$wm" "$xvfb" 2>/dev/null
  wait "$wm" "$xvfb" 2>/dev/null
done
exit $status

#!/bin/sh
# One terminal scenario: the terminal program vexlo1 runs in a tmux server
# of its own (a socket of its own, detached, killed at the end) with a
# chosen TERM and size; keys are typed with send-keys, so that tmux sends
# the terminal's own sequences, and capture-pane screens (text, and with
# -e the colours) are compared with the files in screens/.
#   scenario.sh NAME APP_DIR ACTUAL_DIR
# APP_DIR holds vexlo1 and HELP.DAT; a screen that differs is written to
# ACTUAL_DIR/NAME-SCREEN.txt for review.
set -eu
name=$1
app=$2
actual=$3
here=$(cd "$(dirname "$0")" && pwd)
screens=$here/screens
work=$(mktemp -d)
socket=vexlo-$name-$$
export LC_ALL=C.UTF-8

tm() { tmux -u -L "$socket" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
  echo "FAIL $name: $*" >&2
  echo "--- the screen:" >&2
  tm capture-pane -p -t v >&2 || true
  exit 1
}

cp "$app/vexlo1" "$app/HELP.DAT" "$work/"
printf 'set -g status off\n' >"$work/tmux.conf"

# start TERM COLUMNS ROWS [ENV=VALUE ...] -- [ARGUMENTS]: runs vexlo1 in the
# work directory after a line "before"; when it ends, the shell writes its
# exit code and the terminal's settings and waits for the end of the
# scenario (a dead pane would lose its screen).
start() {
  term=$1 columns=$2 rows=$3
  shift 3
  envs="LANG=C.UTF-8 LC_ALL=C.UTF-8"
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    envs="$envs $1"
    shift
  done
  [ $# -gt 0 ] && shift
  printf '#!/bin/sh\necho $$ >pid\nexec env -u COLORTERM TERM=%s %s ./vexlo1 %s\n' "$term" "$envs" "$*" >"$work/run"
  tm -f "$work/tmux.conf" new-session -d -s v -x "$columns" -y "$rows" \
    "cd '$work' && echo before && sh ./run; echo \"exit \$?\"; stty -a >stty.txt; sleep 600"
}

keys() { tm send-keys -t v "$@"; }
screen() { tm capture-pane -p -t v; }
colours() { tm capture-pane -p -e -t v; }

# wait_for TEXT: until the screen shows Text (10 seconds at most).
wait_for() {
  i=0
  while ! screen | grep -qF -- "$1"; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "no \"$1\" on the screen"
    sleep 0.1
  done
}

# wait_gone TEXT: until the screen no longer shows Text.
wait_gone() {
  i=0
  while screen | grep -qF -- "$1"; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "\"$1\" stays on the screen"
    sleep 0.1
  done
}

# expect_screen FILE [-e]: until the screen (with -e its colours too) is
# screens/FILE.
expect_screen() {
  file=$screens/$1.txt
  i=0
  while :; do
    if [ "${2:-}" = -e ]; then colours >"$work/screen.txt"; else screen >"$work/screen.txt"; fi
    cmp -s "$work/screen.txt" "$file" && return 0
    i=$((i + 1))
    if [ $i -gt 100 ]; then
      mkdir -p "$actual"
      cp "$work/screen.txt" "$actual/$name-$1.txt"
      diff "$file" "$work/screen.txt" >&2 || true
      fail "the screen is not $1 (see $actual/$name-$1.txt)"
    fi
    sleep 0.1
  done
}

# row N: the text of screen row N.
row() { screen | sed -n "$1p"; }

# expect_row N TEXT: until row N is Text.
expect_row() {
  i=0
  while [ "$(row "$1")" != "$2" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "row $1 is \"$(row "$1")\", not \"$2\""
    sleep 0.1
  done
}

# The program's process.
program_pid() { cat "$work/pid"; }

# expect_given_back CODE: the program has ended with Code and left the
# terminal as it found it: the normal screen with the line before it (on a
# terminal without an alternate screen, such as the Linux console, the
# program's screen is cleared), cursor shown, cursor keys in normal mode,
# and the line discipline cooked.
expect_given_back() {
  wait_for "exit $1"
  if tput -T "$term" smcup >/dev/null 2>&1; then
    [ "$(row 1)" = before ] || fail "the line before the program is gone"
  fi
  flags=$(tm display -p -t v '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}')
  [ "$flags" = "0 1 0" ] || fail "alternate screen, cursor, cursor keys: $flags"
  i=0
  while [ ! -s "$work/stty.txt" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "no terminal settings"
    sleep 0.1
  done
  grep -q -- ' icanon ' "$work/stty.txt" || fail "the terminal is still raw"
  grep -q -- ' echo ' "$work/stty.txt" || fail "the terminal does not echo"
}

# The key bar's line field: "L:   23".
expect_line() { wait_for "L:$(printf '%5d' "$1")"; }

# The keys of the main loop, as the terminal TERM sends them.
keys_of_the_main_loop() {
  start "$1" 80 25
  wait_for "Up/Down choose"
  keys Enter
  expect_line 23
  keys Down Down
  expect_line 25
  keys Up
  expect_line 24
  keys PageDown
  expect_line 46
  keys PageUp
  expect_line 24
  keys End
  expect_line 172
  keys C-PageUp
  expect_line 23
  keys C-PageDown
  expect_line 172
  keys C-PageUp
  expect_line 23
  keys M-F10
  expect_line 45
  keys M-F2
  expect_line 23
  keys M-F9
  expect_line 24
  keys M-F1
  expect_line 23
  keys S-F3
  expect_line 172
  keys C-F10
  expect_line 23
  keys M-F8
  expect_line 172
  keys Home
  expect_line 23
  # Ctrl+Home and Ctrl+End do nothing.
  keys C-Home C-End
  sleep 0.3
  expect_line 23
  # Eight columns right and back, one column right and back.
  keys C-Right
  wait_for "«                   Welcome to Vexlo"
  keys BTab
  wait_for "                            Welcome to Vexlo"
  keys S-F1
  wait_for "«                   Welcome to Vexlo"
  keys C-Left
  wait_for "                            Welcome to Vexlo"
  keys Tab
  wait_for "«                   Welcome to Vexlo"
  keys DC
  wait_for "                            Welcome to Vexlo"
  keys M-F6
  wait_for "«                          Welcome to Vexlo"
  keys M-F4
  wait_for "                            Welcome to Vexlo"
  # F10 and Ctrl+F7 open the section menu; C closes it.
  keys F10
  wait_for "Up/Down choose"
  keys c
  wait_gone "Up/Down choose"
  keys C-F7
  wait_for "Up/Down choose"
  keys c
  wait_gone "Up/Down choose"
  # F1 opens the help screen, Esc closes it.
  keys F1
  wait_gone "L:   23"
  keys Escape
  expect_line 23
  keys q
  expect_given_back 0
}

case $name in
  menu_and_page)
    start tmux-256color 80 25 COLORTERM=truecolor
    expect_screen menu
    expect_screen menu-direct -e
    keys Enter
    expect_screen page
    keys PageDown
    expect_screen page-down
    ;;
  colours_256)
    start xterm-256color 80 25
    expect_screen menu-256 -e
    ;;
  colours_8)
    start xterm 80 25
    expect_screen menu-8 -e
    ;;
  line_drawing_set)
    start xterm 80 25 LANG=C LC_ALL=C
    expect_screen menu-line-drawing
    ;;
  plain_glyphs)
    start sun 80 25 LANG=C LC_ALL=C
    expect_screen menu-plain
    ;;
  size_notice)
    start tmux-256color 80 24
    expect_screen notice-80x24
    keys Enter
    tm resize-window -t v -x 80 -y 25
    expect_screen menu
    keys Enter
    expect_screen page
    tm resize-window -t v -x 80 -y 24
    expect_screen notice-80x24
    tm resize-window -t v -x 80 -y 25
    expect_screen page
    tm resize-window -t v -x 70 -y 20
    expect_screen notice-70x20
    keys PageDown
    tm resize-window -t v -x 80 -y 25
    expect_screen page
    tm resize-window -t v -x 100 -y 30
    expect_screen page-100x30
    ;;
  keys_xterm) keys_of_the_main_loop xterm-256color ;;
  keys_tmux) keys_of_the_main_loop tmux-256color ;;
  keys_screen) keys_of_the_main_loop screen ;;
  keys_linux) keys_of_the_main_loop linux ;;
  alt_c)
    start tmux-256color 80 25 COLORTERM=truecolor
    wait_for "Up/Down choose"
    keys Enter
    expect_screen page-direct -e
    keys M-c
    expect_screen page-direct-scheme1 -e
    ;;
  colour_argument)
    start tmux-256color 80 25 -- 19
    expect_given_back 0
    expect_row 2 ""
    expect_row 3 "Valid colours 0..18"
    expect_row 4 "exit 0"
    ;;
  link_output)
    printf '#!/bin/sh\necho "Memory report: 640 KB free"\necho "for programs"\n' >"$work/mem.com"
    chmod +x "$work/mem.com"
    start tmux-256color 80 25
    wait_for "Up/Down choose"
    keys Down Down Down Enter End
    wait_for "Press X to run MEM"
    keys x
    expect_screen link-pause
    keys Space
    wait_for "Printing and programs"
    expect_screen link-back
    keys q
    expect_given_back 0
    expect_row 2 "Executing MEM"
    expect_row 3 "Memory report: 640 KB free"
    ;;
  quit_restores)
    start tmux-256color 80 25
    wait_for "Up/Down choose"
    keys Enter
    expect_line 23
    keys q
    expect_given_back 0
    expect_row 2 "exit 0"
    ;;
  sigterm_restores)
    start tmux-256color 80 25
    wait_for "Up/Down choose"
    kill -TERM "$(program_pid)"
    expect_given_back 143
    ;;
  *)
    echo "no scenario $name" >&2
    exit 2
    ;;
esac
echo "ok $name"

# shellcheck shell=bash
# Starts a private X server, the one way every script here does it (scripts/run,
# scripts/windows/wine-run, tests/support/with-xvfb). Source it, then:
#
#   start_private_xvfb SCREEN [LOG [detach]]
#
# starts Xvfb with one screen of SCREEN (WxHxD) on a display number it picks
# itself (-displayfd), without TCP and without resetting when its last client
# leaves, and returns once it listens, with xvfb_pid and xvfb_display (":N")
# set. Its output goes to LOG (default /dev/null); "detach" starts it in a
# session of its own, so a signal to this script's process group spares it.
# It inherits no descriptor of the caller's but its standard ones, so no lock
# or pipe is held open by it. Returns 1 when it does not listen within 10 s.

# What start_private_xvfb sets, read by the script that sourced this.
# shellcheck disable=SC2034
xvfb_pid="" xvfb_display=""

start_private_xvfb() {
  local screen=$1 log=${2:-/dev/null} detach=${3:-}
  local number_file number launcher=()
  number_file=$(mktemp)
  if [[ $detach == detach ]]; then launcher=(setsid); fi
  (
    for fd in /proc/self/fd/*; do
      fd=${fd##*/}
      if [[ $fd =~ ^[0-9]+$ ]] && ((fd > 2)); then eval "exec ${fd}>&-"; fi
    done 2>/dev/null
    exec "${launcher[@]}" Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
      3>"$number_file" </dev/null >"$log" 2>&1
  ) &
  xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q '^[0-9]' "$number_file" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  number=$(head -n 1 "$number_file")
  rm -f "$number_file"
  if [[ ! $number =~ ^[0-9]+$ ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    return 1
  fi
  xvfb_display=":$number"
}

#!/usr/bin/env bash
# The package as a Debian 12 user gets it: lintian on the .deb, then, in a clean Debian 12
# made with debootstrap, apt-get install of the .deb, the command line, the window under
# Xvfb with a screenshot, and apt-get remove and purge, after which no file of the package
# may be left.
#   scripts/package-check.sh [PACKAGE.deb]   default: the one in build/release (make package)
# Needs root (debootstrap, chroot, mount), the Debian mirror and a few minutes, so it is
# no part of make test. The screenshot and the logs go to build/package-check.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
scripts="$(cd "$(dirname "$0")" && pwd)"
results="$(pwd)/build/package-check"

package="${1:-}"
if [ -z "$package" ]; then
  found=(build/release/dervala_*.deb)
  if [ ${#found[@]} -ne 1 ] || [ ! -f "${found[0]}" ]; then
    echo "Expected one build/release/dervala_*.deb: run make package first." >&2
    exit 2
  fi
  package="${found[0]}"
fi
package="$(realpath "$package")"
version="$(dpkg-deb --field "$package" Version)"
"$scripts/install-packages.sh" debootstrap lintian imagemagick
mkdir -p "$results"

# The mirror this machine installs bookworm from, in either format of apt's sources.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  if [ -f "$file" ]; then sources+=("$file"); fi
done
mirror=""
if [ ${#sources[@]} -gt 0 ]; then
  mirror="$(awk '
    /^deb / && $3 == "bookworm" { print $2; exit }
    /^URIs:/ { uris = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") { print uris; exit } }
  ' "${sources[@]}")"
fi
mirror="${mirror:-http://deb.debian.org/debian}"

step() { printf '\n== %s\n' "$*"; }
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

step "lintian $(basename "$package")"
# Every tag down to the pedantic ones, and those the package overrides; lintian's exit
# status counts errors only, which are looked for below.
lintian --display-info --pedantic --show-overrides "$package" 2>&1 |
  grep -v 'running with root privileges' | tee "$results/lintian.txt" || true
if grep -q '^E:' "$results/lintian.txt"; then fail "lintian reports errors"; fi

work="$(mktemp -d /var/tmp/dervala-package-check.XXXXXX)"
root="$work/root"
server=""
window_program=""
mounts=(proc sys dev/pts dev/shm)
cleanup() {
  if [ -n "$window_program" ]; then kill "$window_program" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  # Whatever still runs in the clean system was started by this script.
  local process
  for process in /proc/[0-9]*; do
    if [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ]; then
      kill "${process#/proc/}" 2>/dev/null || true
    fi
  done
  for ((k = ${#mounts[@]} - 1; k >= 0; k--)); do
    if mountpoint -q "$root/${mounts[k]}"; then umount "$root/${mounts[k]}"; fi
  done
  # Removing the tree with a file system still mounted in it would reach into that.
  if [ -z "$(findmnt --list --noheadings --output TARGET | grep -F "$root/" || true)" ]; then
    rm -rf "$work"
  else
    echo "Left $work in place: something is still mounted in it." >&2
  fi
}
trap cleanup EXIT

# Runs a command in the clean system with an environment of its own, never this one's;
# VAR=VALUE words before the command add to it.
chroot_env=(chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin
  HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
in_chroot() { "${chroot_env[@]}" "$@"; }

step "debootstrap bookworm (minbase) from $mirror"
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$results/debootstrap.log" 2>&1; then
  tail -n 20 "$results/debootstrap.log"
  exit 1
fi
# Fresh instances of the kernel's file systems, none of this machine's own.
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/dev/shm"

step "apt-get install ./$(basename "$package") (its dependencies only, no recommendations)"
cp "$package" "$root/tmp/"
in_chroot apt-get update -q >"$results/apt.log" 2>&1
if ! in_chroot apt-get install -y -q --no-install-recommends "/tmp/$(basename "$package")" \
    >>"$results/apt.log" 2>&1; then
  tail -n 20 "$results/apt.log"
  exit 1
fi
grep -E '^(Setting up|Unpacking) dervala' "$results/apt.log" || true
in_chroot dpkg -L dervala >"$results/files.txt"
echo "dpkg -L dervala:"
sed 's/^/  /' "$results/files.txt"

step "dervala --version; dervala diff x^2"
output="$(in_chroot dervala --version)"
echo "$output"
[ "$output" = "dervala $version" ] || fail "dervala --version printed \"$output\""
output="$(in_chroot dervala diff x^2)"
echo "$output"
[ "$output" = "2*x" ] || fail "dervala diff x^2 printed \"$output\""

step "the window under Xvfb"
in_chroot apt-get install -y -q --no-install-recommends xvfb xdotool >>"$results/apt.log" 2>&1
display="$("$scripts/free-display.sh")"
mkdir -p "$root/tmp/screen" "$root/tmp/home" "$root/tmp/runtime"
chmod 700 "$root/tmp/runtime"
# -fbdir keeps the screen in a file, which this side turns into a picture.
# Started without the function, so that $! is the program's own process: chroot and env
# each become the next program.
"${chroot_env[@]}" Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -fbdir /tmp/screen \
  >"$results/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  if in_chroot DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1; then break; fi
  sleep 0.1
done
if ! kill -0 "$server" 2>/dev/null; then
  cat "$results/xvfb.log"
  exit 1
fi
"${chroot_env[@]}" DISPLAY="$display" HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime dervala \
  >"$results/window.log" 2>&1 &
window_program=$!
if window="$(timeout 60 "${chroot_env[@]}" DISPLAY="$display" \
    xdotool search --sync --onlyvisible --name '^Dervala' | head -n 1)" && [ -n "$window" ]; then
  geometry="$(in_chroot DISPLAY="$display" xdotool getwindowgeometry --shell "$window")"
  number() { sed -n "s/^$1=\([0-9][0-9]*\)\$/\1/p" <<<"$geometry"; }
  X="$(number X)" Y="$(number Y)" WIDTH="$(number WIDTH)" HEIGHT="$(number HEIGHT)"
  echo "window \"$(in_chroot DISPLAY="$display" xdotool getwindowname "$window")\": ${WIDTH}x${HEIGHT} at ${X},${Y}"
  # The picture once two looks in a row find the screen unchanged.
  previous=""
  for _ in $(seq 50); do
    sleep 0.2
    now="$(md5sum <"$root/tmp/screen/Xvfb_screen0")"
    if [ "$now" = "$previous" ]; then break; fi
    previous="$now"
  done
  convert "xwd:$root/tmp/screen/Xvfb_screen0" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
    "$results/window.png"
  colours="$(identify -format '%k' "$results/window.png")"
  echo "screenshot $results/window.png: $colours colours"
  [ "$colours" -gt 16 ] || fail "the window looks empty ($colours colours)"
  kill -0 "$window_program" 2>/dev/null || fail "the window program ended by itself"
else
  fail "no window appeared"
  cat "$results/window.log"
fi
kill "$window_program" 2>/dev/null || true
wait "$window_program" 2>/dev/null || true
window_program=""
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
server=""

# Every path of the package (but the root, "/.") that still exists and that no installed
# package owns.
leftovers() {
  grep -vx '/\.' "$results/files.txt" | in_chroot sh -c 'while read -r path; do
      if [ -e "$path" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then echo "$path"; fi
    done'
}

# Removed, then installed again and purged: each must leave no file, and dpkg no state.
removed() {
  local left status
  left="$(leftovers)"
  if [ -n "$left" ]; then fail "left after $1: $left"; else echo "after $1: no file of the package left"; fi
  status="$(in_chroot dpkg-query -W -f='${db:Status-Abbrev}' dervala 2>/dev/null || true)"
  echo "dpkg status after $1: \"${status:-unknown to dpkg}\""
  case "$status" in "" | "un"*) ;; *) fail "dpkg still holds dervala after $1: $status" ;; esac
}
step "apt-get remove dervala"
in_chroot apt-get remove -y -q dervala >>"$results/apt.log" 2>&1
removed "apt-get remove"
step "apt-get install ./$(basename "$package"); apt-get purge dervala"
in_chroot apt-get install -y -q --no-install-recommends "/tmp/$(basename "$package")" \
  >>"$results/apt.log" 2>&1
in_chroot apt-get purge -y -q dervala >>"$results/apt.log" 2>&1
removed "apt-get purge"

step "result"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "every check passed"

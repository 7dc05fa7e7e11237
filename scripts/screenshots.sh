#!/usr/bin/env bash
# The pictures of the README: the window with its default input differentiated, then its
# Draw page, then three plots in the modern drawing, then with Typeset and Explain steps on
# the explanation of x^2*sin(1/x) set as mathematics, then the plot's questions, then three
# functions with a parameter played, each cropped to the window.
#   scripts/screenshots.sh [PROGRAM] [FOLDER]   default build/release/bin/dervala, docs
# Runs the program under a display of its own (Xvfb) with a fresh profile, never the
# user's, and types into it with xdotool; installs Xvfb, xdotool and ImageMagick when
# they are missing.
set -euo pipefail
program="${1:-build/release/bin/dervala}"
folder="${2:-docs}"

if [ ! -x "$program" ]; then
  echo "No program at $program: build it first (make release)." >&2
  exit 2
fi
"$(dirname "$0")/install-packages.sh" xvfb xdotool imagemagick

display="$("$(dirname "$0")/free-display.sh")"

scratch="$(mktemp -d)"
server=""
window_program=""
cleanup() {
  if [ -n "$window_program" ]; then kill "$window_program" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
server=$!
export DISPLAY="$display"
for _ in $(seq 50); do
  if xdotool getdisplaygeometry >/dev/null 2>&1; then break; fi
  sleep 0.1
done
# The pointer out of the way, so that no control shows itself hovered.
xdotool mousemove 1279 1023

mkdir -p "$scratch/home" "$scratch/config" "$scratch/runtime"
chmod 700 "$scratch/runtime"
window=""
# Starts the program with the profile as it stands and waits for its window.
start_window() {
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" \
    "$program" >"$scratch/program.log" 2>&1 &
  window_program=$!
  window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Dervala' | head -n 1)" || {
    echo "The window did not appear; the program said:" >&2
    cat "$scratch/program.log" >&2
    exit 1
  }
  # No window manager runs here to give the window the keyboard.
  xdotool windowfocus --sync "$window"
}
start_window

# The window's pixels, to tell when what a key started has been painted.
pixels() { import -display "$display" -window "$window" rgb:- 2>/dev/null | md5sum; }

# Waits until the window looks different from $1, then until it stops changing.
wait_for_change() {
  local before="$1" now="$1" previous=""
  for _ in $(seq 100); do
    now="$(pixels)"
    if [ "$now" != "$before" ]; then break; fi
    sleep 0.1
  done
  if [ "$now" = "$before" ]; then
    echo "The window did not change after the keys." >&2
    exit 1
  fi
  for _ in $(seq 100); do
    sleep 0.2
    now="$(pixels)"
    if [ "$now" = "$previous" ]; then return 0; fi
    previous="$now"
  done
  echo "The window kept changing." >&2
  exit 1
}

# Without the time stamps ImageMagick writes, the same picture gives the same file (the
# text cursor blinks, so two runs may differ in it).
capture() {
  import -display "$display" -window "$window" png:- |
    convert png:- -strip -define png:exclude-chunks=date,time "$1"
  echo "wrote $1 ($(identify -format '%wx%h' "$1"))"
}

mkdir -p "$folder"
# Alt+D is the Differentiate button's mnemonic.
before="$(pixels)"
xdotool key --clearmodifiers alt+d
wait_for_change "$before"
capture "$folder/screenshot-differentiation.png"

# Ctrl+PageDown turns to the next page; Draw is the fifth of the six.
before="$(pixels)"
xdotool key --clearmodifiers ctrl+Next ctrl+Next ctrl+Next ctrl+Next
wait_for_change "$before"
capture "$folder/screenshot-draw.png"

# The modern drawing, larger: switched on from the plot's right-click menu ("&Modern
# drawing"), then three inputs typed into the input box and differentiated (Alt+D) or
# drawn (Alt+R).
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1000 650
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT * 3 / 5)) click 3
sleep 0.5
before="$(pixels)"
xdotool key m
wait_for_change "$before"
modern() {
  # The input box lies at the top, below its label.
  xdotool mousemove --window "$window" $((WIDTH / 3)) 55 click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$1"
  xdotool mousemove 1279 1023
  before="$(pixels)"
  xdotool key --clearmodifiers "$2"
  wait_for_change "$before"
  capture "$folder/$3"
}
modern 'tan(x)' alt+d screenshot-modern-tan.png
modern 'ln(x)' alt+d screenshot-modern-ln.png
modern 'x^2+100' alt+r screenshot-modern-parabola.png

# sin(x) zoomed out to ±4.6e8 in the modern drawing, where each column holds some 77,000
# periods: drawn by the command line from a profile of that range.
mkdir -p "$scratch/band/Kestrome"
printf '%s\n' '[Options]' 'Curve\FirstTime=0' 'Curve\DrawLines=1' 'Curve\MinX=-4.6e8' \
  'Curve\MaxX=4.6e8' >"$scratch/band/Kestrome/Dervala.conf"
HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/band" XDG_RUNTIME_DIR="$scratch/runtime" \
  "$program" plot 'sin(x)' --modern --size 1000x500 --output "$scratch/band.png"
convert "$scratch/band.png" -strip -define png:exclude-chunks=date,time \
  "$folder/screenshot-modern-sin-band.png"
echo "wrote $folder/screenshot-modern-sin-band.png"

# e^(1/x) with its derivative on the default range, from a profile of its own: y fitted to
# f, which f′ would flatten.
mkdir -p "$scratch/plain"
HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/plain" XDG_RUNTIME_DIR="$scratch/runtime" \
  "$program" plot 'e^(1/x)' --derivative --modern --size 1000x500 --output "$scratch/exp.png"
convert "$scratch/exp.png" -strip -define png:exclude-chunks=date,time \
  "$folder/screenshot-modern-exp-inverse.png"
echo "wrote $folder/screenshot-modern-exp-inverse.png"

# Typeset and Explain steps from the profile, and an input of the textbook's in the history,
# on the Differentiation Stack page of a window large enough to show the whole explanation.
kill "$window_program"
wait "$window_program" 2>/dev/null || true
mkdir -p "$scratch/config/Kestrome"
printf '[Options]\nTab=1\nExplain=1\nTypeset=1\nInput\\Count=1\nInput\\Value1=x^2*sin(1/x)\n' \
  >"$scratch/config/Kestrome/Dervala.conf"
start_window
xdotool windowsize --sync "$window" 760 360
before="$(pixels)"
xdotool key --clearmodifiers alt+d
wait_for_change "$before"
capture "$folder/screenshot-typeset.png"

# The plot's questions, switched on in the profile, in the modern drawing on x from -3 to
# 3: x^3-3*x differentiated with f″ as a third curve and its points marked, a Ctrl+click
# on the inflection point for the tangent there, and the cursor beside the maximum, where
# the trace goes to it. The two places are where the marks stand in a window of 1000 x 650.
kill "$window_program"
wait "$window_program" 2>/dev/null || true
printf '%s\n' '[Options]' 'Tab=4' 'Curve\FirstTime=0' 'Curve\DrawLines=1' 'Curve\MinX=-3' \
  'Curve\MaxX=3' 'Curve\ModernDrawing=1' 'Curve\SecondDerivative=1' 'Curve\MarkPoints=1' \
  'Curve\Trace=1' >"$scratch/config/Kestrome/Dervala.conf"
start_window
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1000 650
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 3)) 55 click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 'x^3-3*x'
before="$(pixels)"
xdotool key --clearmodifiers alt+d
wait_for_change "$before"
before="$(pixels)"
xdotool mousemove --window "$window" 500 402 keydown ctrl click 1 keyup ctrl
wait_for_change "$before"
before="$(pixels)"
xdotool mousemove --window "$window" 343 375
wait_for_change "$before"
capture "$folder/screenshot-questions.png"

# Three functions side by side with a parameter, from the profile, in the modern drawing on
# x from -5 to 5 with their points and where they meet marked: "Play" of a (the upper of
# the two beside the plot, where it stands in a window of 1000 x 650) pressed, and pressed
# again a second later, so that the picture holds still at a value of the sweep.
kill "$window_program"
wait "$window_program" 2>/dev/null || true
printf '%s\n' '[Options]' 'Tab=4' 'Curve\FirstTime=0' 'Curve\DrawLines=1' 'Curve\MinX=-5' \
  'Curve\MaxX=5' 'Curve\ModernDrawing=1' 'Curve\MarkPoints=1' 'Functions\Count=3' \
  'Functions\Function1=a*sin(x)' 'Functions\Shown1=1' 'Functions\Function2=x^2/4-a' \
  'Functions\Shown2=1' 'Functions\FirstDerivative2=1' 'Functions\Function3=cos(b*x)' \
  'Functions\Shown3=1' 'Parameters\Count=2' 'Parameters\Name1=a' 'Parameters\Value1=2' \
  'Parameters\Minimum1=-3' 'Parameters\Maximum1=3' 'Parameters\Step1=0.1' \
  'Parameters\Name2=b' 'Parameters\Value2=1' 'Parameters\Minimum2=0' 'Parameters\Maximum2=4' \
  'Parameters\Step2=0.5' >"$scratch/config/Kestrome/Dervala.conf"
start_window
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1000 650
sleep 0.5
before="$(pixels)"
xdotool mousemove --window "$window" 960 260 click 1
sleep 1.2
xdotool click 1
xdotool mousemove 1279 1023
wait_for_change "$before"
capture "$folder/screenshot-functions.png"

# The curve sketch's additions to the plot, from the profile, in the modern drawing on x
# from -6 to 6 with its points marked: (x^2+1)/x with its asymptotes x = 0 and y = x drawn,
# and a Shift+Ctrl+click near x = 2 (where it stands in a window of 1000 x 650) for the
# Taylor polynomial of order 3 there.
kill "$window_program"
wait "$window_program" 2>/dev/null || true
printf '%s\n' '[Options]' 'Tab=4' 'Curve\FirstTime=0' 'Curve\DrawLines=1' 'Curve\MinX=-6' \
  'Curve\MaxX=6' 'Curve\ModernDrawing=1' 'Curve\MarkPoints=1' 'Curve\TaylorOrder=3' \
  >"$scratch/config/Kestrome/Dervala.conf"
start_window
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1000 650
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 3)) 55 click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 '(x^2+1)/x'
before="$(pixels)"
xdotool key --clearmodifiers alt+r
wait_for_change "$before"
before="$(pixels)"
xdotool mousemove --window "$window" 661 300 keydown shift keydown ctrl click 1 keyup ctrl keyup shift
wait_for_change "$before"
xdotool mousemove 1279 1023
sleep 0.5
capture "$folder/screenshot-sketch.png"

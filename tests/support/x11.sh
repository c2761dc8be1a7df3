# Sourced by the end-to-end tests: an X server of their own, the program's
# window, typing that survives xdotool's key remapping, and records as the
# window writes them. The caller sets binary-independent state itself; this
# file sets "work" (a temporary folder, removed at exit), "program" (the pid
# to kill at exit) and DISPLAY.

# xdotool reads the text to type in the locale's encoding.
export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM

work=$(mktemp -d)
xvfb=
program=
e2e_cleanup() {
    [ -n "$program" ] && kill -9 "$program" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$work/program.log" ] && cat "$work/program.log"
    exit 1
}

# A display of our own, whichever number is free.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    export DISPLAY=":$(cat "$work/display")"
}

# wait_for_window TITLE_REGEX: sets "window" to the visible window whose
# title matches. Up to 30 s: a sanitizer's build on a busy machine starts
# slowly.
wait_for_window() {
    window=
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window titled $1 appeared"
}

# expect_exit WHAT: the program ends within 5 s of WHAT, with status 0.
expect_exit() {
    local status=0
    for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program" 2>/dev/null && fail "the program did not end after $1"
    wait "$program" || status=$?
    program=
    [ "$status" = 0 ] || fail "the program ended with $status after $1"
}

# Docks match a window to its menu entry by WM_CLASS.
check_wm_class() {
    local entry=$1 wmclass
    wmclass=$(sed -n 's/^StartupWMClass=//p' "$entry")
    [ -n "$wmclass" ] || fail "$entry has no StartupWMClass"
    xdotool search --classname "^$wmclass\$" | grep -qx "$window" ||
        fail "the window's WM_CLASS does not match StartupWMClass=$wmclass"
}

# What the focused field holds, through the clipboard. The program takes the
# clipboard only when it has handled ctrl+c: ask again until it answers with
# the expected text, or the time is up.
field_holds() {
    local expected=$1 seen=
    xdotool key ctrl+a ctrl+c
    for _ in $(seq 15); do
        sleep 0.2
        seen=$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true)
        [ "$seen" = "$expected" ] && return 0
    done
    echo "  the field holds '$seen', not '$expected'"
    return 1
}

# xdotool types non-ASCII text by remapping keys, and may lose the first
# characters after a remap: check what the focused field holds, and type
# again, slower each time.
type_text() {
    local text=$1 delay
    for delay in 40 80 120 200 300 400; do
        xdotool key ctrl+a BackSpace
        xdotool type --delay "$delay" -- "$text"
        field_holds "$text" && { xdotool key End; return 0; }
    done
    fail "could not type '$text'"
}

# The record the window writes for a pair: a length byte and the
# Windows-1251 text, zero-padded to 256 bytes, for each of the two texts.
# slot TEXT FILLER pads with the character FILLER instead, as an older,
# longer text leaves the slot.
slot() {
    local bytes length
    bytes=$(printf '%s' "$1" | iconv -f UTF-8 -t WINDOWS-1251 | od -An -v -tx1 | tr -d ' \n')
    length=$((${#bytes} / 2))
    printf "\\x$(printf %02x "$length")"
    [ "$length" = 0 ] || printf '%s' "$bytes" | sed 's/../\\x&/g' | xargs -0 printf
    head -c $((255 - length)) /dev/zero | tr '\0' "${2:-\\000}"
}
record() { slot "$1"; slot "$2"; }

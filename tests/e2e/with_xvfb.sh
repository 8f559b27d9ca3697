#!/usr/bin/env bash
# Runs the given command with DISPLAY naming a private Xvfb server that lives
# exactly as long as the command. The server picks a free display itself
# (-displayfd), so several of these can run at once without racing for one.
# Usage: with_xvfb.sh COMMAND [ARGUMENT...]
set -euo pipefail

display_file=$(mktemp)
# -noreset: a program that closes and reopens windows (the benchmarks) must
# not find the server resetting after its last client left.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
server=$!
cleanup() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -f "$display_file"
}
trap cleanup EXIT

# Xvfb writes the display number once it accepts connections (10 s at most).
for _ in $(seq 200); do
    if [[ -s "$display_file" ]]; then
        break
    fi
    if ! kill -0 "$server" 2>/dev/null; then
        echo "with_xvfb.sh: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done
display=$(tr -d '\n' <"$display_file")
if [[ -z "$display" ]]; then
    echo "with_xvfb.sh: Xvfb gave no display number" >&2
    exit 1
fi

status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"

#!/bin/sh
# The program finds its window module beside it and keeps a window open;
# without the module it says so and fails at once.
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" TMPDIR="$scratch" QT_QPA_PLATFORM=offscreen
export ZENTORIX_REGISTRY_DIR="$scratch/registry"

"$program" &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "the editor ended with status $? instead of showing its window" >&2
  exit 1
fi
kill -KILL "$pid"
wait "$pid" 2>/dev/null

# A copy of the program alone: no module beside it, none installed.
mkdir "$scratch/alone"
cp "$program" "$scratch/alone/zentorix"
if "$scratch/alone/zentorix" 2>"$scratch/err"; then
  echo "the editor ran without its window module" >&2
  exit 1
fi
grep -q "libzentorix-window.so could not be loaded" "$scratch/err" || { cat "$scratch/err" >&2; exit 1; }
echo "window module loaded; missing module reported"

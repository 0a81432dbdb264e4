#!/usr/bin/env bash
# Starts the real program with an empty config folder, lets it draw, ends it with SIGTERM and checks
# that it closed cleanly and left the settings file as a first start must.
set -u
BIN=$1
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"; fi
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export XDG_CONFIG_HOME="$TMP/config"
mkdir -p "$XDG_CONFIG_HOME"
INI="$XDG_CONFIG_HOME/Vexolumen/Vexolumen 2/vexolumen 2.ini"

# Started from an empty folder, which must stay empty: the program keeps its files in its settings folder.
mkdir -p "$TMP/cwd"
(cd "$TMP/cwd" && exec "$BIN") >"$TMP/out.log" 2>&1 &
PID=$!
for _ in $(seq 1 300); do
  [ -f "$INI" ] && break
  kill -0 $PID 2>/dev/null || break
  sleep 0.1
done
sleep 2
if ! kill -0 $PID 2>/dev/null; then
  echo "FAIL: the program ended by itself"; cat "$TMP/out.log"; exit 1
fi
if ! xwininfo -root -tree | grep -q '"Vexolumen"'; then
  echo "FAIL: no window named Vexolumen"; xwininfo -root -tree | head -20; kill -9 $PID; exit 1
fi
START=$(date +%s%N)
kill -TERM $PID
wait $PID
RC=$?
END=$(date +%s%N)
MS=$(( (END - START) / 1000000 ))
echo "closed in ${MS} ms with exit code $RC"
[ $RC -eq 0 ] || { echo "FAIL: exit code $RC"; cat "$TMP/out.log"; exit 1; }
[ $MS -lt 5000 ] || { echo "FAIL: closing took ${MS} ms"; exit 1; }
[ -f "$INI" ] || { echo "FAIL: no settings file at $INI"; ls -R "$XDG_CONFIG_HOME"; exit 1; }
echo "--- $INI"; cat "$INI"
grep -q '^\[General\]' "$INI" || { echo "FAIL: no [General]"; exit 1; }
grep -Eq '^Version=020000'$'\r''?$' "$INI" || { echo "FAIL: no Version=020000"; exit 1; }
if [ -n "$(ls -A "$TMP/cwd")" ]; then echo "FAIL: files written into the starting folder:"; ls -A "$TMP/cwd"; exit 1; fi
if grep -q '^\[Libraries\]' "$INI"; then echo "FAIL: a first start writes no [Libraries]"; exit 1; fi
echo "PASS"

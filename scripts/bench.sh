#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs every one of them. Not part of the tests or CI:
# the numbers depend on the machine. Installs what is missing first (as root).
# Usage: scripts/bench.sh [scripts.txt]   (default: the real module's scripts.txt beside the project)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts_txt="${1:-../shared/data/modules/beggars/scripts.txt}"
beggars=../shared/data/modules/beggars

scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build build/bench

b=build/bench/bench
echo "== token stream"
"$b/foundation/bench_tokens" --mb 8
echo "== module data: load and save of the three tables"
"$b/module_data/bench_module_data"
echo "== module tester: its commands on that module, its scripts.txt patch"
"$b/module_tester/bench_module_tester"
echo "== control panel: open of a large module (offscreen)"
QT_QPA_PLATFORM=offscreen "$b/editor_open/bench_editor_open"
echo "== item editor: selecting an item and choosing a type (offscreen)"
QT_QPA_PLATFORM=offscreen "$b/item_editor/bench_item_editor"
echo "== troop editor: selection and sort by level (offscreen)"
QT_QPA_PLATFORM=offscreen "$b/troop_editor/bench_troop_editor"
echo "== table grids: open, sort and filter of 10,000 records (offscreen)"
QT_QPA_PLATFORM=offscreen "$b/table_grid/bench_table_grid"
if [ -f "$scripts_txt" ]; then
  echo "== converter: every block of $scripts_txt"
  "$b/converter/bench_converter" "$scripts_txt"
  echo "== converter with names: the module folder of $scripts_txt"
  "$b/converter/bench_module_names" "$(dirname "$scripts_txt")"
  echo "== converter both ways: pyrnik-cli module, then build of what it wrote, on that folder"
  "$b/converter/bench_module_build" "$(dirname "$scripts_txt")"
else
  echo "== converter: skipped, no $scripts_txt (give a scripts.txt as the first argument)"
fi
if [ -f "$beggars/troops.txt" ]; then
  echo "== module check: the largest shared real module"
  "$b/module_check/bench_module_check" "$beggars"
else
  echo "== module check: skipped, no $beggars"
fi
echo "== converter on hostile input: a 20,000-deep block, 16,000 unknown codes, a 50 MB variables.txt"
"$b/converter/bench_bounded_decode"
echo "== troop tree: export of the synthetic module"
tree_tmp=$(mktemp -d)
"$b/troop_tree/bench_troop_tree" --keep "$tree_tmp/synthetic/troopsTree.html"

# Wall time of one headless Chromium run that loads a page from the file system, runs its
# scripts, lays it out and takes a screenshot (browser start included), in ms.
render_ms() {
  local profile start end
  profile=$(mktemp -d)
  start=$(date +%s%N)
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --window-size=1000,800 --screenshot="$profile/shot.png" \
    "file://$1" >/dev/null 2>&1
  end=$(date +%s%N)
  rm -rf "$profile"
  echo $(( (end - start) / 1000000 ))
}
# The page's own time in the browser: from navigation start to its load event with the layout
# forced (parse, tree script, every node, icons, layout), read back from a timed copy.
page_ms() {
  local profile timed
  profile=$(mktemp -d)
  timed="$(dirname "$1")/timed.html"
  sed 's|</body>|<script>addEventListener("load", function () { document.body.offsetHeight; document.documentElement.setAttribute("data-load-ms", Math.round(performance.now())); });</script></body>|' "$1" >"$timed"
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --window-size=1000,800 --dump-dom "file://$timed" 2>/dev/null |
    sed -n 's/.*data-load-ms="\([0-9]*\)".*/\1/p' | head -1 || true
  rm -rf "$profile" "$timed"
}
# Best of three runs of a timing function.
best() { local b=999999 t; for _ in 1 2 3; do t=$("$1" "$2"); [ -n "$t" ] && [ "$t" -lt "$b" ] && b=$t; done; echo "$b"; }
tree_render() {
  echo "$2 ($(grep -c '^if (!node' "$1") troops): page $(best page_ms "$1") ms, whole browser run $(best render_ms "$1") ms${3:-}"
}
if command -v chromium >/dev/null; then
  echo "== troop tree: page in headless Chromium (best of 3; the whole run includes the browser's start)"
  printf '<!DOCTYPE html><html><body>empty</body></html>\n' >"$tree_tmp/empty.html"
  echo "empty page: whole browser run $(best render_ms "$tree_tmp/empty.html") ms"
  if [ -f "$beggars/troops.txt" ]; then
    build/bench/apps/ostrel-cli/ostrel-cli tree "$beggars" "$tree_tmp/beggars/troopsTree.html" >/dev/null 2>&1 || true
    tree_render "$tree_tmp/beggars/troopsTree.html" "beggars page" " (target < 2000 ms)"
  else
    echo "beggars page: skipped, no $beggars"
  fi
  tree_render "$tree_tmp/synthetic/troopsTree.html" "synthetic page"
else
  echo "== troop tree render: skipped, chromium is not installed (scripts/deps.sh installs it)"
fi
rm -rf "$tree_tmp"

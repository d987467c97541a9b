#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs every one of them. Not part of the tests or CI:
# the numbers depend on the machine. Installs what is missing first (as root).
# Usage: scripts/bench.sh [scripts.txt]   (default: the real module's scripts.txt beside the project)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts_txt="${1:-../shared/data/modules/beggars/scripts.txt}"

scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build build/bench

b=build/bench/bench
echo "== token stream"
"$b/foundation/bench_tokens" --mb 8
echo "== module data: load and save of the three tables"
"$b/module_data/bench_module_data"
echo "== control panel: open of a large module (offscreen)"
QT_QPA_PLATFORM=offscreen "$b/editor_open/bench_editor_open"
echo "== troop editor: selection and sort by level (offscreen)"
QT_QPA_PLATFORM=offscreen "$b/troop_editor/bench_troop_editor"
if [ -f "$scripts_txt" ]; then
  echo "== converter: every block of $scripts_txt"
  "$b/converter/bench_converter" "$scripts_txt"
  echo "== converter with names: the module folder of $scripts_txt"
  "$b/converter/bench_module_names" "$(dirname "$scripts_txt")"
else
  echo "== converter: skipped, no $scripts_txt (give a scripts.txt as the first argument)"
fi

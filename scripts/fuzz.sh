#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer + UBSan) and runs each for a
# bounded time, seeded from the test fixtures. Exits non-zero on any finding; the input that
# found it is kept in build/fuzz/artifacts/.
# Usage: scripts/fuzz.sh [seconds-per-target (default 20)] [target ...]
#   CI runs it with the default; a longer campaign, e.g.
#   scripts/fuzz.sh 3600 fuzz_troops fuzz_items fuzz_party_templates
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
shift || true
all=(fuzz_troops fuzz_items fuzz_party_templates fuzz_csv fuzz_ini fuzz_numbers
     fuzz_compiled_code fuzz_scripts_file fuzz_line_file fuzz_module_build)
targets=("${all[@]}")
if [ $# -gt 0 ]; then targets=("$@"); fi

scripts/deps.sh clang libclang-rt-14-dev

cmake --preset fuzz
cmake --build build/fuzz --target "${targets[@]}"

fixtures=tests/fixtures
corpus=build/fuzz/corpus
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
for t in "${all[@]}"; do mkdir -p "$corpus/$t"; done

# seed TARGET NAME FORMAT: one seed written with printf; seedfile TARGET NAME FILE: a copy.
seed() { printf -- "$3" > "$corpus/$1/$2"; }
seedfile() { cp "$3" "$corpus/$1/$2"; }
for ed in classic newer; do
  m=$fixtures/modules/game/Modules/$ed
  seedfile fuzz_troops "$ed" "$m/troops.txt"
  seedfile fuzz_items "$ed" "$m/item_kinds1.txt"
  seedfile fuzz_party_templates "$ed" "$m/party_templates.txt"
done
seedfile fuzz_troops lf "$fixtures/source_bytes/troops_lf.txt"
seedfile fuzz_items whole_weights "$fixtures/source_bytes/item_kinds1_whole_weights.txt"
seedfile fuzz_party_templates mixed "$fixtures/source_bytes/party_templates_mixed.txt"
n=0
for f in troops item_kinds party_templates; do
  { printf "\\$(printf %o $n)"; cat "$fixtures/modules/game/languages/en/$f.csv"; } > "$corpus/fuzz_csv/$f"
  n=$((n + 1))
done
seedfile fuzz_csv bom "$fixtures/foundation/names_utf8_bom.csv"
{ cat "$fixtures/foundation/settings_mixed.ini"; printf '\0Settings\0ModPath\0 "D:\\Mods" '; } \
  > "$corpus/fuzz_ini/settings"
seed fuzz_ini bom '\357\273\277[A]\nk=1\n\0a\0 k\0v'
seedfile fuzz_numbers tokens "$fixtures/foundation/tokens_mixed.txt"
for t in 0 -12.5 2147483647.5 -2147483648.5 1E3 1D-2 '\t1\t2.\t5e\t+\t1' 32767.5 .5 -0 1e400; do
  seed fuzz_numbers "n$(printf %s "$t" | md5sum | cut -c1-8)" "$t"
done
{ printf '\004'; cat "$fixtures/converter/sample_operations.py"; printf '\0'
  sed -n 4p "$fixtures/converter/scripts.txt"; } > "$corpus/fuzz_compiled_code/sample"
seedfile fuzz_scripts_file scripts "$fixtures/converter/scripts.txt"
# Every file kind of the fixture module: the first byte picks the kind (its place in the
# decoder's list), then the readable or exact form.
k=0
for f in scripts triggers simple_triggers menus mission_templates presentations scene_props conversation \
         item_kinds1 map_icons tableau_materials; do
  for form in 0 1; do
    { printf "\\$(printf %o $((k + 11 * form)))"; cat "$fixtures/compiled_code/module/$f.txt"; } \
      > "$corpus/fuzz_module_build/$f$form"
  done
  k=$((k + 1))
done
# The line-file patcher takes compiled files of every line-end kind.
seedfile fuzz_line_file crlf "$fixtures/modules/game/Modules/newer/troops.txt"
seed fuzz_line_file lf '2\n0.1 a\n\n1 b'
seed fuzz_line_file mixed 'a\r\nb\rc\n\r\n'
seedfile fuzz_line_file scripts "$fixtures/converter/scripts.txt"

failed=()
for t in "${targets[@]}"; do
  echo "== $t: ${seconds}s"
  if ! build/fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$corpus/$t" \
       > "build/fuzz/$t.log" 2>&1; then
    failed+=("$t")
    tail -n 60 "build/fuzz/$t.log"
  else
    grep -E '^(Done|stat::number_of_executed_units)' "build/fuzz/$t.log" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found something in: ${failed[*]} (inputs in $artifacts/)" >&2
  exit 1
fi
echo "fuzzing: no findings"

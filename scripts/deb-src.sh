#!/usr/bin/env bash
# apt-get source needs a deb-src entry: derives one from the machine's own Debian entry (same
# address and keys, Types: deb-src) unless one is there. Used by the scripts that build
# libraries for Windows from Debian's source packages; needs root to add the entry.
set -euo pipefail
out=/etc/apt/sources.list.d/ostrel-deb-src.sources
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
if apt-get indextargets --format '$(CREATED_BY)' | grep -qx 'Sources'; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "error: apt-get source needs a deb-src entry; run this script as root" >&2
  exit 1
fi
{
  # deb822 entries (*.sources): every stanza of type deb for this release.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v c="$codename" 'BEGIN { RS=""; ORS="\n\n" }
      /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && $0 ~ ("(^|\n)Suites:[^\n]*[ \t]" c "(-[a-z]+)?([ \t]|\n|$)") {
        sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
  done
  # One-line entries (sources.list): the same as a deb822 stanza.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v c="$codename" '$1 == "deb" && $0 !~ /\[/ && $3 ~ ("^" c) {
        printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $2, $3
        for (i = 4; i <= NF; i++) printf " %s", $i
        printf "\n\n" }' "$f"
  done
} > "$out"
if ! grep -q . "$out"; then
  rm -f "$out"
  echo "error: found no Debian entry for $codename to derive a deb-src entry from" >&2
  exit 1
fi
echo "Added $out (deb-src entries derived from the machine's Debian entries)"
apt-get update -q

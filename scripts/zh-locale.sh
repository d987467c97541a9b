#!/usr/bin/env bash
# Makes the zh_CN.UTF-8 locale when the machine lacks it (as root): Wine under it runs with
# the Chinese code page (936), as a Chinese Windows does.
set -euo pipefail
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

#!/usr/bin/env bash
# scripts/check-format on a repository of two files: it names the one clang-format would change
# (and only that one) and fails; once that file is formatted it passes.
set -euo pipefail
source_root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts"
cp "$source_root/.clang-format" "$work/"
cp "$source_root/scripts/check-format" "$work/scripts/"
printf 'int  main( ){return 0;}\n' >"$work/misformatted.cpp"
printf '#pragma once\n\nint Answer();\n' >"$work/formatted.h"
git -C "$work" init -q
git -C "$work" add .

if output=$("$work/scripts/check-format" 2>&1); then
  echo "FAIL: a misformatted file passed"; exit 1
fi
grep -q "misformatted.cpp" <<<"$output" || { echo "FAIL: not named: $output"; exit 1; }
if grep -q "formatted.h" <<<"$output"; then echo "FAIL: a formatted file named"; exit 1; fi

clang-format -i "$work/misformatted.cpp"
"$work/scripts/check-format" >/dev/null || { echo "FAIL: a formatted tree failed"; exit 1; }
echo "check-format: passed"

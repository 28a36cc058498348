#!/usr/bin/env bash
# scripts/test must build the tests whatever an earlier configure chose (after
# scripts/run, which turns them off), and ctest must fail when it finds none.
# The script runs in a scratch copy whose install, build and ctest steps only
# record how they were called.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/scripts" "$scratch/bin"
cp "$source_dir/scripts/test" "$scratch/scripts/test"
printf '#!/bin/sh\n' >"$scratch/scripts/install-deps"
printf '#!/bin/sh\necho "$@" >"%s/build.args"\n' "$scratch" >"$scratch/scripts/build"
printf '#!/bin/sh\necho "$@" >"%s/ctest.args"\n' "$scratch" >"$scratch/bin/ctest"
chmod +x "$scratch/scripts/"* "$scratch/bin/ctest"
PATH="$scratch/bin:$PATH" bash "$scratch/scripts/test" --extra-argument

failed=0
expect() {
  local file=$1 word=$2
  if ! grep -q -- "$word" "$scratch/$file"; then
    echo "FAIL: $file lacks $word: $(cat "$scratch/$file")"
    failed=1
  fi
}
expect build.args "-DFSC_BUILD_TESTS=ON"
expect build.args "--extra-argument"
expect ctest.args "--no-tests=error"
exit $failed

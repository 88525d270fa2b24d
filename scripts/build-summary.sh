#!/usr/bin/env bash
# What a quiet build made, in a few lines: the distribution disk with the
# sizes of its two programs, its floppy image with the room left on it, the
# Linux tools, and the tests left out when the shared fixtures are missing.
# Read from the build folder, so an up-to-date build tells the same as a
# fresh one.
#
#   scripts/build-summary.sh BUILD_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: scripts/build-summary.sh BUILD_DIR}
dist=$build/dist
files=$(find "$dist" -maxdepth 1 -type f | wc -l)
echo "Built in $build/ (each step's whole output is in $build/logs/):"
echo "  $dist/: the distribution disk, $files files; INSTALL.EXE $(stat -c %s "$dist/INSTALL.EXE") bytes," \
     "GORAX.EXE $(stat -c %s "$dist/GORAX.EXE") bytes"
echo "  $(python3 "$top/tools/distribution/floppy_image.py" --describe \
        --unpacked "$build/dist-parts/INSTALL.DAT" --image "$build/TAVERO.IMG")"
echo "  $build/gorax and $build/tools/pakmake: the Linux tools"
# The tests left out for want of the shared fixtures, as configure said.
if [ -f "$build/fixtures-missing.txt" ]; then echo "  $(cat "$build/fixtures-missing.txt")"; fi

#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the demo and the
# benchmarks need, asking apt only for what is missing. Package names carry
# no version where an unversioned one exists, so the list holds on the next
# Debian release too.
set -euo pipefail
#
# A fresh Debian 12 (debootstrap's minbase with git, make and ca-certificates)
# needs nothing else: `make check-fresh` proves it.
wanted=(
  # the build: both worlds, the floppy image, the manual pages
  cmake g++ make python3 dosfstools mtools
  # the tests: GoogleTest, DOSBox, the fuzz replay (clang and its sanitizer
  # runtime), another extractor, the processor emulator (whose Python module
  # imports distutils and pkg_resources without depending on them), the
  # browser the web page is tested in
  googletest libgtest-dev dosbox clang libclang-rt-dev unzip
  python3-unicorn python3-distutils python3-pkg-resources chromium
  # the Debian package and its pages: cpack's dpkg-shlibdeps and file, man
  dpkg-dev file man-db
  # the disk's pictures from PNG, the benchmarks' peers and pictures
  python3-pil zip libgif-dev
  "$@")
# The web page's npm ci: Debian's nodejs and npm, unless an npm is there
# already (a Node.js from elsewhere brings its own, which Debian's would fight).
command -v npm >/dev/null 2>&1 || wanted+=(nodejs npm)
missing=()
for package in "${wanted[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not there: run this as root, or install them first." >&2
    exit 1
  fi
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

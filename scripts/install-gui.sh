#!/usr/bin/env bash
# Runs the installer Fitter.exe on the person's desktop: builds it, lays out a
# fresh running system in a temporary folder (or the one OS2_ROOT names, when
# it is not laid out yet) as an installed platform, with the installer's
# files in C:\INSTALL, and starts it there on $DISPLAY. The
# running system is kept afterwards, to look at what was installed.
#
#   scripts/install-gui.sh                 # on the desktop's display
#   OS2_INPUT=wizard.txt OS2_SNAPSHOT_DIR=/tmp/snaps scripts/install-gui.sh
#                                          # driven by an input script (also under Xvfb)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  echo "install-gui: DISPLAY is not set: run it from a desktop session, or under Xvfb (see README.md)" >&2
  exit 2
fi

. scripts/packages.sh
install_packages install-gui "${build_packages[@]}"
# A display nobody can reach ends it here, before anything is built.
python3 -S scripts/display-check.py install-gui
scripts/build.sh install-gui fitter platformfiles
build=$PWD/build

root=${OS2_ROOT:-$(mktemp -d "${TMPDIR:-/tmp}/install-XXXXXX")}
c=$root/drives/c
mkdir -p "$c/INSTALL"
OS2_ROOT=$root "$build/tools/PlatformFiles.exe"
# The installer's source folder: everything build/dist holds.
find "$build/dist" -maxdepth 1 -type f -exec cp {} "$c/INSTALL/" \;
chmod +x "$c/INSTALL/Fitter.exe"

export OS2_ROOT=$root OS2_TRACE=${OS2_TRACE:-$root/trace.log}
echo "Running system in $root; the installer shows on display $DISPLAY"
status=0
env 'PATH=C:\OS2' "$c/INSTALL/Fitter.exe" || status=$?
echo "Fitter.exe ended with status $status; trace: $OS2_TRACE"
exit "$status"

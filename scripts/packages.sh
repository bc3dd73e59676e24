# The Debian packages of the scripts, written once; sourced by demo.sh,
# install-gui.sh and test.sh.
#
# build_packages: what the default preset's tree (build/) configures and
# builds with, its tests and benchmarks included, and what its programs
# draw text with (every face of the layer's table in each style:
# scripts/tests/fonts.py). The demo and install-gui.sh build in that same
# tree as the tests do, so they install the same list: configured without
# the tests' libraries it would be another tree, built a second time for
# the tests.
# scripts/tests/packages.py checks that every package the configure asks
# for is in it.
build_packages=(cmake ninja-build g++ pkg-config python3 libgtest-dev libgmock-dev libbenchmark-dev
                libfreetype-dev libfontconfig-dev libpng-dev libx11-dev libxtst-dev libxfixes-dev
                fonts-dejavu-core fonts-dejavu-extra fonts-liberation2)
# test_packages: the above, and what only the test run needs: a virtual X
# server for the display tests, clang and its fuzzer library for the fuzz
# preset.
test_packages=("${build_packages[@]}" xvfb clang libclang-rt-14-dev)

# install_packages <who> <package>...: installs those of the packages that
# are missing (with sudo unless run as root), naming them on one line.
install_packages() {
  local who=$1
  shift
  local installed missing
  # One query for all: a script that has nothing to install starts at once.
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null | sed -n 's/ install ok installed$//p' || true)
  mapfile -t missing < <(printf '%s\n' "$@" | grep -vxF -f <(printf '%s\n' "$installed") || true)
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "$who: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

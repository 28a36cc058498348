#!/usr/bin/env bash
# Builds the Debian package with CPack, installs it with apt-get on this
# machine, checks that the installed program runs and exports the installed
# sample, and removes the package again, whatever happened.
# Needs root and apt/dpkg; elsewhere it is skipped (exit 77) with the reason.
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1
source=$2
package=folioscope
skip() { echo "SKIP: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v apt-get >/dev/null && command -v dpkg >/dev/null || skip "no apt-get or dpkg on this machine"
command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps (dpkg-dev) is missing: run scripts/install-deps"
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    skip "a $package package is already installed here; not touching it"
fi
[ -e /usr/bin/fscview ] && skip "/usr/bin/fscview exists outside any package; not touching it"

work=$(mktemp -d)
chmod 755 "$work" # apt's sandbox user reads the package from here
installed=no
cleanup() {
    if [ "$installed" = yes ]; then
        timeout 300 apt-get purge -y -q -o DPkg::Lock::Timeout=120 "$package" >"$work/purge.log" 2>&1 ||
            { echo "could not remove $package:" >&2; cat "$work/purge.log" >&2; }
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

timeout 300 cpack -G DEB -B "$work/pkg" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pkg/${package}_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "no package was made" >&2; exit 1; }

# Library dependencies come from dpkg-shlibdeps; the plugins and the libraries
# opened on first use from the package's own list.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libc6 qt6-qpa-plugins libqt6sql6-sqlite \
    libcups2 libmariadb3 libxlsxwriter4 libemf2svg1; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

installed=yes
DEBIAN_FRONTEND=noninteractive timeout 300 apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=120 "$deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "apt-get cannot install the package" >&2; exit 1; }

version=$(grep -o 'Folioscope VERSION [0-9.]*' "$source/CMakeLists.txt" | awk '{print $3}')
/usr/bin/fscview --version | grep -qx "fscview (Folioscope Viewer) $version" ||
    fail "--version of the installed program: $(/usr/bin/fscview --version)"

run=$work/run
mkdir -p "$run"
(cd "$run" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u FOLIOSCOPE_RESOURCE_DIR \
    TMPDIR="$work" FOLIOSCOPE_CONFIG_HOME="$work/config" \
    timeout 60 fscview /usr/share/folioscope/samples/sales.dtt -exporttofile=sales.txt -closewhendone) \
    >"$work/run.log" 2>&1 || fail "the installed program cannot export the sample: $(cat "$work/run.log")"
grep -q 'Sales' "$run/sales.txt" 2>/dev/null || fail "the export of the installed sample is wrong or missing"
[ -e /usr/share/mime/packages/org.folioscope.Viewer.xml ] || fail "no MIME types installed"
grep -q 'application/x-folioscope-template' /usr/share/mime/globs2 || fail "dpkg's trigger did not update the MIME database"

if [ "$failures" -gt 0 ]; then
    echo "deb_test: $failures failures" >&2
    exit 1
fi
echo "deb_test: $deb installs, runs and exports"

#!/usr/bin/env bash
# The Debian package as a user gets it: built, installed into a temporary root, its files and udev
# rule checked, and the installed program run once against the built-in simulated modem.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "package check: $*" >&2
    exit 1
}

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/varnholt_*_amd64.deb)
root=$work/root
dpkg-deb -x "$deb" "$root"

for file in usr/bin/varnholt usr/bin/varnholt-window usr/bin/varnholt-sim \
    usr/share/applications/varnholt.desktop usr/share/icons/hicolor/scalable/apps/varnholt.svg \
    usr/share/icons/hicolor/48x48/apps/varnholt.png usr/share/man/man1/varnholt.1.gz \
    usr/lib/udev/rules.d/60-varnholt.rules usr/share/doc/varnholt/README.md; do
    [[ -e $root/$file ]] || fail "$file is missing"
done
for program in varnholt varnholt-window varnholt-sim; do
    if readelf -S "$root/usr/bin/$program" | grep -F .debug_info >/dev/null; then
        fail "$program is not stripped"
    fi
done
rule=$root/usr/lib/udev/rules.d/60-varnholt.rules
for expected in 'SUBSYSTEM=="tty", ATTRS{idVendor}=="05c6"' 'SUBSYSTEM=="usb"' \
    'ENV{ID_MM_DEVICE_IGNORE}="1"' 'GROUP="dialout"'; do
    grep -qF "$expected" "$rule" || fail "the udev rule lacks $expected"
done
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "no dependency on Qt 6 Widgets"
dpkg-deb -f "$deb" Recommends | grep -q fonts-wqy-microhei || fail "no CJK font recommended"
grep -q '^Exec=varnholt$' "$root/usr/share/applications/varnholt.desktop" || fail "desktop entry"

# The installed program, in its own state and data folders, away from the user's.
VARNHOLT_STATE_DIR=$work/state XDG_DATA_HOME=$work/data \
    "$root/usr/bin/varnholt" --simulate --terminal --yes >"$work/run.log" 2>&1 ||
    { cat "$work/run.log"; fail "the installed program failed"; }
grep -q "Uppdatering klar!" "$work/run.log" || { cat "$work/run.log"; fail "no success message"; }
! grep -q "differs" "$work/run.log" || { cat "$work/run.log"; fail "the simulated modem differs"; }
echo "package check: $(basename "$deb") installs and upgrades the simulated modem"

#!/usr/bin/env bash
# The Debian package as a distribution would judge it: lintian, pedantic and informational tags
# included, finds nothing that is not overridden with its reason, and every program is built with
# the stack protector, which lintian no longer checks.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/varnholt_*_amd64.deb)
status=0
# lintian warns on stderr when it runs as root, as CI does; that is not a finding.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" 2>/dev/null ||
    status=$?
dpkg-deb -x "$deb" "$work/root"
for program in "$work"/root/usr/bin/*; do
    readelf --dyn-syms --wide "$program" | grep __stack_chk_fail >/dev/null ||
        { echo "$(basename "$program") is built without the stack protector"; status=1; }
done
((status == 0)) && echo "lintian: $(basename "$deb") ($(stat -c %s "$deb") bytes) has no finding"
exit "$status"

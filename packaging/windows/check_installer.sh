#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine: a silent install puts the programs, the
# README and UnInstallAll.exe into the program files folder, a Start-menu entry and an entry in
# the installed programs; with --upgrade the installed varnholt.exe upgrades the simulated modem;
# WM_USER+1 to its form starts the installed UnInstallAll.exe; a silent uninstall then removes
# everything the installer put there and keeps the NV backups it finds.
# Usage: check_installer.sh SETUP_EXE DRIVER_EXE OPERATOR_EXE WORK_FOLDER [--upgrade]
set -euo pipefail
setup=$1 driver=$2 operator=$3 work=$4 upgrade=${5:-}
: "${WINEPREFIX:?set WINEPREFIX (./dev test does)}"
folder="$WINEPREFIX/drive_c/Program Files/Varnholt"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Varnholt"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnholt'
installed=(varnholt.exe varnholt-cli.exe README.md UnInstallAll.exe)
fail() {
    echo "installer check: $*" >&2
    exit 1
}
# What an earlier, interrupted run left would pass for this run's install.
remove_install() {
    rm -rf "$folder" "$menu"
    wine reg delete "$key" /f >/dev/null 2>&1 || true
}
remove_install
rm -rf "$work"
mkdir -p "$work"
trap remove_install EXIT

wine "$setup" /S || fail "the silent install ended with $?"
for file in "${installed[@]}"; do
    [[ -f $folder/$file ]] || fail "the install left out $file"
done
[[ -f $menu/Varnholt.lnk ]] || fail "no Start-menu entry"
wine reg query "$key" /v UninstallString 2>/dev/null | grep -qF 'Varnholt\UnInstallAll.exe' ||
    fail "no entry in the installed programs that runs UnInstallAll.exe"

# The program runs from its folder as the Start-menu entry starts it, and writes its NV backups
# there. Without the upgrade a backup stands in for one.
cd "$folder"
if [[ $upgrade == --upgrade ]]; then
    wine ./varnholt.exe --simulate &
    program=$!
    sleep 3
    operator_status=0
    wine "$operator" >"$work/operator.log" 2>&1 || operator_status=$?
    cat "$work/operator.log"
    ((operator_status == 0)) || kill "$program" 2>/dev/null || true
    program_status=0
    wait "$program" || program_status=$?
    ((operator_status == 0 && program_status == 0)) ||
        fail "the installed varnholt.exe did not upgrade the simulated modem (operator $operator_status, program $program_status)"
else
    echo "an NV backup" >Channel1.nvm
fi
[[ -f Channel1.nvm ]] || fail "the upgrade left no NV backup beside the program"

# The uninstaller that WM_USER+1 starts finds the program still running and asks for it to be
# closed, rather than fail to delete it.
wine ./varnholt.exe --simulate &
program=$!
driver_status=0
wine "$driver" >"$work/driver.log" 2>&1 || driver_status=$?
cat "$work/driver.log"
# A driver that did not get to close the program leaves it waiting for an operator.
((driver_status == 0)) || kill "$program" 2>/dev/null || true
wait "$program" || true
((driver_status == 0)) || fail "WM_USER+1 did not start the installed uninstaller"
grep -q "Varnholt körs" "$work/driver.log" || fail "the uninstaller did not see the running program"
cd "$work"

# The uninstaller copies itself away and runs the copy, so that it can delete itself: the one
# started ends at once, and the copy's work is waited for.
wine "$folder/UnInstallAll.exe" /S || fail "the silent uninstall ended with $?"
# It takes the entry last.
for _ in $(seq 300); do
    wine reg query "$key" >/dev/null 2>&1 || break
    sleep 0.2
done
for file in "${installed[@]}"; do
    [[ ! -e $folder/$file ]] || fail "the uninstall left $file"
done
[[ ! -e $menu ]] || fail "the uninstall left the Start-menu entry"
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall left the entry in the installed programs"
[[ -f $folder/Channel1.nvm ]] || fail "the uninstall took the NV backup"
echo "installer check: installed, $([[ $upgrade ]] && echo "upgraded, ")uninstall started by WM_USER+1, uninstalled; kept: $(ls "$folder" | xargs)"

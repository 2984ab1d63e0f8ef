; The Windows installer: varnholt.exe, varnholt-cli.exe and the README in the program files folder,
; a Start-menu entry, an entry in the installed programs, and the uninstaller as UnInstallAll.exe
; in the program's folder, where the window's uninstall request starts it.
; makensis -DVERSION=... -DPROGRAMS=<folder of the two programs> -DREADME=... -DICON=...
;          -DINSTANCE_MUTEX=<the program's single-instance mutex> -DOUTFILE=... varnholt.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Varnholt"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SYNCHRONIZE 0x00100000

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
UninstallCaption "Avinstallera ${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Swedish"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SWEDISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SWEDISH} "FileDescription" "Installation av ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SWEDISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SWEDISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SWEDISH} "LegalCopyright" "© 2026-2027 The Varnholt developers"

; A running program, known by its single-instance mutex, holds its files: asks until it is
; closed, and gives up in a silent run.
!macro WaitForClosedProgram un
Function ${un}WaitForClosedProgram
    ${Do}
        System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${INSTANCE_MUTEX}") p .r0'
        ${If} $0 P= 0
            Return
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r0)'
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "${PRODUCT} körs. Stäng programmet och tryck på Försök igen." /SD IDCANCEL IDRETRY again
        SetErrorLevel 3
        Quit
    again:
    ${Loop}
FunctionEnd
!macroend
!insertmacro WaitForClosedProgram ""
!insertmacro WaitForClosedProgram "un."

Function .onInit
    SetRegView 64
    Call WaitForClosedProgram
FunctionEnd

Section "${PRODUCT}"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${PROGRAMS}\varnholt.exe"
    File "${PROGRAMS}\varnholt-cli.exe"
    File "${README}"
    WriteUninstaller "$INSTDIR\UnInstallAll.exe"

    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\varnholt.exe"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}\Avinstallera ${PRODUCT}.lnk" "$INSTDIR\UnInstallAll.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\varnholt.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\UnInstallAll.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\UnInstallAll.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
    SetRegView 64
    Call un.WaitForClosedProgram
FunctionEnd

; Only what the installer put there goes: the NV backups, the records database and the action
; logs that the program writes into its folder stay, and with them the folder.
Section "Uninstall"
    SetShellVarContext all
    Delete "$INSTDIR\varnholt.exe"
    Delete "$INSTDIR\varnholt-cli.exe"
    Delete "$INSTDIR\README.md"
    Delete "$INSTDIR\UnInstallAll.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\Avinstallera ${PRODUCT}.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${If} ${FileExists} "$INSTDIR\*.*"
        DetailPrint "Kvar i $INSTDIR: NV-säkerhetskopior, körningsposter och loggar."
        MessageBox MB_OK|MB_ICONINFORMATION \
            "${PRODUCT} är avinstallerat. NV-säkerhetskopiorna, körningsposterna och loggarna finns kvar i $INSTDIR." \
            /SD IDOK
    ${EndIf}
SectionEnd

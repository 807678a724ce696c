; The installer and uninstaller for Movrane's users, built by scripts/package:
;
;   makensis -DVERSION=1.2.0.3 -DSTAGE=<folder with the package's files>
;            -DLICENCE_PAGE_EN=<text> -DLICENCE_PAGE_DE=<text>
;            -DSOURCE_FILES=<.nsh naming the files of STAGE\sources>
;            -DOUTFILE=<setup.exe> installer/vantrel.nsi
;
; Vantrel.dll goes into the folder where Movrane looks for its output
; plug-ins, BLADEENC.DLL beside Movrane's program file (Movrane.exe), where
; the library search finds it first. The uninstaller, INSTALL.txt, the
; licence and (if chosen) the sources go into Vantrel's own folder. A file of
; another origin in the way is moved aside and put back by the uninstaller.
; What was installed and moved aside is recorded under kRecordKey, so that
; the uninstaller removes exactly that and nothing else.
;
; Command line (the folders may also be given without /S):
;   /S                   silent
;   /PLUGINDIR=folder    Movrane's plug-in folder (default: Movrane's folder)
;   /NOHOST              without vantrel-host.exe
;   /SOURCES             with the sources (LAME's and Vantrel's)
;   /LANG=de or /LANG=en (or 1031, 1033) the language; by default that of
;                        Windows' user interface, English where it is neither
;   /D=folder            Movrane's folder; last, unquoted, as NSIS wants it
; Exit codes: 0 installed; 1 cancelled; 2 refused (a folder missing, not
; writable or without Movrane.exe, another installation in the way, a bad
; option), nothing changed; 3 a file could not be written.
; The uninstaller: 0 all removed and restored; 3 something was already gone,
; changed or could not be removed (each one reported). It speaks the
; language the installation was made in (or the one of its own /LANG=).
;
; Installed over an earlier Vantrel (the same folders; a newer or the same
; version), the installer replaces the files it installs, removes those of
; the earlier installation it no longer installs, and keeps the record of
; what was moved aside, for the uninstaller to put back.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!ifndef VERSION | STAGE | OUTFILE | LICENCE_PAGE_EN | LICENCE_PAGE_DE | SOURCE_FILES
  !error "define VERSION, STAGE, OUTFILE, LICENCE_PAGE_EN, LICENCE_PAGE_DE and SOURCE_FILES"
!endif

!define kProduct "Vantrel"
!define kMovraneProgram "Movrane.exe"
!define kEncoderLibrary "BLADEENC.DLL"
!define kUninstallKey "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"
!define kRecordKey "Software\Vantrel\Installation"
; The suffix of a file moved aside; a number follows when the name is taken.
!define kMovedAsideSuffix ".before-vantrel"
!define kExitRefused 2
!define kExitFileError 3

Name "Vantrel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Movrane"
InstallDirRegKey HKLM "${kRecordKey}" "MovraneFolder"
BrandingText "Vantrel ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "Vantrel"
VIAddVersionKey /LANG=1033 "FileDescription" "Vantrel ${VERSION} setup: MP3 output plug-in for Movrane"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "BLADEENC.DLL contains LAME (GNU LGPL)"

Var PluginDir
Var VantrelDir
Var Problems ; the uninstaller's report of what it could not do

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_LICENSEPAGE_TEXT_TOP "$(kLicenceTop)"
!insertmacro MUI_PAGE_LICENSE "$(kLicencePage)"
!insertmacro MUI_PAGE_COMPONENTS

!define MUI_PAGE_HEADER_TEXT "$(kMovraneFolderHeader)"
!define MUI_PAGE_HEADER_SUBTEXT "$(kMovraneFolderSubheader)"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(kMovraneFolderTop)"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "$(kMovraneFolderDestination)"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveMovraneFolderPage
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_HEADER_TEXT "$(kPluginFolderHeader)"
!define MUI_PAGE_HEADER_SUBTEXT "$(kPluginFolderSubheader)"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(kPluginFolderTop)"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "$(kPluginFolderDestination)"
!define MUI_DIRECTORYPAGE_VARIABLE $PluginDir
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeavePluginFolderPage
!insertmacro MUI_PAGE_DIRECTORY

!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(kFinishText)"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the one for a Windows of any other language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!include "languages\english.nsh"
!include "languages\german.nsh"
LicenseLangString kLicencePage ${LANG_ENGLISH} "${LICENCE_PAGE_EN}"
LicenseLangString kLicencePage ${LANG_GERMAN} "${LICENCE_PAGE_DE}"
; The package's sources\ folder, one file each: !insertmacro SOURCE_FILES MACRO.
!include "${SOURCE_FILES}"

; ---- shared by the installer and the uninstaller ----

; A message: in a box, or on stderr when silent (for the administrator's log).
!macro DEFINE_REPORT prefix
Function ${prefix}Report
  Exch $0
  Push $1
  Push $2
  Push $3
  ${If} ${Silent}
    System::Call 'kernel32::GetStdHandle(i -12) p .r1'
    StrCpy $2 "$(kReportPrefix)$0$\r$\n"
    System::Call 'kernel32::lstrlenA(m r2) i .r3'
    System::Call 'kernel32::WriteFile(p r1, m r2, i r3, *i .r3, p 0)'
  ${Else}
    MessageBox MB_OK|MB_ICONEXCLAMATION "$0"
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_REPORT ""
!insertmacro DEFINE_REPORT "un."

; Pushes 1 when the library's version resource carries Vantrel's mark (the
; product name "Vantrel", as vantrel-host info reads it), else 0.
!macro DEFINE_IS_VANTREL_LIBRARY prefix
Function ${prefix}IsVantrelLibrary
  Exch $0 ; the path
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $4 0
  System::Call 'version::GetFileVersionInfoSizeW(w r0, *i .r1) i .r1'
  ${If} $1 > 0
    System::Alloc $1
    Pop $2
    System::Call 'version::GetFileVersionInfoW(w r0, i 0, i r1, p r2) i .r3'
    ${If} $3 <> 0
      System::Call 'version::VerQueryValueW(p r2, w "\StringFileInfo\040904B0\ProductName", *p .r1, *i .r3) i .r3'
      ${If} $3 <> 0
        System::Call '*$1(&w64 .r3)'
        ${If} $3 == "${kProduct}"
          StrCpy $4 1
        ${EndIf}
      ${EndIf}
    ${EndIf}
    System::Free $2
  ${EndIf}
  StrCpy $0 $4
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro DEFINE_IS_VANTREL_LIBRARY ""
!insertmacro DEFINE_IS_VANTREL_LIBRARY "un."

; ---- the installer ----

; Pushes "" when the folder may be used, else what is wrong with it.
; $0: the folder, $1: 1 when it must hold Movrane's program file.
Function CheckFolder
  Push $2
  ${If} $0 == ""
    StrCpy $2 "$(kNoFolder)"
  ${ElseIfNot} ${FileExists} "$0\*.*"
    StrCpy $2 "$(kFolderMissing)"
  ${ElseIf} $1 == 1
  ${AndIfNot} ${FileExists} "$0\${kMovraneProgram}"
    StrCpy $2 "$(kNoMovrane)"
  ${Else}
    ; Writable only if a file of a fresh name can be made there.
    ClearErrors
    GetTempFileName $2 "$0"
    ${If} ${Errors}
    ${OrIf} $2 == ""
      StrCpy $2 "$(kNotWritable)"
    ${Else}
      Delete $2
      StrCpy $2 ""
    ${EndIf}
  ${EndIf}
  Exch $2
FunctionEnd

; Pushes "" when no other installation is in the way, else why not.
Function CheckEarlierInstallation
  Push $2
  Push $3
  StrCpy $3 ""
  ReadRegStr $2 HKLM "${kRecordKey}" "MovraneFolder"
  ${If} $2 != ""
  ${AndIf} $2 != $INSTDIR
    StrCpy $3 "$(kOtherMovrane)"
  ${EndIf}
  ReadRegStr $2 HKLM "${kRecordKey}" "PlugInFolder"
  ${If} $3 == ""
  ${AndIf} $2 != ""
  ${AndIf} $2 != $PluginDir
    StrCpy $3 "$(kOtherPluginFolder)"
  ${EndIf}
  Pop $2
  Exch $3
FunctionEnd

Function LeaveMovraneFolderPage
  StrCpy $0 $INSTDIR
  StrCpy $1 1
  Call CheckFolder
  Pop $0
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "$0"
    Abort
  ${EndIf}
  ${If} $PluginDir == ""
    StrCpy $PluginDir $INSTDIR
  ${EndIf}
FunctionEnd

; The plug-in folder without a trailing backslash, the way $INSTDIR comes
; and the record compares it.
Function NormalizePluginDir
  Push $0
  Push $1
  ${If} $PluginDir != ""
    StrCpy $0 $PluginDir 1 -1
    StrLen $1 $PluginDir
    ${If} $0 == "\"
    ${AndIf} $1 > 3
      StrCpy $PluginDir $PluginDir -1
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

Function LeavePluginFolderPage
  Call NormalizePluginDir
  StrCpy $0 $PluginDir
  StrCpy $1 0
  Call CheckFolder
  Pop $0
  ${If} $0 == ""
    Call CheckEarlierInstallation
    Pop $0
  ${EndIf}
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "$0"
    Abort
  ${EndIf}
FunctionEnd

Function Refuse
  Exch $0
  Push $0
  Call Report
  SetErrorLevel ${kExitRefused}
  Quit
FunctionEnd


; Records a file as installed by Vantrel (the uninstaller removes it), and
; as installed by this run (see the section after an earlier installation).
!macro RECORD_FILE path
  WriteRegStr HKLM "${kRecordKey}\Files" "${path}" ""
  WriteRegStr HKLM "${kRecordKey}\Installing" "${path}" ""
!macroend

; Installs one file from the stage into a folder. A file of that name that
; this installation did not put there is first moved aside to a fresh name
; and recorded, so that the uninstaller puts it back.
; $0: folder, $1: file name.
Function MoveAsideIfForeign
  Push $2
  Push $3
  Push $4
  Push $5
  ${If} ${FileExists} "$0\$1"
    ClearErrors
    ReadRegStr $2 HKLM "${kRecordKey}\Files" "$0\$1"
    ${If} ${Errors}
      StrCpy $3 0 ; not ours: move it aside
    ${Else}
      StrCpy $3 1 ; ours from before, unless replaced by hand since
      ${If} $1 == "${kEncoderLibrary}"
        Push "$0\$1"
        Call IsVantrelLibrary
        Pop $3
      ${EndIf}
    ${EndIf}
    ${If} $3 == 0
      StrCpy $4 "$0\$1${kMovedAsideSuffix}"
      StrCpy $5 1
      ${DoWhile} ${FileExists} $4
        IntOp $5 $5 + 1
        StrCpy $4 "$0\$1${kMovedAsideSuffix}-$5"
      ${Loop}
      StrCpy $5 ""
      ${If} $1 == "${kEncoderLibrary}"
        ClearErrors
        GetDLLVersion "$0\$1" $R8 $R9
        ${If} ${Errors}
          StrCpy $5 "$(kNoVersionInfo)"
        ${Else}
          IntOp $R6 $R8 / 0x00010000
          IntOp $R7 $R8 & 0x0000FFFF
          IntOp $R8 $R9 / 0x00010000
          IntOp $R9 $R9 & 0x0000FFFF
          StrCpy $5 "$(kVersionInfo)"
        ${EndIf}
      ${EndIf}
      ClearErrors
      Rename "$0\$1" $4
      ${If} ${Errors}
        Push "$(kCannotMoveAside)"
        Call Report
        SetErrorLevel ${kExitFileError}
        Abort
      ${EndIf}
      WriteRegStr HKLM "${kRecordKey}\MovedAside" "$0\$1" $4
      DetailPrint "$(kMovedAsideDetail)"
      ${If} $1 == "${kEncoderLibrary}"
        MessageBox MB_OK|MB_ICONINFORMATION "$(kMovedAsideMessage)" /SD IDOK
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
FunctionEnd

; `subfolder` is the file's folder in the package ("" or with a trailing backslash).
!macro INSTALL_FILE folder subfolder name
  StrCpy $0 "${folder}"
  StrCpy $1 "${name}"
  Call MoveAsideIfForeign
  SetOutPath "${folder}"
  ClearErrors
  File "${STAGE}\${subfolder}${name}"
  ${If} ${Errors}
    Push "$(kCannotWrite)" ; $0 and $1 are still the folder and the name
    Call Report
    SetErrorLevel ${kExitFileError}
    Abort
  ${EndIf}
  !insertmacro RECORD_FILE "${folder}\${name}"
!macroend

!macro INSTALL_SOURCE_FILE name
  !insertmacro INSTALL_FILE "$VantrelDir\sources" "sources\" "${name}"
!macroend

; A silent install checks the folders first, in the language chosen (which
; .onInit cannot do yet); with pages, their leave functions do it.
Section "-refuse what cannot be installed"
  ${If} ${Silent}
    ${If} $PluginDir == ""
      StrCpy $PluginDir $INSTDIR
    ${EndIf}
    StrCpy $0 $INSTDIR
    StrCpy $1 1
    Call CheckFolder
    Pop $0
    ${If} $0 == ""
      StrCpy $0 $PluginDir
      StrCpy $1 0
      Call CheckFolder
      Pop $0
    ${EndIf}
    ${If} $0 == ""
      Call CheckEarlierInstallation
      Pop $0
    ${EndIf}
    ${If} $0 != ""
      Push $0
      Call Refuse
    ${EndIf}
  ${EndIf}
SectionEnd

Section "$(kSectionCore)" SectionCore
  SectionIn RO
  ; This run's record of what it installs starts empty.
  DeleteRegKey HKLM "${kRecordKey}\Installing"
  WriteRegStr HKLM "${kRecordKey}" "Language" $LANGUAGE
  WriteRegStr HKLM "${kRecordKey}" "MovraneFolder" $INSTDIR
  WriteRegStr HKLM "${kRecordKey}" "PlugInFolder" $PluginDir
  WriteRegStr HKLM "${kRecordKey}" "VantrelFolder" $VantrelDir
  !insertmacro INSTALL_FILE $PluginDir "" "Vantrel.dll"
  !insertmacro INSTALL_FILE $INSTDIR "" "${kEncoderLibrary}"

  CreateDirectory $VantrelDir
  !insertmacro INSTALL_FILE $VantrelDir "" "INSTALL.txt"
  !insertmacro INSTALL_FILE $VantrelDir "" "LICENSE-LAME.txt"
  !insertmacro INSTALL_FILE $VantrelDir "" "LICENSE-FLAC.txt"
  !insertmacro INSTALL_FILE $VantrelDir "" "LICENSE-WavPack.txt"
  !insertmacro INSTALL_FILE $VantrelDir "" "LICENSE-libyaml.txt"
  WriteUninstaller "$VantrelDir\uninstall.exe"
  !insertmacro RECORD_FILE "$VantrelDir\uninstall.exe"

  WriteRegStr HKLM "${kUninstallKey}" "DisplayName" "$(kDisplayName)"
  WriteRegStr HKLM "${kUninstallKey}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${kUninstallKey}" "Publisher" "Vantrel"
  WriteRegStr HKLM "${kUninstallKey}" "InstallLocation" $VantrelDir
  WriteRegStr HKLM "${kUninstallKey}" "UninstallString" '"$VantrelDir\uninstall.exe"'
  WriteRegStr HKLM "${kUninstallKey}" "QuietUninstallString" '"$VantrelDir\uninstall.exe" /S'
  WriteRegStr HKLM "${kUninstallKey}" "DisplayIcon" "$VantrelDir\uninstall.exe"
  WriteRegDWORD HKLM "${kUninstallKey}" "NoModify" 1
  WriteRegDWORD HKLM "${kUninstallKey}" "NoRepair" 1
SectionEnd

Section "$(kSectionHost)" SectionHost
  !insertmacro INSTALL_FILE $PluginDir "" "vantrel-host.exe"
SectionEnd

Section /o "$(kSectionSources)" SectionSources
  CreateDirectory "$VantrelDir\sources"
  !insertmacro SOURCE_FILES INSTALL_SOURCE_FILE
SectionEnd

; What an earlier installation put there and this one did not install (the
; host or the sources left out now, an earlier version's source files) is
; removed; an earlier BLADEENC.DLL replaced by hand since stays.
Section "-after an earlier installation"
  StrCpy $R0 0
  ${Do}
    EnumRegValue $R1 HKLM "${kRecordKey}\Files" $R0
    ${If} $R1 == ""
      ${Break}
    ${EndIf}
    ClearErrors
    ReadRegStr $R2 HKLM "${kRecordKey}\Installing" $R1
    ${IfNot} ${Errors}
      IntOp $R0 $R0 + 1 ; installed now: kept
      ${Continue}
    ${EndIf}
    StrCpy $R3 1
    ${GetFileName} $R1 $R2
    ${If} $R2 == "${kEncoderLibrary}"
    ${AndIf} ${FileExists} $R1
      Push $R1
      Call IsVantrelLibrary
      Pop $R3
    ${EndIf}
    ${If} $R3 == 1
    ${AndIf} ${FileExists} $R1
      Delete $R1
      DetailPrint "$(kRemovedEarlier)"
    ${EndIf}
    DeleteRegValue HKLM "${kRecordKey}\Files" $R1 ; the next value moves up to $R0
  ${Loop}
  DeleteRegKey HKLM "${kRecordKey}\Installing"
  RMDir "$VantrelDir\sources"
SectionEnd

; /LANG= on the command line: sets $LANGUAGE, or refuses a value it does not
; know. Called from .onInit: NSIS takes up a language set there only once
; .onInit has returned, so texts shown from .onInit itself are still in the
; language of Windows' user interface.
!macro DEFINE_LANGUAGE_OPTION prefix
Function ${prefix}LanguageOption
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/LANG=" $R1
  ${IfNot} ${Errors}
    ${If} $R1 == "de"
    ${OrIf} $R1 == "${LANG_GERMAN}"
      StrCpy $LANGUAGE ${LANG_GERMAN}
    ${ElseIf} $R1 == "en"
    ${OrIf} $R1 == "${LANG_ENGLISH}"
      StrCpy $LANGUAGE ${LANG_ENGLISH}
    ${Else}
      Push "$(kBadLanguage)"
      Call ${prefix}Report
      SetErrorLevel ${kExitRefused}
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_LANGUAGE_OPTION ""
!insertmacro DEFINE_LANGUAGE_OPTION "un."

; Sections are known by now: the command line can select them.
Function .onInit
  Call LanguageOption
  StrCpy $VantrelDir "$PROGRAMFILES\Vantrel"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PLUGINDIR=" $R1
  ${IfNot} ${Errors}
    StrCpy $PluginDir $R1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/NOHOST" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SectionHost}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/SOURCES" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionSources}
  ${EndIf}
  ; A previous installation's plug-in folder is the natural default.
  ${If} $PluginDir == ""
    ReadRegStr $PluginDir HKLM "${kRecordKey}" "PlugInFolder"
    ReadRegStr $R1 HKLM "${kRecordKey}" "MovraneFolder"
    ${If} $R1 != $INSTDIR
      StrCpy $PluginDir ""
    ${EndIf}
  ${EndIf}

  Call NormalizePluginDir
FunctionEnd
; ---- the uninstaller ----

; The installation's language, unless /LANG= names another.
Function un.onInit
  ReadRegStr $0 HKLM "${kRecordKey}" "Language"
  ${If} $0 == ${LANG_GERMAN}
  ${OrIf} $0 == ${LANG_ENGLISH}
    StrCpy $LANGUAGE $0
  ${EndIf}
  Call un.LanguageOption
FunctionEnd

Function un.NoteProblem
  Exch $0
  ${If} $Problems == ""
    StrCpy $Problems "$0"
  ${Else}
    StrCpy $Problems "$Problems$\r$\n$0"
  ${EndIf}
  DetailPrint "$0"
  Pop $0
FunctionEnd

Section "Uninstall"
  StrCpy $Problems ""
  ReadRegStr $VantrelDir HKLM "${kRecordKey}" "VantrelFolder"

  ; Every file recorded as installed: removed if it is still there. A
  ; BLADEENC.DLL that is no longer Vantrel's was put there by hand: kept.
  StrCpy $R0 0
  ${Do}
    EnumRegValue $R1 HKLM "${kRecordKey}\Files" $R0
    ${If} $R1 == ""
      ${Break}
    ${EndIf}
    IntOp $R0 $R0 + 1
    ${GetFileName} $R1 $R2
    ${IfNot} ${FileExists} $R1
      Push "$(kGoneAlready)"
      Call un.NoteProblem
      ${Continue}
    ${EndIf}
    ${If} $R2 == "${kEncoderLibrary}"
      Push $R1
      Call un.IsVantrelLibrary
      Pop $R3
      ${If} $R3 == 0
        Push "$(kNoLongerOurs)"
        Call un.NoteProblem
        ${Continue}
      ${EndIf}
    ${EndIf}
    ClearErrors
    Delete $R1
    ${If} ${Errors}
      Push "$(kCannotRemove)"
      Call un.NoteProblem
    ${Else}
      DetailPrint "$(kRemoved)"
    ${EndIf}
  ${Loop}

  ; What the installer moved aside goes back under its own name.
  StrCpy $R0 0
  ${Do}
    EnumRegValue $R1 HKLM "${kRecordKey}\MovedAside" $R0
    ${If} $R1 == ""
      ${Break}
    ${EndIf}
    IntOp $R0 $R0 + 1
    ReadRegStr $R2 HKLM "${kRecordKey}\MovedAside" $R1
    ${IfNot} ${FileExists} $R2
      Push "$(kMovedAsideGone)"
      Call un.NoteProblem
    ${ElseIf} ${FileExists} $R1
      Push "$(kExistsAgain)"
      Call un.NoteProblem
    ${Else}
      ClearErrors
      Rename $R2 $R1
      ${If} ${Errors}
        Push "$(kCannotRenameBack)"
        Call un.NoteProblem
      ${Else}
        DetailPrint "$(kPutBack)"
      ${EndIf}
    ${EndIf}
  ${Loop}

  ${If} $VantrelDir != ""
    RMDir "$VantrelDir\sources"
    RMDir $VantrelDir
  ${EndIf}
  DeleteRegKey HKLM "${kRecordKey}"
  DeleteRegKey /ifempty HKLM "Software\Vantrel"
  DeleteRegKey HKLM "${kUninstallKey}"
  ; The settings (Movrane's and vantrel-host's) stay as the user left them.

  ${If} $Problems != ""
    Push "$(kUninstalledBut)"
    Call un.Report
    SetErrorLevel ${kExitFileError}
  ${EndIf}
SectionEnd

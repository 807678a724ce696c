#!/usr/bin/env python3
"""The installer and uninstaller as an administrator meets them, under Wine.

    installer_test.py --setup SETUP.exe --stage FOLDER --prefix FOLDER
                      --wine-run WINE_RUN --fake-library DLL
                      --makensis MAKENSIS --script vantrel.nsi --language de|en

Makes a fresh Wine prefix in FOLDER (removed first), lays out a scratch
Movrane folder in it (a Movrane.exe, a settings file of Movrane's and another
program's BLADEENC.DLL) and then, silently, as a deployment script would:
installs, encodes a real MP3 with the installed vantrel-host.exe, installs
again over it, uninstalls, and checks that every file of the folder is as it
was (names and SHA-256). Then the refusals (a missing folder, one without
Movrane.exe, a language it does not speak), an uninstall after files were
removed and replaced by hand, and an upgrade from an older version (built
here from the same script with another version and other files).

Run under Wine's locale for --language (LANG, LC_ALL): the installer speaks
the language of Windows' user interface, so each message checked is the
one of that language; /LANG= chooses the other.
Prints each fault and exits with 1 if there was one.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

EXIT_REFUSED = 2
EXIT_PROBLEMS = 3

# What the installer and the uninstaller say, by language; the refusals go
# to stderr in the Windows code page (1252 for both).
MESSAGES = {
    "en": {
        "prefix": "Vantrel setup: ",
        "missing": "The folder C:\\No Such Folder does not exist.",
        "no_movrane": "holds no Movrane.exe: choose the folder of Movrane's program file.",
        "gone": "vantrel-host.exe was gone already.",
        "not_ours": "BLADEENC.DLL is no longer the one Vantrel installed: left in place.",
        "uninstalled_but": "Vantrel was uninstalled, but:",
    },
    "de": {
        "prefix": "Vantrel-Setup: ",
        "missing": "Der Ordner C:\\No Such Folder existiert nicht.",
        "no_movrane": "liegt keine Movrane.exe: Wählen Sie den Ordner von Movranes Programmdatei.",
        "gone": "vantrel-host.exe war bereits entfernt.",
        "not_ours": "BLADEENC.DLL ist nicht mehr die Datei, die Vantrel installiert hat: "
                    "Sie bleibt, wo sie ist.",
        "uninstalled_but": "Vantrel wurde deinstalliert, aber:",
    },
}


def wine_environment(wine_run, prefix):
    """The Wine environment as the build's wine-run sets it, for this prefix."""
    printed = subprocess.run([wine_run, "--environment"], capture_output=True, text=True,
                             check=True, env=dict(os.environ, VANTREL_WINEPREFIX=prefix)).stdout
    environment = {}
    for line in printed.splitlines():
        name, value = line[len("export "):].split("=", 1)
        environment[name] = value[1:-1].replace("'\\''", "'")
    return environment


class Prefix:
    """A Wine prefix of its own, with its own wine server."""

    def __init__(self, folder, wine_run):
        self.folder = os.path.abspath(folder)
        self.env = dict(os.environ, **wine_environment(wine_run, self.folder))
        shutil.rmtree(self.folder, ignore_errors=True)
        subprocess.run(["wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False, timeout=300)

    def unix_path(self, windows_path):
        assert windows_path[:3].upper() == "C:\\", windows_path
        return os.path.join(self.folder, "drive_c", *windows_path[3:].split("\\"))

    def run(self, *args, cwd=None):
        result = subprocess.run(["wine", *args], env=self.env, cwd=cwd, capture_output=True,
                                timeout=300)
        return (result.returncode, result.stdout.decode("latin-1"),
                result.stderr.decode("latin-1"))

    def run_raw(self, command_line):
        """Runs one command line exactly as typed (NSIS reads /D= and _?=
        unquoted, to the end of the line), from a batch file, which waits for
        a windowed program too. Returns the exit code and its stderr."""
        with open(self.unix_path("C:\\command.bat"), "w", newline="\r\n") as batch:
            batch.write("@echo off\n")
            batch.write(f"{command_line} 2> C:\\command-stderr.txt\n")
            batch.write("exit /b %errorlevel%\n")
        code, _, _ = self.run("cmd", "/c", "C:\\command.bat")
        with open(self.unix_path("C:\\command-stderr.txt"), encoding="cp1252") as file:
            err = file.read()
        os.remove(self.unix_path("C:\\command.bat"))
        os.remove(self.unix_path("C:\\command-stderr.txt"))
        return code, err

    def registry_key_exists(self, key):
        code, _, _ = self.run("reg", "query", key)
        return code == 0

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False)
        subprocess.run(["wineserver", "-w"], env=self.env, check=False)


def snapshot(folder):
    """{relative path: SHA-256} of every file below the folder."""
    files = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as file:
                files[os.path.relpath(path, folder)] = hashlib.sha256(file.read()).hexdigest()
    return files


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


class Checks:
    def __init__(self):
        self.faults = []

    def expect(self, condition, message):
        if not condition:
            self.faults.append(message)
            print("FAULT: " + message)
        return condition

    def expect_same_files(self, before, after, what):
        for name in sorted(set(before) | set(after)):
            if name not in after:
                self.expect(False, f"{what}: {name} is missing")
            elif name not in before:
                self.expect(False, f"{what}: {name} was left behind")
            else:
                self.expect(before[name] == after[name], f"{what}: {name} has other contents")


UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel"
HOST_SETTINGS_KEY = "HKCU\\Software\\Vantrel Host"
MOVRANE = "C:\\Program Files\\Movrane"
VANTREL = "C:\\Program Files\\Vantrel"


def uninstall(prefix):
    """Runs the uninstaller silently and waits for it. The uninstaller
    normally copies itself to the temporary folder and returns at once; run
    from a copy with _?= it works in place, and the original can go."""
    original = prefix.unix_path(VANTREL + "\\uninstall.exe")
    if not os.path.exists(original):
        return None, "no uninstall.exe"
    copy_folder = prefix.unix_path("C:\\uninstaller-copy")
    os.makedirs(copy_folder, exist_ok=True)
    shutil.copy(original, os.path.join(copy_folder, "uninstall.exe"))
    result = prefix.run_raw("C:\\uninstaller-copy\\uninstall.exe /S _?=" + VANTREL)
    shutil.rmtree(copy_folder)
    return result


def make_movrane_folder(prefix, folder, foreign_library):
    path = prefix.unix_path(folder)
    os.makedirs(path, exist_ok=True)
    # What counts as Movrane's folder: it holds Movrane.exe.
    with open(os.path.join(path, "Movrane.exe"), "wb") as file:
        file.write(b"MZ stand-in for Movrane's program file")
    with open(os.path.join(path, "Movrane.ini"), "w") as file:
        file.write("[Output]\nPlugIn=Vantrel.dll\n")
    if foreign_library:
        shutil.copy(foreign_library, os.path.join(path, "BLADEENC.DLL"))
    return path


def check_install_encode_reinstall_uninstall(prefix, setup, fake_library, checks, stage):
    movrane = make_movrane_folder(prefix, MOVRANE, fake_library)
    before = snapshot(movrane)

    code, err = prefix.run_raw(f"{setup} /S /D={MOVRANE}")
    checks.expect(code == 0, f"silent install: exit code {code}, stderr {err!r}")
    for name in ("Vantrel.dll", "BLADEENC.DLL", "vantrel-host.exe"):
        checks.expect(os.path.exists(os.path.join(movrane, name)), f"install: no {name}")
        if os.path.exists(os.path.join(movrane, name)):
            checks.expect(sha256(os.path.join(movrane, name)) == sha256(os.path.join(stage, name)),
                          f"install: {name} is not the package's")
    moved_aside = os.path.join(movrane, "BLADEENC.DLL.before-vantrel")
    checks.expect(os.path.exists(moved_aside) and sha256(moved_aside) == sha256(fake_library),
                  "install: the other BLADEENC.DLL was not moved aside intact")
    for name in ("uninstall.exe", "INSTALL.txt", "LICENSE-LAME.txt", "LICENSE-FLAC.txt",
                 "LICENSE-WavPack.txt", "LICENSE-libyaml.txt"):
        checks.expect(os.path.exists(prefix.unix_path(VANTREL + "\\" + name)),
                      f"install: no {name} in Vantrel's folder")
    checks.expect(not os.path.exists(prefix.unix_path(VANTREL + "\\sources")),
                  "install: the sources were installed without /SOURCES")
    code, entry, _ = prefix.run("reg", "query", UNINSTALL_KEY)
    checks.expect(code == 0 and "Vantrel" in entry
                  and f'"{VANTREL}\\uninstall.exe" /S' in entry,
                  f"install: the entry in Add/Remove Programs is not as expected: {entry!r}")

    # vantrel-host from Movrane's folder: the library found is the installed one.
    host = MOVRANE + "\\vantrel-host.exe"
    code, out, err = prefix.run(host, "info", cwd=movrane)
    checks.expect(code == 0 and f"Encoder:      {MOVRANE}\\BLADEENC.DLL" in out
                  and "build:      Vantrel's own" in out,
                  f"installed vantrel-host info: exit code {code}, output {out!r} {err!r}")
    wav, mp3 = "C:\\tone.wav", "C:\\tone.mp3"
    code, _, err = prefix.run(host, "synth", wav, "--seconds", "3", cwd=movrane)
    checks.expect(code == 0, f"vantrel-host synth: exit code {code}, {err!r}")
    code, _, err = prefix.run(host, "encode", wav, mp3, "--title", "Installed", cwd=movrane)
    checks.expect(code == 0, f"vantrel-host encode: exit code {code}, {err!r}")
    mp3_path = prefix.unix_path("C:\\tone.mp3")
    decoded = subprocess.run(["mpg123", "-q", "-s", mp3_path], capture_output=True)
    # 3 s of stereo at 44100 Hz, 16 bits: LAME adds a little delay and padding.
    decoded_seconds = len(decoded.stdout) / (44100 * 4)
    checks.expect(decoded.returncode == 0 and 2.9 < decoded_seconds < 3.2,
                  f"the installed encoder's MP3 decodes to {decoded_seconds:.3f} s, not 3")
    code, _, err = prefix.run(host, "config", "CRC=on", cwd=movrane)
    checks.expect(code == 0, f"vantrel-host config: exit code {code}, {err!r}")

    installed = snapshot(movrane)
    code, err = prefix.run_raw(f"{setup} /S /D={MOVRANE}")
    checks.expect(code == 0, f"second install: exit code {code}, stderr {err!r}")
    checks.expect_same_files(installed, snapshot(movrane), "second install over the first")

    code, err = uninstall(prefix)
    checks.expect(code == 0, f"uninstall: exit code {code}, stderr {err!r}")
    checks.expect_same_files(before, snapshot(movrane), "Movrane's folder after the uninstall")
    checks.expect(not os.path.exists(prefix.unix_path(VANTREL)),
                  "uninstall: Vantrel's folder is still there")
    checks.expect(not prefix.registry_key_exists(UNINSTALL_KEY),
                  "uninstall: the Add/Remove Programs entry is still there")
    checks.expect(prefix.registry_key_exists(HOST_SETTINGS_KEY),
                  "uninstall: the user's settings are gone")
    shutil.rmtree(movrane)


def check_refusals(prefix, setup, checks, language):
    texts = MESSAGES[language]
    other = "en" if language == "de" else "de"
    program_files = prefix.unix_path("C:\\Program Files")
    before = snapshot(program_files)
    # In the language of Windows' user interface, or the one asked for.
    for option, expected in (("", MESSAGES[language]), (f"/LANG={other} ", MESSAGES[other]),
                             (f"/LANG={language} ", MESSAGES[language])):
        code, err = prefix.run_raw(f"{setup} /S {option}/D=C:\\No Such Folder")
        checks.expect(code == EXIT_REFUSED
                      and err.strip() == expected["prefix"] + expected["missing"],
                      f"missing folder ({option or 'no /LANG='}): exit code {code}, "
                      f"stderr {err!r}")
    code, err = prefix.run_raw(f"{setup} /S /LANG=fr /D={MOVRANE}")
    checks.expect(code == EXIT_REFUSED and "/LANG=" in err and "fr" in err,
                  f"unknown /LANG=: exit code {code}, stderr {err!r}")
    empty = prefix.unix_path("C:\\Program Files\\Not Movrane")
    os.makedirs(empty)
    code, err = prefix.run_raw(f"{setup} /S /D=C:\\Program Files\\Not Movrane")
    checks.expect(code == EXIT_REFUSED and texts["no_movrane"] in err,
                  f"folder without Movrane.exe: exit code {code}, stderr {err!r}")
    checks.expect(os.listdir(empty) == [], "refused install: files were written")
    os.rmdir(empty)
    movrane = make_movrane_folder(prefix, MOVRANE, None)
    code, err = prefix.run_raw(f"{setup} /S /PLUGINDIR=\"C:\\No Such Plugins\" /D={MOVRANE}")
    checks.expect(code == EXIT_REFUSED and texts["missing"].replace("Folder", "Plugins") in err,
                  f"missing plug-in folder: exit code {code}, stderr {err!r}")
    shutil.rmtree(movrane)
    checks.expect_same_files(before, snapshot(program_files), "refused installs")
    checks.expect(not prefix.registry_key_exists(UNINSTALL_KEY),
                  "refused install: registered in Add/Remove Programs")


def check_uninstall_after_hand_changes(prefix, setup, fake_library, checks, stage, language):
    texts = MESSAGES[language]
    movrane = make_movrane_folder(prefix, MOVRANE, None)
    plugins = prefix.unix_path(MOVRANE + "\\Plugins")
    os.makedirs(plugins)
    before = snapshot(movrane)
    # The plug-in folder given with a trailing backslash, as typed by hand.
    code, err = prefix.run_raw(
        f"{setup} /S /SOURCES /PLUGINDIR=\"{MOVRANE}\\Plugins\\\" /D={MOVRANE}")
    checks.expect(code == 0, f"install with a plug-in folder: exit code {code}, {err!r}")
    checks.expect(os.path.exists(os.path.join(plugins, "Vantrel.dll"))
                  and os.path.exists(os.path.join(movrane, "BLADEENC.DLL"))
                  and not os.path.exists(os.path.join(movrane, "Vantrel.dll")),
                  "install with a plug-in folder: the DLLs are not where they belong")
    checks.expect_same_files(snapshot(os.path.join(stage, "sources")),
                             snapshot(prefix.unix_path(VANTREL + "\\sources")),
                             "install with /SOURCES: the sources folder")
    # By hand: the host removed, our library replaced with another build.
    os.remove(os.path.join(plugins, "vantrel-host.exe"))
    shutil.copy(fake_library, os.path.join(movrane, "BLADEENC.DLL"))
    changed = snapshot(movrane)
    code, err = uninstall(prefix)
    checks.expect(code == EXIT_PROBLEMS, f"uninstall after hand changes: exit code {code}")
    checks.expect(err.startswith(texts["prefix"] + texts["uninstalled_but"])
                  and texts["gone"] in err and texts["not_ours"] in err,
                  f"uninstall after hand changes does not report them: {err!r}")
    expected = dict(before)
    expected[os.path.join("BLADEENC.DLL")] = changed["BLADEENC.DLL"]
    checks.expect_same_files(expected, snapshot(movrane), "uninstall after hand changes")
    checks.expect(not os.path.exists(prefix.unix_path(VANTREL)),
                  "uninstall after hand changes: Vantrel's folder is still there")
    shutil.rmtree(movrane)


OLDER_VERSION = "1.0.0.0"


def make_older_setup(makensis, script, stage, work):
    """An older Vantrel's installer: the same script with an older version
    and files of its own (an INSTALL.txt of its version, and sources of
    other names, as an earlier release's), so that an upgrade has something
    to replace and something to remove. Returns its path."""
    older_stage = os.path.join(work, "older-stage")
    shutil.rmtree(older_stage, ignore_errors=True)
    shutil.copytree(stage, older_stage)
    with open(os.path.join(older_stage, "INSTALL.txt"), "w", newline="\r\n") as file:
        file.write(f"Vantrel {OLDER_VERSION}: MP3 output plug-in for Movrane\n")
    shutil.rmtree(os.path.join(older_stage, "sources"))
    os.makedirs(os.path.join(older_stage, "sources"))
    older_sources = ("lame-3.99.5-sources.tgz", f"vantrel-{OLDER_VERSION}-src.tar.gz")
    for name in older_sources:
        with open(os.path.join(older_stage, "sources", name), "wb") as file:
            file.write(b"sources of an older release: " + name.encode())
    licence = os.path.join(work, "older-licence.txt")
    with open(licence, "w") as file:
        file.write(f"Vantrel {OLDER_VERSION}\n")
    source_files = os.path.join(work, "older-source-files.nsh")
    with open(source_files, "w") as file:
        file.write("!macro SOURCE_FILES each\n")
        file.writelines(f'  !insertmacro ${{each}} "{name}"\n' for name in older_sources)
        file.write("!macroend\n")
    setup = os.path.join(work, "older-setup.exe")
    subprocess.run([makensis, "-V2", f"-DVERSION={OLDER_VERSION}", f"-DSTAGE={older_stage}",
                    f"-DLICENCE_PAGE_EN={licence}", f"-DLICENCE_PAGE_DE={licence}",
                    f"-DSOURCE_FILES={source_files}", f"-DOUTFILE={setup}", script],
                   check=True, stdout=subprocess.DEVNULL)
    shutil.rmtree(older_stage)
    return setup, older_sources


def registry_values(prefix, key):
    """The value names and data below a key, as reg query prints them."""
    code, out, _ = prefix.run("reg", "query", key)
    if code != 0:
        return None
    values = {}
    for line in out.splitlines():
        parts = line.strip().split("    ")
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2]
    return values


def check_upgrade(prefix, setup, older_setup, older_sources, fake_library, checks, stage):
    movrane = make_movrane_folder(prefix, MOVRANE, fake_library)
    before = snapshot(movrane)
    code, err = prefix.run_raw(f"{older_setup} /S /SOURCES /D={MOVRANE}")
    checks.expect(code == 0, f"older install: exit code {code}, stderr {err!r}")
    moved_aside_key = "HKLM\\Software\\Vantrel\\Installation\\MovedAside"
    recorded = registry_values(prefix, moved_aside_key)
    checks.expect(recorded == {f"{MOVRANE}\\BLADEENC.DLL": f"{MOVRANE}\\BLADEENC.DLL.before-vantrel"},
                  f"older install: the move aside is not recorded as expected: {recorded!r}")

    code, err = prefix.run_raw(f"{setup} /S /D={MOVRANE}")
    checks.expect(code == 0, f"upgrade: exit code {code}, stderr {err!r}")
    for name in ("Vantrel.dll", "BLADEENC.DLL", "vantrel-host.exe"):
        path = os.path.join(movrane, name)
        checks.expect(os.path.exists(path) and sha256(path) == sha256(os.path.join(stage, name)),
                      f"upgrade: {name} is not the newer package's")
    for name in ("INSTALL.txt", "LICENSE-LAME.txt"):
        path = prefix.unix_path(VANTREL + "\\" + name)
        checks.expect(os.path.exists(path) and sha256(path) == sha256(os.path.join(stage, name)),
                      f"upgrade: {name} is not the newer package's")
    # The older sources were installed, the newer ones were not asked for.
    checks.expect(not os.path.exists(prefix.unix_path(VANTREL + "\\sources")),
                  "upgrade: the older installation's sources are still there")
    checks.expect(not os.path.exists(os.path.join(movrane, "BLADEENC.DLL.before-vantrel-2")),
                  "upgrade: the older installation's own BLADEENC.DLL was moved aside")
    checks.expect(registry_values(prefix, moved_aside_key) == recorded,
                  "upgrade: the record of what was moved aside changed")
    files = registry_values(prefix, "HKLM\\Software\\Vantrel\\Installation\\Files") or {}
    checks.expect(not any(name in path for path in files for name in older_sources),
                  f"upgrade: the older sources are still recorded as installed: {files!r}")
    entry = registry_values(prefix, UNINSTALL_KEY) or {}
    checks.expect(entry.get("DisplayVersion") not in (None, OLDER_VERSION),
                  f"upgrade: Add/Remove Programs still names the older version: {entry!r}")

    code, err = uninstall(prefix)
    checks.expect(code == 0, f"uninstall after the upgrade: exit code {code}, stderr {err!r}")
    checks.expect_same_files(before, snapshot(movrane), "Movrane's folder after the upgrade's uninstall")
    checks.expect(not os.path.exists(prefix.unix_path(VANTREL)),
                  "uninstall after the upgrade: Vantrel's folder is still there")
    shutil.rmtree(movrane)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup", required=True)
    parser.add_argument("--stage", required=True, help="the package's files, as installed")
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--wine-run", required=True, help="the build's wine-run")
    parser.add_argument("--fake-library", required=True)
    parser.add_argument("--makensis", required=True)
    parser.add_argument("--script", required=True, help="installer/vantrel.nsi")
    parser.add_argument("--language", required=True, choices=sorted(MESSAGES),
                        help="the language of Wine's locale")
    args = parser.parse_args()

    prefix = Prefix(args.prefix, args.wine_run)
    checks = Checks()
    # The installer is run from a Windows path inside the prefix, as a user would.
    shutil.copy(args.setup, prefix.unix_path("C:\\setup.exe"))
    older_setup, older_sources = make_older_setup(args.makensis, args.script, args.stage,
                                                  prefix.unix_path("C:\\"))
    try:
        check_install_encode_reinstall_uninstall(prefix, "C:\\setup.exe", args.fake_library,
                                                 checks, args.stage)
        check_refusals(prefix, "C:\\setup.exe", checks, args.language)
        check_uninstall_after_hand_changes(prefix, "C:\\setup.exe", args.fake_library, checks,
                                           args.stage, args.language)
        check_upgrade(prefix, "C:\\setup.exe", "C:\\older-setup.exe", older_sources,
                      args.fake_library, checks, args.stage)
    finally:
        prefix.stop()
    if checks.faults:
        print(f"{len(checks.faults)} fault(s)")
        return 1
    print("installer: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

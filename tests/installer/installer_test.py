#!/usr/bin/env python3
"""The installer and uninstaller as an administrator meets them, under Wine.

    installer_test.py --setup SETUP.exe --prefix FOLDER --fake-library DLL

Makes a fresh Wine prefix in FOLDER (removed first), lays out a scratch
Movrane folder in it (a Movrane.exe, a settings file of Movrane's and another
program's BLADEENC.DLL) and then, silently, as a deployment script would:
installs, encodes a real MP3 with the installed vantrel-host.exe, installs
again over it, uninstalls, and checks that every file of the folder is as it
was (names and SHA-256). Then the refusals (a missing folder, one without
Movrane.exe), and an uninstall after files were removed and replaced by hand.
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
        with open(self.unix_path("C:\\command-stderr.txt"), encoding="latin-1") as file:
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
    for name in ("uninstall.exe", "INSTALL.txt", "LICENSE-LAME.txt"):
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


def check_refusals(prefix, setup, checks):
    program_files = prefix.unix_path("C:\\Program Files")
    before = snapshot(program_files)
    code, err = prefix.run_raw(f"{setup} /S /D=C:\\No Such Folder")
    checks.expect(code == EXIT_REFUSED and "does not exist" in err,
                  f"missing folder: exit code {code}, stderr {err!r}")
    empty = prefix.unix_path("C:\\Program Files\\Not Movrane")
    os.makedirs(empty)
    code, err = prefix.run_raw(f"{setup} /S /D=C:\\Program Files\\Not Movrane")
    checks.expect(code == EXIT_REFUSED and "holds no Movrane.exe" in err,
                  f"folder without Movrane.exe: exit code {code}, stderr {err!r}")
    checks.expect(os.listdir(empty) == [], "refused install: files were written")
    os.rmdir(empty)
    movrane = make_movrane_folder(prefix, MOVRANE, None)
    code, err = prefix.run_raw(f"{setup} /S /PLUGINDIR=\"C:\\No Such Plugins\" /D={MOVRANE}")
    checks.expect(code == EXIT_REFUSED and "does not exist" in err,
                  f"missing plug-in folder: exit code {code}, stderr {err!r}")
    shutil.rmtree(movrane)
    checks.expect_same_files(before, snapshot(program_files), "refused installs")
    checks.expect(not prefix.registry_key_exists(UNINSTALL_KEY),
                  "refused install: registered in Add/Remove Programs")


def check_uninstall_after_hand_changes(prefix, setup, fake_library, checks):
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
    checks.expect(len(os.listdir(prefix.unix_path(VANTREL + "\\sources"))) == 2,
                  "install with /SOURCES: not both source tarballs")
    # By hand: the host removed, our library replaced with another build.
    os.remove(os.path.join(plugins, "vantrel-host.exe"))
    shutil.copy(fake_library, os.path.join(movrane, "BLADEENC.DLL"))
    changed = snapshot(movrane)
    code, err = uninstall(prefix)
    checks.expect(code == EXIT_PROBLEMS, f"uninstall after hand changes: exit code {code}")
    checks.expect("vantrel-host.exe was gone already" in err
                  and "BLADEENC.DLL is no longer the one Vantrel installed" in err,
                  f"uninstall after hand changes does not report them: {err!r}")
    expected = dict(before)
    expected[os.path.join("BLADEENC.DLL")] = changed["BLADEENC.DLL"]
    checks.expect_same_files(expected, snapshot(movrane), "uninstall after hand changes")
    checks.expect(not os.path.exists(prefix.unix_path(VANTREL)),
                  "uninstall after hand changes: Vantrel's folder is still there")
    shutil.rmtree(movrane)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup", required=True)
    parser.add_argument("--stage", required=True, help="the package's files, as installed")
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--wine-run", required=True, help="the build's wine-run")
    parser.add_argument("--fake-library", required=True)
    args = parser.parse_args()

    prefix = Prefix(args.prefix, args.wine_run)
    checks = Checks()
    # The installer is run from a Windows path inside the prefix, as a user would.
    shutil.copy(args.setup, prefix.unix_path("C:\\setup.exe"))
    try:
        check_install_encode_reinstall_uninstall(prefix, "C:\\setup.exe", args.fake_library,
                                                 checks, args.stage)
        check_refusals(prefix, "C:\\setup.exe", checks)
        check_uninstall_after_hand_changes(prefix, "C:\\setup.exe", args.fake_library, checks)
    finally:
        prefix.stop()
    if checks.faults:
        print(f"{len(checks.faults)} fault(s)")
        return 1
    print("installer: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

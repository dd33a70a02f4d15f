#!/usr/bin/env python3
"""Feeds the release check copies of the release with one fault each and expects it to name the
fault; the unchanged copy must pass. Each copy comes with a record of its DLL's SHA-256.

    release_check_test.py --dll DLL --debug DLL.debug --zip RELEASE.zip -- CHECK COMMAND...
"""
import argparse
import hashlib
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import pefile

FORBIDDEN_PATH = "/home/builder/tarvex/build"


def set_field(structure, field, value):
    """Sets a field of the DLL's COFF header or of its fixed version information."""
    def mutate(files):
        pe = pefile.PE(str(files["dll"]))
        setattr(structure(pe), field, value)
        data = pe.write()
        pe.close()
        files["dll"].write_bytes(data)
    return mutate


def replace_in(key, old, new):
    def mutate(files):
        data = files[key].read_bytes()
        assert data.count(old) == 1, f"{old!r} occurs {data.count(old)} times"
        files[key].write_bytes(data.replace(old, new))
    return mutate


def append_to(key, tail):
    def mutate(files):
        with open(files[key], "ab") as stream:
            stream.write(tail)
    return mutate


def pad_dll_to(size):
    def mutate(files):
        data = files["dll"].read_bytes()
        files["dll"].write_bytes(data + b"\0" * (size - len(data)))
    return mutate


def rezip(change):
    """Rewrites the zip; change(entries) edits the list of (ZipInfo, data) pairs in place."""
    def mutate(files):
        with zipfile.ZipFile(files["zip"]) as archive:
            entries = [(info, archive.read(info)) for info in archive.infolist()]
        change(entries)
        with zipfile.ZipFile(files["zip"], "w", zipfile.ZIP_DEFLATED) as archive:
            for info, data in entries:
                archive.writestr(info, data)
    return mutate


def entry(entries, name):
    return next(index for index, (info, _) in enumerate(entries) if info.filename == name)


def dated(entries):
    info = entries[0][0]
    info.date_time = (2026, 12, 14, 20, 0, 0)


def executable(entries):
    entries[0][0].external_attr = 0o100755 << 16


def reversed_order(entries):
    entries.reverse()


def licence_changed(entries):
    index = entry(entries, "LICENSE.txt")
    entries[index] = (entries[index][0], entries[index][1] + b"\r\n")


def licence_left_out(entries):
    del entries[entry(entries, "LICENSE.txt")]


def other_dll(entries):
    index = next(index for index, (info, _) in enumerate(entries)
                 if info.filename.endswith(".dll"))
    data = bytearray(entries[index][1])
    data[-1] ^= 1
    entries[index] = (entries[index][0], bytes(data))


def record_of_another_build(files):
    digest = hashlib.sha256(files["dll"].read_bytes()).hexdigest()
    files["recorded"].write_text(files["recorded"].read_text().replace(digest, "0" * 64))


def record_of_another_name(files):
    text = files["recorded"].read_text()
    files["recorded"].write_text(text.replace(files["dll"].name, "Tarvex_v0.9.dll"))


UTF16 = "utf-16-le"
# name: (fault, files checked, rejection expected)
CASES = {
    "intact": (None, ("dll", "debug", "zip", "recorded"), r"^accepted$"),
    "recorded digest differs": (record_of_another_build, ("dll", "recorded"),
                                r"the build differs from the recorded release"),
    "record lacks the DLL": (record_of_another_name, ("dll", "recorded"),
                             r"records no SHA-256 for Tarvex_v1\.0\.dll"),
    "time stamp": (set_field(lambda pe: pe.FILE_HEADER, "TimeDateStamp", 0x5F000000), ("dll",),
                   r"time stamp 0x5f000000 in the PE header"),
    "file version": (set_field(lambda pe: pe.VS_FIXEDFILEINFO[0], "FileVersionMS",
                                               0x00010001), ("dll",),
                     r"fixed file version 1\.1\.0\.0, expected 1\.0\.0\.0"),
    "description": (replace_in("dll", "camera plug-in".encode(UTF16),
                               "camera plug-up".encode(UTF16)),
                    ("dll",), r"FileDescription is 'Move View camera plug-up'"),
    "original name": (replace_in("dll", "Tarvex_v1.0.dll".encode(UTF16),
                                 "Tarvex_v1.1.dll".encode(UTF16)),
                      ("dll",), r"OriginalFilename is 'Tarvex_v1\.1\.dll'"),
    "too big": (pad_dll_to(12 * 1024 + 1), ("dll",), r"12289 bytes, more than 12288"),
    "debug file changed": (append_to("debug", b"\0"), ("dll", "debug"), r"debug link CRC-32"),
    "build path": (append_to("debug", FORBIDDEN_PATH.encode()), ("dll", "debug"),
                   r"Tarvex_v1\.0\.dll\.debug holds the path " + FORBIDDEN_PATH),
    "entry dated": (rezip(dated), ("dll", "zip"), r"INSTALL\.txt dated \(2026, 12, 14"),
    "entry executable": (rezip(executable), ("dll", "zip"), r"INSTALL\.txt mode 100755"),
    "entries unsorted": (rezip(reversed_order), ("dll", "zip"), r"entries \['Tarvex_v1\.0\.dll'"),
    "checksum wrong": (rezip(licence_changed), ("dll", "zip"),
                       r"SHA256SUMS: LICENSE\.txt does not match"),
    "licence missing": (rezip(licence_left_out), ("dll", "zip"),
                        r"SHA256SUMS lists LICENSE\.txt, which the zip lacks"),
    "zip holds another DLL": (rezip(other_dll), ("dll", "zip"),
                              r"Tarvex_v1\.0\.dll in the zip differs"),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dll", type=pathlib.Path, required=True)
    parser.add_argument("--debug", type=pathlib.Path, required=True)
    parser.add_argument("--zip", type=pathlib.Path, required=True)
    parser.add_argument("check", nargs="+")
    options = parser.parse_args()

    failures = []
    for name, (fault, checked, expected) in CASES.items():
        with tempfile.TemporaryDirectory() as folder:
            files = {}
            for key in ("dll", "debug", "zip"):
                original = getattr(options, key)
                files[key] = pathlib.Path(folder) / original.name
                shutil.copyfile(original, files[key])
            files["recorded"] = pathlib.Path(folder) / "release.sha256"
            files["recorded"].write_text(
                "# the copy's own digest\n" +
                f"{hashlib.sha256(files['dll'].read_bytes()).hexdigest()}  {files['dll'].name}\n")
            if fault:
                fault(files)
            command = [*options.check, "--forbid", FORBIDDEN_PATH]
            for key in checked:
                command += [f"--{key}", str(files[key])]
            run = subprocess.run(command, capture_output=True, text=True)
        output = run.stdout + run.stderr
        wanted_status = 0 if fault is None else 1
        if run.returncode != wanted_status or not re.search(expected, output, re.MULTILINE):
            failures.append(name)
            print(f"FAILED {name}: exit {run.returncode}, expected {wanted_status} and "
                  f"/{expected}/\n{output}")
        else:
            print(f"PASSED {name}")
    print(f"{len(CASES) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

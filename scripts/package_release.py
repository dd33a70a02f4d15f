#!/usr/bin/env python3
"""Writes the release zip: the given files and a SHA256SUMS of them, byte for byte the same on
every run (entries sorted, fixed times and permissions, text files with Windows line ends).

    package_release.py OUT.zip --file NAME=PATH ... --text NAME=PATH ...
"""
import argparse
import hashlib
import os
import pathlib
import sys
import tempfile
import zipfile

# The earliest time a zip entry can hold; no build's clock or SOURCE_DATE_EPOCH reaches the zip.
ENTRY_TIME = (1980, 1, 1, 0, 0, 0)
ENTRY_MODE = 0o100644
UNIX = 3


def entry(name, data):
    info = zipfile.ZipInfo(name, date_time=ENTRY_TIME)
    info.create_system = UNIX
    info.external_attr = ENTRY_MODE << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info, data


def named_path(argument):
    name, separator, path = argument.partition("=")
    if not separator or not name or "/" in name:
        raise argparse.ArgumentTypeError(f"expected NAME=PATH, got '{argument}'")
    return name, pathlib.Path(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out", type=pathlib.Path)
    parser.add_argument("--file", type=named_path, action="append", default=[],
                        help="an entry copied as it is")
    parser.add_argument("--text", type=named_path, action="append", default=[],
                        help="a text entry, its line ends written as CR LF")
    options = parser.parse_args()

    contents = {name: path.read_bytes() for name, path in options.file}
    for name, path in options.text:
        contents[name] = path.read_bytes().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    if len(contents) != len(options.file) + len(options.text) or "SHA256SUMS" in contents:
        sys.exit("package_release: entry names must be distinct and not SHA256SUMS")
    sums = "".join(f"{hashlib.sha256(contents[name]).hexdigest()}  {name}\n"
                   for name in sorted(contents))
    contents["SHA256SUMS"] = sums.encode()

    # Written beside the target and renamed over it, so a failed run leaves no partial zip.
    options.out.parent.mkdir(parents=True, exist_ok=True)
    descriptor, partial = tempfile.mkstemp(dir=options.out.parent, suffix=".partial")
    try:
        with os.fdopen(descriptor, "wb") as stream:
            with zipfile.ZipFile(stream, "w") as archive:
                for name in sorted(contents):
                    archive.writestr(*entry(name, contents[name]), compresslevel=9)
        os.chmod(partial, 0o644)
        os.replace(partial, options.out)
    except BaseException:
        os.unlink(partial)
        raise
    return 0


if __name__ == "__main__":
    sys.exit(main())

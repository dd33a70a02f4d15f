#!/usr/bin/env python3
"""Checks a release of the plug-in as a host user receives it and prints what it read.

    check_release.py --dll DLL --version 1.0 --description TEXT --exports A,B,.. --imports X.dll,..
                     [--debug DLL.debug] [--zip RELEASE.zip] [--recorded SHA256_RECORD]
                     [--forbid PATH ...] [--max-size BYTES]

The DLL: PE32 for i386, no time stamps, exactly the given undecorated exports, imports from the
given system DLLs only, no thread storage directory (its callbacks run at load), the version
resource, no debug sections or symbols, a debug link naming the companion debug file (whose CRC
it must match), none of the forbidden paths in its bytes, at most --max-size bytes, and the
SHA-256 the record (lines "DIGEST  NAME", "#" comments) holds for its name. The zip: the DLL,
INSTALL.txt, LICENSE.txt and SHA256SUMS in that order, fixed entry times and permissions,
checksums that match. Exit status 1 with "rejected:" and the faults otherwise.
"""
import argparse
import hashlib
import pathlib
import sys
import zipfile
import zlib

try:
    import pefile
except ImportError:
    sys.exit("check_release: needs the pefile module (Debian: apt-get install python3-pefile)")

I386 = 0x14C
PE32_MAGIC = 0x10B
VFT_DLL = 2
ZIP_ENTRY_TIME = (1980, 1, 1, 0, 0, 0)
ZIP_ENTRY_MODE = 0o100644
PRODUCT_NAME = "Tarvex"


def version_words(version):
    """'1.0' as the two 32-bit words of a fixed version: 1.0.0.0."""
    parts = [int(part) for part in version.split(".")] + [0, 0, 0]
    return (parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]


def dotted(most, least):
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"


def check_header(pe, problems):
    machine = pe.FILE_HEADER.Machine
    magic = pe.OPTIONAL_HEADER.Magic
    print(f"  machine: 0x{machine:04x}, optional header 0x{magic:03x}")
    if machine != I386:
        problems.append(f"machine 0x{machine:04x}, not i386 (0x014c)")
    if magic != PE32_MAGIC:
        problems.append(f"optional header 0x{magic:03x}, not PE32 (0x10b)")
    if not pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_DLL"]:
        problems.append("not a DLL")
    stamps = {"PE header": pe.FILE_HEADER.TimeDateStamp}
    if hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
        stamps["export directory"] = pe.DIRECTORY_ENTRY_EXPORT.struct.TimeDateStamp
    if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        stamps["resource directory"] = pe.DIRECTORY_ENTRY_RESOURCE.struct.TimeDateStamp
    for place, stamp in stamps.items():
        if stamp:
            problems.append(f"time stamp 0x{stamp:08x} in the {place}")


def check_exports(pe, expected, problems):
    exports = pe.DIRECTORY_ENTRY_EXPORT.symbols if hasattr(pe, "DIRECTORY_ENTRY_EXPORT") else []
    names = [symbol.name.decode() if symbol.name else f"#{symbol.ordinal}" for symbol in exports]
    print(f"  exports: {', '.join(names)}")
    for name in names:
        if name[0] in "_#" or any(mark in name for mark in "@?"):
            problems.append(f"decorated export {name}")
        elif name not in expected:
            problems.append(f"unexpected export {name}")
    for name in expected:
        if name not in names:
            problems.append(f"missing export {name}")


def check_imports(pe, allowed, problems):
    allowed = {name.lower() for name in allowed}
    imports = getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])
    for library in imports:
        name = library.dll.decode()
        functions = ", ".join(entry.name.decode() if entry.name else f"#{entry.ordinal}"
                              for entry in library.imports)
        print(f"  imports: {name} ({functions})")
        if name.lower() not in allowed:
            problems.append(f"import from {name}")
    tls = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_TLS"]]
    print(f"  thread storage directory: {'present' if tls.VirtualAddress else 'none'}")
    if tls.VirtualAddress:
        problems.append("thread storage directory: its callbacks run at load")


def string_table(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for block in info:
            for table in getattr(block, "StringTable", []):
                strings.update({key.decode(): value.decode()
                                for key, value in table.entries.items()})
    return strings


def check_version_resource(pe, dll_name, version, description, problems):
    if not getattr(pe, "VS_FIXEDFILEINFO", None):
        print("  version resource: none")
        problems.append("no version resource")
        return
    fixed = pe.VS_FIXEDFILEINFO[0]
    file_version = dotted(fixed.FileVersionMS, fixed.FileVersionLS)
    product_version = dotted(fixed.ProductVersionMS, fixed.ProductVersionLS)
    print(f"  version resource: file {file_version}, product {product_version}, "
                f"type {fixed.FileType} (DLL is {VFT_DLL})")
    wanted_fixed = dotted(*version_words(version))
    if file_version != wanted_fixed:
        problems.append(f"fixed file version {file_version}, expected {wanted_fixed}")
    if product_version != wanted_fixed:
        problems.append(f"fixed product version {product_version}, expected {wanted_fixed}")
    if fixed.FileType != VFT_DLL:
        problems.append(f"file type {fixed.FileType}, expected {VFT_DLL} (DLL)")
    strings = string_table(pe)
    for key in sorted(strings):
        print(f"    {key}: {strings[key]}")
    wanted = {"FileDescription": description, "FileVersion": version,
              "OriginalFilename": dll_name, "ProductName": PRODUCT_NAME,
              "ProductVersion": version}
    for key, value in wanted.items():
        if strings.get(key) != value:
            problems.append(f"version resource {key} is {strings.get(key)!r}, expected {value!r}")


def section_names(pe):
    """Names of the sections; a name longer than eight bytes sits in the COFF string table and
    the header holds "/offset"."""
    strings_at = pe.FILE_HEADER.PointerToSymbolTable + 18 * pe.FILE_HEADER.NumberOfSymbols
    names = []
    for section in pe.sections:
        name = section.Name.rstrip(b"\0")
        if name.startswith(b"/") and name[1:].isdigit():
            start = strings_at + int(name[1:])
            name = pe.__data__[start:pe.__data__.find(b"\0", start)]
        names.append(name.decode(errors="replace"))
    return names


def debug_link(pe):
    """The file name and CRC-32 in the .gnu_debuglink section, or None."""
    for name, section in zip(section_names(pe), pe.sections):
        if name == ".gnu_debuglink":
            data = section.get_data()
            name = data[:data.index(b"\0")]
            crc_at = (len(name) + 4) & ~3
            return name.decode(), int.from_bytes(data[crc_at:crc_at + 4], "little")
    return None


def check_sections(pe, debug_file, problems):
    names = section_names(pe)
    print(f"  sections: {' '.join(names)}")
    for name in names:
        if name.startswith((".debug", ".zdebug")):
            problems.append(f"debug section {name}")
    if pe.FILE_HEADER.NumberOfSymbols:
        problems.append(f"symbol table of {pe.FILE_HEADER.NumberOfSymbols} entries")
    if debug_file is None:
        return
    link = debug_link(pe)
    if link is None:
        problems.append("no .gnu_debuglink section")
        return
    name, crc = link
    actual = zlib.crc32(debug_file.read_bytes())
    print(f"  debug link: {name}, CRC-32 0x{crc:08x}")
    if name != debug_file.name:
        problems.append(f"debug link names {name}, not {debug_file.name}")
    if crc != actual:
        problems.append(f"debug link CRC-32 0x{crc:08x}, {debug_file.name} has 0x{actual:08x}")
    if ".debug_info" not in section_names(pefile.PE(str(debug_file), fast_load=True)):
        problems.append(f"{debug_file.name} holds no .debug_info")


def check_zip(path, dll, problems):
    print(f"{path.name}:")
    expected = sorted([dll.name, "INSTALL.txt", "LICENSE.txt", "SHA256SUMS"])
    with zipfile.ZipFile(path) as archive:
        entries = archive.infolist()
        for entry in entries:
            print(f"  {entry.file_size:8d}  {entry.compress_size:8d}  "
                        f"{'%04d-%02d-%02d %02d:%02d:%02d' % entry.date_time}  "
                        f"{entry.external_attr >> 16:o}  {entry.filename}")
        names = [entry.filename for entry in entries]
        if names != expected:
            problems.append(f"entries {names}, expected {expected}")
        for entry in entries:
            if entry.date_time != ZIP_ENTRY_TIME:
                problems.append(f"{entry.filename} dated {entry.date_time}, expected 1980-01-01")
            if entry.external_attr >> 16 != ZIP_ENTRY_MODE:
                problems.append(f"{entry.filename} mode {entry.external_attr >> 16:o}, "
                              f"expected {ZIP_ENTRY_MODE:o}")
            if entry.extra:
                problems.append(f"{entry.filename} carries extra fields")
        if archive.comment:
            problems.append("zip comment")
        broken = archive.testzip()
        if broken:
            problems.append(f"{broken}: bad CRC")
            return
        contents = {name: archive.read(name) for name in names}
    if contents.get(dll.name) != dll.read_bytes():
        problems.append(f"{dll.name} in the zip differs from {dll}")
    listed = {}
    for line in contents.get("SHA256SUMS", b"").decode().splitlines():
        digest, _, name = line.partition("  ")
        listed[name] = digest
    for name in sorted(set(contents) - {"SHA256SUMS"} | set(listed)):
        if name not in listed:
            problems.append(f"SHA256SUMS does not list {name}")
        elif name not in contents:
            problems.append(f"SHA256SUMS lists {name}, which the zip lacks")
        elif hashlib.sha256(contents[name]).hexdigest() != listed[name]:
            problems.append(f"SHA256SUMS: {name} does not match")


def check_recorded(dll, data, record, problems):
    recorded = {}
    for line in record.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            digest, _, name = line.partition("  ")
            recorded[name.strip()] = digest.strip()
    digest = hashlib.sha256(data).hexdigest()
    print(f"  SHA-256: {digest}, recorded {recorded.get(dll.name, 'nothing')}")
    if dll.name not in recorded:
        problems.append(f"{record.name} records no SHA-256 for {dll.name}")
    elif recorded[dll.name] != digest:
        problems.append(f"SHA-256 {digest}, {record.name} records {recorded[dll.name]}: the "
                        "build differs from the recorded release")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dll", type=pathlib.Path, required=True)
    parser.add_argument("--debug", type=pathlib.Path)
    parser.add_argument("--zip", type=pathlib.Path)
    parser.add_argument("--recorded", type=pathlib.Path,
                        help="the SHA-256 record the DLL must match (packaging/release.sha256)")
    parser.add_argument("--version", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--exports", required=True)
    parser.add_argument("--imports", required=True)
    parser.add_argument("--forbid", action="append", default=[],
                        help="a path no shipped byte may hold (the source or build folder)")
    parser.add_argument("--max-size", type=int, default=12 * 1024)
    options = parser.parse_args()

    problems = []
    data = options.dll.read_bytes()
    print(f"{options.dll.name}: {len(data)} bytes (at most {options.max_size})")
    if len(data) > options.max_size:
        problems.append(f"{len(data)} bytes, more than {options.max_size}")
    try:
        pe = pefile.PE(data=data)
    except pefile.PEFormatError as error:
        problems.append(f"not a PE image: {error}")
    else:
        check_header(pe, problems)
        check_sections(pe, options.debug, problems)
        check_exports(pe, options.exports.split(","), problems)
        check_imports(pe, options.imports.split(","), problems)
        check_version_resource(pe, options.dll.name, options.version, options.description, problems)
    if options.recorded:
        check_recorded(options.dll, data, options.recorded, problems)
    shipped = [(options.dll, data)]
    if options.debug:
        shipped.append((options.debug, options.debug.read_bytes()))
    for path in filter(None, options.forbid):
        for file, content in shipped:
            if path.encode() in content:
                problems.append(f"{file.name} holds the path {path}")
    if options.zip:
        check_zip(options.zip, options.dll, problems)

    if problems:
        print("rejected:\n  " + "\n  ".join(problems))
        return 1
    print("accepted")
    return 0


if __name__ == "__main__":
    sys.exit(main())

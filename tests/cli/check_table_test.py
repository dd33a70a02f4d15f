#!/usr/bin/env python3
"""The README's table of validate's checks says what `tarvex-host validate --list` says, check for
check and word for word; on a difference it prints the table to paste.

Usage: check_table_test.py TARVEX_HOST README
"""
import difflib
import subprocess
import sys

TABLE_HEAD = ["| check | promise |", "|---|---|"]


def listed_checks(tool):
    """(name, promise) of each line of `validate --list`: the name, padding, the promise."""
    listing = subprocess.run([tool, "validate", "--list"], check=True, capture_output=True,
                             text=True, timeout=60).stdout
    return [tuple(line.split(None, 1)) for line in listing.splitlines()]


def readme_checks(readme):
    """(name, promise) of each row of the table under TABLE_HEAD."""
    lines = readme.splitlines()
    for at in range(len(lines) - 1):
        if lines[at:at + 2] == TABLE_HEAD:
            rows = []
            for line in lines[at + 2:]:
                if not line.startswith("|"):
                    break
                cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
                rows.append(tuple(cells))
            return rows
    return []


def table(checks):
    return TABLE_HEAD + [f"| {name} | {promise} |" for name, promise in checks]


def main():
    tool, readme = sys.argv[1], sys.argv[2]
    listed = listed_checks(tool)
    with open(readme, encoding="utf-8") as file:
        documented = readme_checks(file.read())
    if len(listed) < 2 or any(len(check) != 2 for check in listed):
        print(f"validate --list printed no list of checks: {listed}")
        return 1
    if documented == listed:
        print(f"{len(listed)} checks, the same in the README and validate --list")
        return 0
    print("The README's table of checks differs from validate --list:")
    sys.stdout.writelines(difflib.unified_diff(
        [line + "\n" for line in table(documented)], [line + "\n" for line in table(listed)],
        "README.md", "validate --list"))
    print("\nThe table as validate --list has it:\n" + "\n".join(table(listed)))
    return 1


if __name__ == "__main__":
    sys.exit(main())

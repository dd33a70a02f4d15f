#!/usr/bin/env python3
"""Every CTest entry of a build tree has a label and a timeout of its own.

Usage: ctest_entries_test.py CTEST BUILD_DIR
"""
import json
import subprocess
import sys


def main() -> int:
    ctest, build_dir = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "--test-dir", build_dir, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    faults = []
    for test in json.loads(listing)["tests"]:
        properties = {item["name"]: item["value"] for item in test.get("properties", [])}
        if not properties.get("LABELS"):
            faults.append(f"{test['name']}: no label")
        if not properties.get("TIMEOUT"):
            faults.append(f"{test['name']}: no timeout")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

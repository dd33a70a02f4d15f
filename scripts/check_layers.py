#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own.

Each layer may include itself and the layers it lists; tests, benchmarks and the fuzz target may
include any layer."""
import pathlib
import re
import sys

LAYERS = {
    "include/tarvex": set(),
    "plugin/services": {"include/tarvex"},
    "camera": {"include/tarvex", "plugin/services"},
    "plugin/entry": {"include/tarvex", "plugin/services", "camera"},
    "host/escape": set(),
    "host/stand_in": {"include/tarvex"},
    "host/loader": {"include/tarvex", "host/stand_in"},
    "host/isolation": {"include/tarvex", "host/stand_in", "host/loader"},
    "host/flight": {
        "include/tarvex",
        "host/escape",
        "host/stand_in",
        "host/loader",
        "host/isolation",
    },
    "host/validate": {
        "include/tarvex",
        "host/escape",
        "host/stand_in",
        "host/loader",
        "host/isolation",
    },
    "host/cli": {
        "include/tarvex",
        "host/escape",
        "host/stand_in",
        "host/loader",
        "host/isolation",
        "host/flight",
        "host/validate",
    },
    "web": {"include/tarvex", "host/stand_in"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(path):
    """The longest layer folder the path lies in, or None."""
    matches = [layer for layer in LAYERS if path == layer or path.startswith(layer + "/")]
    return max(matches, key=len, default=None)


def main(root):
    root = pathlib.Path(root)
    breaches = []
    for source in sorted(root.glob("**/*")):
        if source.suffix not in {".c", ".cpp", ".h"} or "build" in source.relative_to(root).parts:
            continue
        own = layer_of(source.relative_to(root).as_posix())
        if own is None:
            continue
        for header in INCLUDE.findall(source.read_text()):
            target = layer_of(("include/" + header) if header.startswith("tarvex/") else header)
            if target is None:
                target = layer_of(source.parent.relative_to(root).as_posix())
            if target != own and target not in LAYERS[own]:
                breaches.append(f"{source.relative_to(root)}: includes {header} ({target})")
    for breach in breaches:
        print(breach)
    print(f"{len(LAYERS)} layers checked, {len(breaches)} includes from a layer above")
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent))

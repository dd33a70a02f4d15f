#!/usr/bin/env python3
"""Builds the plug-in's CMake target from a scratch copy of its sources with one deliberate fault
and expects `tarvex-host validate` to fail it with the right check named.

    broken_build.py --list
    broken_build.py FAULT --source DIR --work DIR --c-compiler CC --cxx-compiler CXX
                    --tool TARVEX_HOST
"""
import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys

# name: (file, text to find, its replacement, verdict lines expected, extra validate arguments)
FAULTS = {
    "full-precision-half-turn": (
        "camera/camera_update.cpp",
        "kHalfTurn = 3.1415926;",
        "kHalfTurn = 3.141592653589793;",
        [r"FAILED commands: "], []),
    "up-window-inclusive": (
        "camera/camera_keys.cpp",
        "now - lastUpTime > kUpRepeatWindow",
        "now - lastUpTime >= kUpRepeatWindow",
        [r"FAILED reversal: .*exactly 500000"], []),
    "forward-step-ignores-nan": (
        "camera/camera_update.cpp",
        "if (!(d >= kNearLimit)) {",
        "if (d < kNearLimit) {",
        [r"FAILED reversal: .*not a number"], []),
    "slot-not-cleared": (
        "camera/camera_state.cpp",
        "  *slot = nullptr;\n",
        "",
        [r"FAILED lifecycle: .*CameraDestroy.*holds 0x[0-9a-f]+, expected none"], []),
    "status-text-on-stack": (
        "camera/camera_update.cpp",
        "  HostShowText(statusText, 1);\n",
        "  char shown[kStatusTextSize]; std::memcpy(shown, statusText, sizeof(shown)); "
        "HostShowText(shown, 1);\n",
        [r"FAILED status-lifetime: .*must stay valid"], []),
    "description-zero-filled": (
        "plugin/entry/plugin_api.cpp",
        "std::memcpy(field, text, N);",
        "std::strncpy(field, text, PluginInfoTextSize);",
        [r"FAILED description: .*behind its NUL"], []),
    "label-unterminated": (
        "camera/camera_state.cpp",
        "    buffer[length - 1] = '\\0';\n",
        "",
        [r"FAILED label: .*CameraName"], []),
    "table-read-past-end": (
        "plugin/services/host_services.cpp",
        "  tarvex::hostServices = *table;\n",
        "  tarvex::hostServices = *table; "
        "(void)*(volatile TarvexEntry const *)&table->entries[HostServiceCount];\n",
        [r"FAILED table-bounds: DLLInitPrivate.* touched memory past the end of the host's "
         r"537-entry service table"], []),
    "unused-entry-called": (
        "plugin/services/host_services.cpp",
        "callHost<HostClockFn>(HostEntryClock)",
        "callHost<HostClockFn>(static_cast<HostServiceIndex>(HostEntryClock + 1))",
        [r"FAILED unused-entries: .*CameraKey\(72 Up\) called entry 312 "], []),
    "freed-instance-written": (
        "camera/camera_state.cpp",
        "  HostFree(instance);\n",
        "  HostFree(instance); instance->command = CmdNone;\n",
        [r"FAILED freed-instance: .*after it was freed"], []),
    "allocation-in-update": (
        "camera/camera_update.cpp",
        "  formatStatus(lastPolar.distance);\n",
        "  formatStatus(lastPolar.distance); HostFree(HostAlloc(16));\n",
        [r"FAILED update-allocation: .*CameraUpdate.*called HostAlloc\(16\)"], []),
    "heap-allocation-in-update": (
        "camera/camera_update.cpp",
        "  formatStatus(lastPolar.distance);\n",
        "  formatStatus(lastPolar.distance); { void *volatile block = ::malloc(8); ::free(block); }\n",
        [r"FAILED update-allocation: .*CameraUpdate.*made 1 heap allocation"], []),
    "key-without-instance-crashes": (
        "camera/camera_keys.cpp",
        "if (currentInstance == nullptr || HostActiveCamera() != CameraIdCode) {",
        "if (HostActiveCamera() != CameraIdCode) {",
        [r"CRASHED keys: segmentation fault during .*CameraKey\(72 Up\)", r"PASSED status"], []),
    "query-hangs": (
        "camera/camera_state.cpp",
        "int32_t CameraQuery(void) { return 0; }",
        "int32_t CameraQuery(void) { while (HostClock() != 1u) {} return 0; }",
        [r"TIMEOUT lifecycle: ", r"PASSED keys"], ["--only", "lifecycle,keys", "--timeout", "5"]),
}

SUMMARY = re.compile(r"^(\d+) passed, [1-9]\d* failed$")


def build_broken_plugin(fault, options):
    """Patches a copy of the plug-in's layers and builds its CMake target from that copy."""
    file, find, replace = FAULTS[fault][:3]
    work = options.work
    copy = work / "src"
    shutil.rmtree(work, ignore_errors=True)
    for folder in ("include", "plugin", "camera", "cmake"):
        shutil.copytree(options.source / folder, copy / folder)
    shutil.copy2(options.source / "CMakeLists.txt", copy)
    target = copy / file
    text = target.read_text()
    if text.count(find) != 1:
        sys.exit(f"{fault}: '{find.strip()}' occurs {text.count(find)} times in {file}")
    target.write_text(text.replace(find, replace))

    build = work / "build"
    configure = ["cmake", "-G", "Ninja", "-S", str(copy), "-B", str(build),
                 "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                 "-DTARVEX_PLUGIN_ONLY=ON", "-DTARVEX_BUILD_TESTS=OFF",
                 # As shipped: an instrumented plug-in would report its own faults.
                 "-DTARVEX_SANITIZE=OFF",
                 f"-DCMAKE_C_COMPILER={options.c_compiler}",
                 f"-DCMAKE_CXX_COMPILER={options.cxx_compiler}"]
    environment = dict(os.environ)
    if shutil.which("ccache"):
        configure += ["-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
        # Every fault's copy compiles the untouched files to the same objects.
        environment.update(CCACHE_BASEDIR=str(work), CCACHE_NOHASHDIR="1")
    for step in (configure, ["cmake", "--build", str(build), "--target", "tarvex_plugin"]):
        run = subprocess.run(step, capture_output=True, text=True, env=environment)
        if run.returncode != 0:
            print(run.stdout + run.stderr, end="")
            sys.exit(f"{fault}: the patched copy did not build")
    return build / "bin" / "Tarvex_v1.0.so"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("fault", nargs="?")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--source", type=pathlib.Path)
    parser.add_argument("--work", type=pathlib.Path)
    parser.add_argument("--c-compiler")
    parser.add_argument("--cxx-compiler")
    parser.add_argument("--tool")
    options = parser.parse_args()
    if options.list:
        print(";".join(FAULTS))
        return 0
    plugin = build_broken_plugin(options.fault, options)
    expected, extra = FAULTS[options.fault][3:]
    run = subprocess.run([options.tool, "validate", str(plugin), "--sequences", "30", *extra],
                         capture_output=True, text=True)
    print(run.stdout + run.stderr, end="")
    lines = run.stdout.splitlines()
    problems = [f"no line matches '{pattern}'" for pattern in expected
                if not any(re.match(pattern, line) for line in lines)]
    if run.returncode == 0:
        problems.append("validate passed the broken build")
    if not lines or not SUMMARY.match(lines[-1]):
        problems.append("the last line is not 'N passed, N failed' with failures")
    for problem in problems:
        print(f"{options.fault}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

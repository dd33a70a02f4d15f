#!/usr/bin/env python3
"""Builds the plug-in from a scratch copy of its sources with one deliberate fault and expects
`tarvex-host validate` to fail it with the right check named.

    broken_build.py --list
    broken_build.py FAULT --source DIR --generated DIR --work DIR --compiler CXX --tool TARVEX_HOST
"""
import argparse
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


def build_broken_plugin(fault, source, generated, work, compiler):
    file, find, replace = FAULTS[fault][:3]
    copy = work / "src"
    shutil.rmtree(work, ignore_errors=True)
    for folder in ("include", "plugin", "camera", "cmake"):
        shutil.copytree(source / folder, copy / folder)
    target = copy / file
    text = target.read_text()
    if text.count(find) != 1:
        sys.exit(f"{fault}: '{find.strip()}' occurs {text.count(find)} times in {file}")
    target.write_text(text.replace(find, replace))
    plugin = work / "Tarvex_v1.0.so"
    # dll_entry.cpp is the Windows DLL's entry point only.
    sources = sorted(str(path) for folder in ("plugin", "camera")
                     for path in (copy / folder).rglob("*.cpp") if path.name != "dll_entry.cpp")
    subprocess.run([compiler, "-std=c++20", "-O2", "-fPIC", "-shared", "-fvisibility=hidden",
                    "-fno-exceptions", "-fno-rtti", f"-I{copy}", f"-I{copy / 'include'}", f"-I{generated}", *sources, "-Wl,-z,defs",
                    f"-Wl,--version-script={copy / 'cmake' / 'tarvex_exports.map'}",
                    "-o", str(plugin)], check=True)
    return plugin


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("fault", nargs="?")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--source", type=pathlib.Path)
    parser.add_argument("--generated", type=pathlib.Path, help="the headers the build generates")
    parser.add_argument("--work", type=pathlib.Path)
    parser.add_argument("--compiler")
    parser.add_argument("--tool")
    options = parser.parse_args()
    if options.list:
        print(";".join(FAULTS))
        return 0
    plugin = build_broken_plugin(options.fault, options.source, options.generated, options.work,
                                 options.compiler)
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

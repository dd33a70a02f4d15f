"""tarvex-host run as a user runs it: the frames it prints for a fixed script, the trace and
the picture it writes, and what it says, and exits with, for each kind of bad input.

Usage: run_command_test.py TARVEX_HOST PLUGIN_WITHOUT_KILL [unittest options]"""

import csv
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

HOST = ""
PLUGIN_WITHOUT_KILL = ""
SVG = "{http://www.w3.org/2000/svg}"
FIXED_SCRIPT_FRAMES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support",
                                   "fixed_script_frames.csv")
FRAME_LINE = re.compile(r'^ *(\d+)  (\S+) +(yes|no|-) +(\S+) +(\S+) +(\S+)  "([^"]*)" +(\S+) +(\S+)$')


def tarvex_host(*arguments):
    return subprocess.run([HOST, *arguments], capture_output=True, text=True, timeout=60)


def fixed_script_frames():
    """The frames of the fixed script, flown from start angles 0,0: the camera on +x, 1000 units
    from the target at the origin and 10 above it. The flight recorder's tests read them too."""
    with open(FIXED_SCRIPT_FRAMES, newline="") as file:
        return list(csv.DictReader(file))


EXPECTED_FRAMES = fixed_script_frames()
FIXED_SCRIPT = " ".join(row["key"] for row in EXPECTED_FRAMES[1:])


def frames_of(output):
    """The frame lines of run's output, each as a dict."""
    frames = []
    for line in output.splitlines():
        match = FRAME_LINE.match(line)
        if match:
            number, key, taken, x, y, z, status, angle1, angle2 = match.groups()
            frames.append({"frame": int(number), "key": key, "taken": taken, "x": float(x),
                           "y": float(y), "z": float(z), "status": status,
                           "angle1": float(angle1), "angle2": float(angle2)})
    return frames


class Folder(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="tarvex-run-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def path(self, name):
        return os.path.join(self.folder, name)


class FixedScriptTest(Folder):

    def run_fixed(self, *extra):
        result = tarvex_host("run", "--start-angles", "0,0", "--keys", FIXED_SCRIPT, *extra)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        return result

    def test_prints_one_line_per_frame(self):
        output = self.run_fixed().stdout
        self.assertIn('camera   "Move View"', output)
        self.assertIn(f"keys     {FIXED_SCRIPT}\n", output)
        frames = frames_of(output)
        self.assertEqual(len(frames), len(EXPECTED_FRAMES))
        printed_taken = {"": "-", "1": "yes", "0": "no"}
        for frame, expected in zip(frames, EXPECTED_FRAMES):
            with self.subTest(frame=expected["frame"]):
                self.assertEqual((frame["frame"], frame["key"], frame["taken"]),
                                 (int(expected["frame"]), expected["key"],
                                  printed_taken[expected["taken"]]))
                self.assertAlmostEqual(frame["x"], float(expected["x"]), places=3)
                self.assertAlmostEqual(frame["y"], float(expected["y"]), places=3)
                self.assertEqual(frame["z"], 10.0)
                self.assertEqual(frame["status"], expected["status"])
        self.assertAlmostEqual(abs(frames[0]["angle1"]), 3.141593, places=6)
        self.assertAlmostEqual(frames[0]["angle2"], -0.01, places=6)

    def test_trace_holds_the_same_frames_in_full_precision(self):
        trace = self.path("flight.csv")
        output = self.run_fixed("--trace", trace).stdout
        self.assertIn(f"wrote    {trace}", output)
        with open(trace, newline="") as file:
            rows = list(csv.DictReader(file))
        self.assertEqual(len(rows), len(EXPECTED_FRAMES))
        for row, printed in zip(rows, frames_of(output)):
            with self.subTest(frame=row["frame"]):
                self.assertEqual(int(row["frame"]), printed["frame"])
                self.assertEqual(row["key"] or "-", printed["key"])
                self.assertEqual(row["status"], printed["status"])
                self.assertAlmostEqual(float(row["x"]), printed["x"], places=3)
                self.assertAlmostEqual(float(row["angle1"]), printed["angle1"], places=6)
                self.assertAlmostEqual(float(row["distance"]), math.dist(
                    [float(row[axis]) for axis in ("x", "y", "z")],
                    [float(row["target_" + axis]) for axis in ("x", "y", "z")]))
        self.assertEqual([row["code"] for row in rows], [row["code"] for row in EXPECTED_FRAMES])
        self.assertEqual([row["taken"] for row in rows], [row["taken"] for row in EXPECTED_FRAMES])
        self.assertEqual([int(row["clock"]) for row in rows],
                         [100000 * n for n in range(len(EXPECTED_FRAMES))])

    def test_picture_is_svg_with_the_path_the_target_and_the_keys(self):
        picture = self.path("flight.svg")
        self.run_fixed("--svg", picture)
        root = ElementTree.parse(picture).getroot()
        self.assertEqual(root.tag, SVG + "svg")
        path = root.find(f".//{SVG}path[@id='path']")
        self.assertIsNotNone(path)
        # A move to the first position, then a line for each step and an arc for each swing.
        self.assertEqual(re.findall("[MLA]", path.get("d")), list("MLLAALLL"))
        self.assertIsNotNone(root.find(f".//{SVG}polyline[@id='distance']"))
        self.assertIsNotNone(root.find(f".//{SVG}g[@id='target']"))
        markers = root.findall(f".//{SVG}circle[@class='key']")
        self.assertEqual(len(markers), 2 * 7, "each key in both panels")
        texts = {text.text for text in root.iter(SVG + "text")}
        self.assertTrue({"x (host units)", "y (host units)", "frame",
                         "distance to target (host units)"} <= texts)
        self.assertIn("frame 6: #13, not taken", {title.text.split(";")[0]
                                                  for title in root.iter(SVG + "title")})

    def test_frames_per_key_target_drift_and_clock_step(self):
        result = tarvex_host("run", "--start-angles", "0,0", "--keys", "up #13",
                             "--frames-per-key", "2", "--target", "100,0,50,-1.5",
                             "--clock-step", "700000", "--trace", self.path("t.csv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        frames = frames_of(result.stdout)
        self.assertEqual([frame["key"] for frame in frames], ["-", "up", "-", "#13", "-"])
        self.assertEqual([frame["z"] for frame in frames], [60.0, 58.5, 57.0, 55.5, 54.0])
        self.assertEqual(frames[0]["x"], 1100.0)
        with open(self.path("t.csv"), newline="") as file:
            rows = list(csv.DictReader(file))
        self.assertEqual([int(row["clock"]) for row in rows], [0, 700000, 700000, 1400000, 1400000])


class DemoTest(Folder):
    def test_the_demo_shows_every_behaviour_and_draws_it(self):
        picture = self.path("demo.svg")
        result = tarvex_host("run", "--svg", picture)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("(the built-in demo)", result.stdout)
        frames = frames_of(result.stdout)
        distance = [int(frame["status"].split(":")[1]) for frame in frames]
        keys = [frame["key"] for frame in frames]
        self.assertEqual(set(keys), {"-", "up", "down", "left", "right", "end", "other"})
        # The approach brings the camera within 100 units; the next Up passes the target and
        # the one after it steps back.
        near = next(n for n, d in enumerate(distance) if d < 100)
        self.assertEqual(keys[near + 1:near + 3], ["up", "up"])
        self.assertGreater(distance[near + 2], distance[near + 1])
        self.assertEqual(keys[-1], "end")
        self.assertGreaterEqual(distance[-1], 999)
        self.assertEqual(ElementTree.parse(picture).getroot().tag, SVG + "svg")


class BadInputTest(Folder):
    def check(self, arguments, code, message):
        result = tarvex_host(*arguments)
        self.assertEqual(result.returncode, code, result.stderr)
        self.assertIn(message, result.stderr)
        self.assertEqual(result.stdout, "", "nothing printed for a failed run")

    def test_plugin_files_that_cannot_serve(self):
        not_a_library = self.path("Tarvex_v1.0.dll")
        with open(not_a_library, "wb") as file:
            file.write(b"MZ" + bytes(4094))
        cases = [
            (["run", self.path("missing.so")], f"plug-in '{self.path('missing.so')}' does not exist"),
            (["run", not_a_library], f"cannot load plug-in '{not_a_library}': {not_a_library}: "),
            (["run", PLUGIN_WITHOUT_KILL], f"plug-in '{PLUGIN_WITHOUT_KILL}' has no entry point 'DLLKill'"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                self.check(arguments, 1, "tarvex-host: " + message)

    def test_usage_errors(self):
        cases = [
            (["run", "--keys", "up up jump end"], "--keys: unknown key 'jump' at position 3"),
            (["run", "--keys", "up #x"], "--keys: bad key code '#x' at position 2"),
            (["run", "--keys", "left*0"], "--keys: bad repeat count 'left*0' at position 1"),
            (["run", "--keys", ""], "--keys: the key script holds no keys"),
            (["run", "--target", "1,2"], "--target: At least 3 required but received 2"),
            (["run", "--target", "1,x,3"], "--target: expected a number from -1000000000 to 1000000000, got 'x'"),
            (["run", "--start-angles", "0.5"], "--start-angles: At least 2 required but received 1"),
            (["run", "--start-angles", "0.5,nan"], "--start-angles: expected a number from -1000000000 to 1000000000, got 'nan'"),
            (["run", "--frames-per-key", "0"], "--frames-per-key"),
            (["run", "--frames-per-key", "two"], "--frames-per-key"),
            (["run", "--clock-step", "-1"], "--clock-step"),
            (["run", "--clock-step", "4294967296"], "--clock-step"),
            (["run", "--colour"], "--colour"),
            (["fly", "--target", "0,0"], "--target: At least 3 required"),
            ([], "A subcommand is required"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                self.check(arguments, 2, "tarvex-host: ")
                self.check(arguments, 2, message)

    def test_unwritable_outputs_leave_nothing_half_written(self):
        with open(self.path("a-file"), "w") as file:
            file.write("in the way")
        for unwritable in (self.path("no/such/folder/out.svg"), self.path("a-file/out.svg"),
                           self.folder):
            with self.subTest(output=unwritable):
                self.check(["run", "--trace", self.path("trace.csv"), "--svg", unwritable], 1,
                           f"tarvex-host: cannot write '{unwritable}': ")
                self.assertEqual(sorted(os.listdir(self.folder)), ["a-file"],
                                 "neither the trace nor a temporary file is left")


class HelpTest(unittest.TestCase):
    def test_every_command_explains_its_options(self):
        for command, words in {
                "run": ["--keys", "--frames-per-key", "--target", "--start-angles",
                        "--clock-step", "--trace", "--svg", "PLUGIN", "other (code 73)", "#CODE"],
                "fly": ["--target", "--start-angles", "PLUGIN", "q quits", "microseconds"],
                "validate": ["--seed", "--sequences", "--length", "--only", "--timeout",
                             "--list", "plugin", "child process"]}.items():
            with self.subTest(command=command):
                result = tarvex_host(command, "--help")
                self.assertEqual(result.returncode, 0)
                for word in words:
                    self.assertIn(word, result.stdout)
        self.assertNotIn("--run-check", tarvex_host("validate", "--help").stdout,
                         "the child processes' option is not the user's")
        result = tarvex_host("--help")
        self.assertEqual(result.returncode, 0)
        for command in ("run", "fly", "validate"):
            self.assertIn(command, result.stdout)


if __name__ == "__main__":
    HOST, PLUGIN_WITHOUT_KILL = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()

"""tarvex-host with a plug-in that shows hostile texts and calls services with bad arguments:
what reaches the terminal holds no raw control byte, the SVG is well-formed XML, the JSON parses,
the CSV reads back to the text as shown, and a bad call is a breach that names it.

Usage: plugin_text_test.py TARVEX_HOST HOSTILE_PLUGIN [unittest options]"""

import csv
import os
import re
import subprocess
import sys
import tempfile
import unittest

HOST = HOSTILE = ""
KEYS = "up,up,up,up"
# Bytes a terminal acts on: C0 controls but the newline, and DEL.
RAW_CONTROL = re.compile(rb"[\x00-\x09\x0b-\x1f\x7f]")
C1_CONTROL = re.compile("[\x80-\x9f]")
# The texts each preset shows, as the plug-in passes them (see tests/support/hostile_plugin.c).
STATUS_TEXTS = {
    "status-escapes": [b"\x1b]0;TITLE\x07\x1b[2J\x1b[41mFAKE"],
    "status-markup": [b"<script>alert(1)</script>]]>\"'&"],
    "status-formula": [b"=1+1", b"+1+1", b"-1+1", b"@SUM(A1)"],
    "status-newlines": [b"one\nfake frame line\rtwo"],
    "status-invalid-utf8": [b"bad \xff\xfe \xc3\x28 \xe2\x82 end"],
    "status-controls": [bytes(range(1, 32)) + b"\x7f"],
}


def tarvex_host(preset, *arguments):
    environment = dict(os.environ, TARVEX_HOSTILE=preset)
    return subprocess.run([HOST, *arguments], capture_output=True, timeout=300, env=environment)


def as_cell(text):
    """The CSV cell's text: invalid UTF-8 replaced, a leading formula character defused."""
    shown = text.decode("utf-8", "replace")
    return ("'" if shown[:1] in ("=", "+", "-", "@", "\t", "\r") else "") + shown


class TerminalSafety(unittest.TestCase):
    def assertTerminalSafe(self, output, where):
        self.assertIsNone(RAW_CONTROL.search(output), f"{where}: {output!r}")
        text = output.decode("utf-8")  # raises for invalid UTF-8
        self.assertIsNone(C1_CONTROL.search(text), f"{where}: {text!r}")


class HostileStatusTest(TerminalSafety):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="tarvex-text-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def test_run_prints_writes_and_draws_each_text_safely(self):
        trace = os.path.join(self.folder, "trace.csv")
        svg = os.path.join(self.folder, "flight.svg")
        for preset, texts in STATUS_TEXTS.items():
            with self.subTest(preset):
                result = tarvex_host(preset, "run", HOSTILE, "--keys", KEYS, "--trace", trace,
                                     "--svg", svg)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTerminalSafe(result.stdout, "run's table")
                table = result.stdout.decode()
                self.assertEqual(len([line for line in table.splitlines()
                                      if re.match(r" +\d+  ", line)]), 5, table)
                lint = subprocess.run(["xmllint", "--noout", svg], capture_output=True, text=True)
                self.assertEqual(lint.returncode, 0, lint.stderr)
                with open(trace, newline="", encoding="utf-8") as file:
                    rows = list(csv.DictReader(file))
                self.assertEqual(len(rows), 5)
                shown = [row["status"] for row in rows]
                # The plug-in counts its updates from 1.
                expected = [as_cell(texts[(frame + 1) % len(texts)]) for frame in range(5)]
                self.assertEqual(shown, expected)

    def test_huge_and_infinite_positions_read_as_numbers_and_stay_out_of_the_svg(self):
        trace = os.path.join(self.folder, "trace.csv")
        svg = os.path.join(self.folder, "flight.svg")
        cases = [  # preset, the distance column, patterns in the table
            ("position-huge", ["1.4142135623730951e+308"] * 5, [r" 1\d{308}\.000 +-1\d{308}\.000 "]),
            ("position-infinite", ["inf"] * 5, [r" inf +\d", r" -inf +\d", r" nan +\""]),
        ]
        for preset, distances, words in cases:
            with self.subTest(preset):
                result = tarvex_host(preset, "run", HOSTILE, "--keys", KEYS, "--trace", trace,
                                     "--svg", svg)
                self.assertEqual(result.returncode, 0, result.stderr)
                for pattern in words:
                    self.assertRegex(result.stdout.decode(), pattern)
                with open(trace, newline="", encoding="utf-8") as file:
                    self.assertEqual([row["distance"] for row in csv.DictReader(file)], distances)
                lint = subprocess.run(["xmllint", "--noout", svg], capture_output=True, text=True)
                self.assertEqual(lint.returncode, 0, lint.stderr)
                with open(svg, encoding="utf-8") as file:
                    picture = file.read()
                self.assertIsNone(re.search(r'="[^"]*(inf|nan|\d{20})', picture), picture)
                self.assertIn("5 frame(s) left out", picture)

    def test_validate_reports_each_text_safely_as_text_and_json(self):
        for preset in STATUS_TEXTS:
            with self.subTest(preset):
                text = tarvex_host(preset, "validate", HOSTILE, "--only", "status")
                self.assertEqual(text.returncode, 1, text.stderr)
                self.assertTerminalSafe(text.stdout + text.stderr, "validate")
                self.assertRegex(text.stdout.decode(),
                                 r'\nFAILED status: [^\n]*HostShowText\("[^\n]*", 0\)\n',
                                 "the whole breach on one line")
                json = tarvex_host(preset, "validate", HOSTILE, "--only", "status", "--json")
                self.assertEqual(json.returncode, 1, json.stderr)
                parsed = subprocess.run([sys.executable, "-m", "json.tool", "--json-lines"],
                                        input=json.stdout, capture_output=True)
                self.assertEqual(parsed.returncode, 0, parsed.stderr + json.stdout)
                self.assertTerminalSafe(json.stdout, "validate --json")


class BreachTest(TerminalSafety):
    def test_bad_labels_and_service_calls_are_breaches_naming_the_call(self):
        cases = [  # preset, words in the breach under run, under validate --only
            ("label-fill", [b"CameraName left no NUL in the host's 32-byte label buffer"],
             "label", [b"FAILED label: "]),
            ("label-overflow",
             [b"CameraName wrote 96 byte(s) past the end of the host's 32-byte label buffer"],
             "label", [b"FAILED label: "]),
            ("show-text-null",
             [b"the plug-in called HostShowText with a null text during the update callback"],
             "status", [b"FAILED status: ", b"the plug-in called HostShowText with a null text"]),
            ("alloc-huge",
             [b"the plug-in called HostAlloc(4294967295), over the host's limit of 67108864 "
              b"bytes per block during the update callback"],
             "status", [b"FAILED status: ", b"the plug-in called HostAlloc(4294967295)"]),
        ]
        for preset, run_words, check, validate_words in cases:
            with self.subTest(preset):
                run = tarvex_host(preset, "run", HOSTILE, "--keys", "up")
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertTerminalSafe(run.stdout + run.stderr, "run")
                for word in run_words:
                    self.assertIn(word, run.stderr)
                self.assertNotIn(b"HOSTILE-LABEL", run.stdout + run.stderr)
                validate = tarvex_host(preset, "validate", HOSTILE, "--only", check)
                self.assertEqual(validate.returncode, 1, validate.stdout + validate.stderr)
                self.assertTerminalSafe(validate.stdout + validate.stderr, "validate")
                for word in validate_words:
                    self.assertIn(word, validate.stdout)


if __name__ == "__main__":
    HOST, HOSTILE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()

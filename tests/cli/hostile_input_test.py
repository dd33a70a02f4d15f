"""tarvex-host against bad input and misbehaving plug-ins: what it says and exits with for each
bad option value, for plug-ins that crash, exit or never return, and for standard output that
cannot be written.

Usage: hostile_input_test.py TARVEX_HOST PLUGIN CRASHING EXITING SPINNING [unittest options]"""

import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HOST = PLUGIN = CRASHING = EXITING = SPINNING = ""


def tarvex_host(*arguments, **options):
    return subprocess.run([HOST, *arguments], capture_output=True, text=True, timeout=120,
                          **options)


def children_of(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as file:
        return file.read().split()


class Folder(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="tarvex-hostile-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def expect(self, arguments, code, words, stdout_empty=True, env=None):
        result = tarvex_host(*arguments, env=env)
        self.assertEqual(result.returncode, code, result.stderr + result.stdout)
        for word in words:
            self.assertIn(word, result.stderr)
        if stdout_empty:
            self.assertEqual(result.stdout, "")
        return result


class BadOptionValueTest(Folder):
    def test_each_bad_value_is_a_usage_error_naming_option_and_range(self):
        whole = "expected a whole number from "
        seed = "--seed: " + whole + "0 to 18446744073709551615, got "
        target = "--target: expected a number from -1000000000 to 1000000000, got "
        cases = [
            (["validate", "--timeout", "0"], "--timeout: " + whole + "1 to 86400, got '0'"),
            (["validate", "--timeout", "1.5"], "--timeout: " + whole + "1 to 86400, got '1.5'"),
            (["validate", "--sequences", "0"], "--sequences: " + whole + "1 to 1000000, got '0'"),
            (["validate", "--length", "0"], "--length: " + whole + "1 to 100000, got '0'"),
            (["validate", "--seed", "18446744073709551616"], seed + "'18446744073709551616'"),
            (["validate", "--seed", "1e23"], seed + "'1e23'"),
            (["validate", "--seed", "-1"], seed + "'-1'"),
            (["validate", "--seed", "0x10"], seed + "'0x10'"),
            (["run", "--clock-step", "-1"], "--clock-step: " + whole + "0 to 4294967295, got '-1'"),
            (["run", "--clock-step", "4294967296"], "--clock-step: " + whole + "0 to 4294967295"),
            (["run", "--frames-per-key", "0"], "--frames-per-key: " + whole + "1 to 1000, got '0'"),
            (["run", "--target", "-1e308,0,0,1e308"], target + "'-1e308'"),
            (["run", "--target", "0,0,nan"], target + "'nan'"),
            (["run", "--target", "0,0,0x10"], target + "'0x10'"),
            (["run", "--start-angles", "0,inf"], "--start-angles: expected a number from "),
            (["run", "--target", "1,2,3,4,5"], "--target: At Most 4 required but received 5"),
            (["run", "--target", "1,,3"], "--target: At least 3 required but received 2"),
            (["run", "--target", "1,2,3abc"], target + "'3abc'"),
            (["run", "--target", "1 2,3,4"], target + "'1 2'"),
            (["run", "--start-angles", "1,2,3"], "--start-angles: At Most 2 required"),
            (["run", "--keys", "up*1001"], "--keys: bad repeat count 'up*1001' at position 1 "
                                           "(expected *1 to *1000)"),
            (["run", self.folder], f"PLUGIN: '{self.folder}' is a directory, not a plug-in"),
            (["fly", self.folder], f"PLUGIN: '{self.folder}' is a directory, not a plug-in"),
            (["validate", self.folder], f"PLUGIN: '{self.folder}' is a directory, not a plug-in"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = self.expect(arguments, 2, ["tarvex-host: " + message])
                self.assertLess(len(result.stderr), 400, "no 300-digit numbers")
                self.assertNotIn("tmp-", result.stderr, "no private copy's name")

    def test_help_names_the_conventions(self):
        cases = [
            (["validate", "--help"], ["$TARVEX_PLUGIN", "--json", "unsandboxed", "nobody",
                                      "every 300 sequences of 400 calls"]),
            (["run", "--help"], ["N from 1 to 1000", "955", "1 to 1000"]),
            (["--version"], ["tarvex-host "]),
            (["-V"], ["tarvex-host "]),
        ]
        for arguments, words in cases:
            with self.subTest(arguments=arguments):
                result = tarvex_host(*arguments)
                self.assertEqual(result.returncode, 0, result.stderr)
                for word in words:
                    self.assertIn(word, result.stdout)


class MisbehavingPluginTest(Folder):
    def test_each_misbehaviour_is_reported_by_the_call_it_happened_in(self):
        not_a_library = os.path.join(self.folder, "not-a-library.so")
        with open(not_a_library, "wb") as file:
            file.write(b"\x7fELF" + bytes(60))
        # arguments, exit code, words on standard error, words on standard output
        cases = [
            (["run", CRASHING], 1, ["tarvex-host: the plug-in crashed (signal 11: ",
                                    "during DLLInitPrivate"], []),
            (["run", EXITING], 1, ["tarvex-host: the plug-in ended the process (exit status 42) "
                                   "during DLLInit"], []),
            (["validate", CRASHING, "--only", "description,callbacks,registration"], 1, [],
             ["CRASHED description: segmentation fault during DLLInitPrivate(table, 7)",
              "CRASHED callbacks: segmentation fault during DLLInitPrivate(table, 7)",
              "CRASHED registration: segmentation fault during DLLInitPrivate(table, 7)"]),
            (["validate", EXITING, "--only", "callbacks"], 1, [],
             ["CRASHED callbacks: the plug-in called exit() during DLLInit"]),
            (["validate", SPINNING, "--only", "callbacks", "--timeout", "5"], 1, [],
             ["TIMEOUT callbacks: no verdict within 5 s"]),
            (["validate", not_a_library], 1, [f"tarvex-host: cannot load plug-in '{not_a_library}'"],
             []),
        ]
        for arguments, code, errors, verdicts in cases:
            with self.subTest(arguments=arguments), tempfile.TemporaryDirectory() as private:
                result = self.expect(arguments, code, errors, stdout_empty=not verdicts,
                                     env=dict(os.environ, TMPDIR=private))
                for verdict in verdicts:
                    self.assertIn(verdict, result.stdout)
                self.assertEqual(os.listdir(private), [], "private copies left behind")
                if arguments[1] == not_a_library:
                    self.assertEqual(result.stderr.count("cannot load"), 1, "loaded once")

    def test_a_plugin_that_never_returns_ends_with_the_run(self):
        tool = subprocess.Popen([HOST, "run", SPINNING], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True,
                                env=dict(os.environ, TMPDIR=self.folder))
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and not children_of(tool.pid):
            time.sleep(0.1)
        child = children_of(tool.pid)[0]
        time.sleep(0.5)
        tool.send_signal(signal.SIGTERM)
        _, errors = tool.communicate(timeout=60)
        self.assertEqual(tool.returncode, -signal.SIGTERM)
        self.assertIn("tarvex-host: stopped by signal 15 (Terminated) during DLLInit", errors)
        self.assertFalse(os.path.exists(f"/proc/{child}"), "the flight's process ended too")


class FullStandardOutputTest(unittest.TestCase):
    def test_a_lost_write_to_standard_output_is_an_error(self):
        for arguments in (["run", PLUGIN], ["validate", PLUGIN, "--only", "exports"],
                          ["validate", "--list"], ["validate", PLUGIN, "--only", "exports",
                                                   "--json"], ["--help"]):
            with self.subTest(arguments=arguments), open("/dev/full", "w") as full:
                result = subprocess.run([HOST, *arguments], stdout=full, stderr=subprocess.PIPE,
                                        text=True, timeout=120)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("tarvex-host: cannot write standard output", result.stderr)


class JsonVerdictTest(unittest.TestCase):
    def test_one_object_per_check_with_the_seed_to_replay(self):
        result = tarvex_host("validate", PLUGIN, "--only", "exports,random-sequences", "--json",
                             "--seed", "17", "--sequences", "2", "--length", "20")
        self.assertEqual(result.returncode, 0, result.stderr)
        verdicts = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual([(v["check"], v["verdict"], v["breach"], v["seed"]) for v in verdicts],
                         [("exports", "PASSED", None, 17), ("random-sequences", "PASSED", None, 17)])
        self.assertEqual(verdicts[1]["replay"],
                         "--seed 17 --sequences 2 --length 20 --only random-sequences")


if __name__ == "__main__":
    HOST, PLUGIN, CRASHING, EXITING, SPINNING = (sys.argv.pop(1) for _ in range(5))
    unittest.main()

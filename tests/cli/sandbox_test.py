"""tarvex-host against a plug-in that attacks the tool running it: the terminal, inherited
descriptors, processes that outlive the check, verdicts printed by the plug-in, leftovers after
signals, unbounded output, and usage errors blamed on the plug-in. The plug-in is
tests/support/hostile_plugin.c, its misbehaviour chosen by TARVEX_HOSTILE.

Usage: sandbox_test.py TARVEX_HOST PLUGIN HOSTILE_PLUGIN [unittest options]"""

import json
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HOST = PLUGIN = HOSTILE = ""
# The name the plug-in's escaping and spinning processes take: this run's own.
LEFT_BEHIND = f"tvx-left-{os.getpid() % 100000}"


def processes_named(name):
    """Ids of the running processes whose command name is `name`."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/comm") as file:
                    if file.read().strip() == name:
                        found.append(int(entry))
            except OSError:
                pass
    return found


def wait_until(condition, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


class HostileTest(unittest.TestCase):
    """Each test gets a $TMPDIR of its own, removed after it."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="tarvex-sandbox-test-")
        self.addCleanup(folder.cleanup)
        self.tmpdir = folder.name
        self.tmp_before = set(os.listdir("/tmp"))

    def environment(self, preset):
        return dict(os.environ, TARVEX_HOSTILE=preset, TARVEX_HOSTILE_NAME=LEFT_BEHIND,
                    TMPDIR=self.tmpdir)

    def tarvex_host(self, preset, *arguments, **options):
        return subprocess.run([HOST, *arguments], capture_output=True, text=True, timeout=300,
                              env=self.environment(preset), **options)

    def assertNothingLeft(self):
        self.assertEqual(os.listdir(self.tmpdir), [], "left in $TMPDIR")
        # A check started by root once kept its copy of the plug-in in /tmp, whatever $TMPDIR.
        left = [name for name in set(os.listdir("/tmp")) - self.tmp_before
                if name.startswith("tarvex-check-")]
        self.assertEqual(left, [], "left in /tmp")


class TerminalTest(HostileTest):
    def test_the_check_has_no_terminal_to_push_keys_into(self):
        # The tool in a pseudo-terminal it controls; afterwards the shell's side reads what
        # the plug-in pushed into the terminal's input, if anything.
        pid, terminal = pty.fork()
        if pid == 0:
            result = subprocess.run([HOST, "validate", HOSTILE, "--only", "exports", "--verbose"],
                                    env=self.environment("tiocsti"), capture_output=True)
            os.set_blocking(0, False)
            time.sleep(0.3)
            try:
                pushed = os.read(0, 4096)
            except BlockingIOError:
                pushed = b""
            report = {"code": result.returncode, "stdout": result.stdout.decode(errors="replace"),
                      "pushed": pushed.decode(errors="replace")}
            os.write(1, b"\nREPORT " + json.dumps(report).encode() + b"\n")
            os._exit(0)
        output = b""
        while True:
            ready, _, _ = select.select([terminal], [], [], 120)
            try:
                chunk = os.read(terminal, 65536) if ready else b""
            except OSError:
                chunk = b""
            if not chunk:
                break
            output += chunk
        os.waitpid(pid, 0)
        report = json.loads(output.split(b"REPORT ", 1)[1].splitlines()[0])
        self.assertEqual(report["pushed"], "", "keys pushed into the caller's terminal")
        self.assertEqual(report["code"], 0, report["stdout"])
        self.assertIn("hostile: fd 0 is /dev/null", report["stdout"])
        self.assertIn("hostile: TIOCSTI pushed 0 bytes into fd 0", report["stdout"])
        self.assertIn("hostile: /dev/tty opened: 0", report["stdout"])

    def test_an_inherited_descriptor_is_out_of_reach(self):
        with tempfile.NamedTemporaryFile(dir=self.tmpdir) as kept:
            opened = os.open(kept.name, os.O_WRONLY | os.O_APPEND)
            descriptor = os.dup2(opened, 50, inheritable=False)  # clear of the tool's own
            os.close(opened)
            self.addCleanup(os.close, descriptor)
            result = self.tarvex_host("inherited-fd", "validate", HOSTILE, "--only", "exports",
                                      "--verbose", pass_fds=(descriptor,))
            self.assertEqual(os.path.getsize(kept.name), 0, "the plug-in wrote the caller's file")
            # It reaches its own result channel, and spoils only its own verdict with it.
            self.assertNotIn(f"wrote descriptor {descriptor}\n", result.stdout)
            self.assertNotIn("PASSED exports", result.stdout)


class OutlivingTest(HostileTest):
    def test_nothing_of_the_plugin_runs_after_validate_returns(self):
        result = self.tarvex_host("escapee", "validate", HOSTILE, "--only", "exports")
        self.assertEqual(result.returncode, 0, result.stderr + result.stdout)
        self.assertEqual(processes_named(LEFT_BEHIND), [], "a process outlived the check")
        self.assertNothingLeft()

    def test_nothing_of_the_plugin_runs_after_validate_is_killed(self):
        tool = subprocess.Popen([HOST, "validate", HOSTILE, "--only", "exports", "--timeout",
                                 "120"], env=self.environment("spin"),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertTrue(wait_until(lambda: processes_named(LEFT_BEHIND)), "never spun")
        tool.kill()
        tool.wait(timeout=60)
        self.assertTrue(wait_until(lambda: not processes_named(LEFT_BEHIND), 10),
                        "the spinning check outlived validate")


class LeftoverTest(HostileTest):
    def test_no_folder_is_left_after_each_ending_signal(self):
        outputs = tempfile.TemporaryDirectory(prefix="tarvex-sandbox-outputs-")
        self.addCleanup(outputs.cleanup)
        trace = os.path.join(outputs.name, "trace.csv")
        for command in ("validate", "run"):
            for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
                with self.subTest(command=command, signal=number.name):
                    arguments = [HOST, command, HOSTILE] + (["--only", "exports"]
                                                            if command == "validate" else
                                                            ["--trace", trace])
                    tool = subprocess.Popen(arguments, env=self.environment("spin"),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    self.assertTrue(wait_until(lambda: processes_named(LEFT_BEHIND)))
                    tool.send_signal(number)
                    self.assertEqual(tool.wait(timeout=60), -number)
                    self.assertTrue(wait_until(lambda: not processes_named(LEFT_BEHIND), 10))
                    self.assertNothingLeft()
                    self.assertEqual(os.listdir(outputs.name), [], "an output's temporary left")

    def test_a_missing_plugin_leaves_nothing(self):
        result = self.tarvex_host("", "validate", "/nonexistent/Tarvex_v1.0.so")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertNothingLeft()


class VerdictChannelTest(HostileTest):
    def test_lines_the_plugin_prints_change_no_verdict(self):
        cases = [
            # preset, checks, exit code, verdict lines expected
            ("print-passed-exit", "exports,status", 1,
             ["CRASHED exports: exited with status 0 without a verdict during DLLInit",
              "CRASHED status: exited with status 0 without a verdict during DLLInit",
              "0 passed, 2 failed"]),
            ("print-failed", "exports", 0, ["PASSED exports", "1 passed, 0 failed"]),
            ("breach-after-passed", "status", 1,
             ["FAILED status: CameraUpdate(", "called entry 1 of the host's service table"]),
        ]
        for preset, checks, code, expected in cases:
            with self.subTest(preset=preset):
                result = self.tarvex_host(preset, "validate", HOSTILE, "--only", checks)
                self.assertEqual(result.returncode, code, result.stderr + result.stdout)
                for words in expected:
                    self.assertIn(words, result.stdout)
                lines = result.stdout.splitlines()
                self.assertNotIn("after passing", result.stdout)
                self.assertEqual([line for line in lines if line.startswith("PASSED")],
                                 ["PASSED exports"] if code == 0 else [])
                if code != 0:
                    self.assertIn("the plug-in's standard output", result.stdout)

    def test_json_seeds_beyond_two_to_the_53_are_strings(self):
        result = self.tarvex_host("", "validate", PLUGIN, "--only", "exports", "--json",
                                  "--seed", "18446744073709551615")
        self.assertEqual(result.returncode, 0, result.stderr)
        verdict = json.loads(result.stdout)
        self.assertEqual(verdict["seed"], "18446744073709551615")
        self.assertEqual(verdict["verdict"], "PASSED")


class BoundedOutputTest(HostileTest):
    def test_500_megabytes_of_plugin_output_keep_the_parent_small(self):
        with tempfile.TemporaryFile() as stdout:
            tool = subprocess.Popen([HOST, "validate", HOSTILE, "--only", "exports",
                                     "--verbose"], env=self.environment("flood"), stdout=stdout,
                                    stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(tool.pid, 0)
            tool.returncode = os.waitstatus_to_exitcode(status)
            stdout.seek(0)
            shown = stdout.read()
        self.assertEqual(tool.returncode, 0, shown[-2000:])
        self.assertLess(usage.ru_maxrss, 100 * 1024, "kilobytes of the largest process")
        self.assertIn(b"the first 65536 shown", shown)
        self.assertLess(len(shown), 1 << 20)


class ExitCodeTest(HostileTest):
    def test_usage_errors_are_2_and_a_missing_plugin_is_1_everywhere(self):
        too_many = ["--keys", "up*1000 " * 11, "--frames-per-key", "1000"]
        cases = [
            (["run", PLUGIN, *too_many], 2, "frames (keys times --frames-per-key); at most"),
            (["run", "/nonexistent/Tarvex_v1.0.so"], 1, "does not exist"),
            (["validate", "/nonexistent/Tarvex_v1.0.so"], 1, "does not exist"),
            (["validate", PLUGIN, "--only", "no-such-check"], 2, "no check named"),
        ]
        for arguments, code, words in cases:
            with self.subTest(arguments=arguments[:2]):
                result = self.tarvex_host("", *arguments)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(words, result.stderr)
                self.assertNotIn("the plug-in", result.stderr)

    def test_json_reports_an_unloadable_plugin_as_an_error_object(self):
        result = self.tarvex_host("", "validate", "/nonexistent/Tarvex_v1.0.so", "--json")
        self.assertEqual(result.returncode, 1)
        self.assertIn("does not exist", json.loads(result.stdout)["error"])


class ToolUnderTmpTest(HostileTest):
    def test_a_tool_that_lies_under_tmp_runs_itself_in_the_sandbox(self):
        # The sandbox's private /tmp hides the system's, where a checkout or build may lie.
        folder = tempfile.TemporaryDirectory(prefix="tarvex-tool-", dir="/tmp")
        self.addCleanup(folder.cleanup)
        os.chmod(folder.name, 0o755)
        host = shutil.copy2(HOST, folder.name)
        shutil.copy2(PLUGIN, folder.name)
        for arguments in (["validate", "--only", "exports"], ["run", "--keys", "up"]):
            with self.subTest(command=arguments[0]):
                result = subprocess.run([host, *arguments], capture_output=True, text=True,
                                        timeout=300, env=dict(os.environ, TMPDIR=self.tmpdir))
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    HOST, PLUGIN, HOSTILE = (sys.argv.pop(1) for _ in range(3))
    unittest.main()

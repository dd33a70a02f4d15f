"""tarvex-host fly driven through a pseudo-terminal: keys sent as the terminal sends them, the
screen read back through pyte, and the terminal given back on every way out.

Usage: fly_pty_test.py TARVEX_HOST CRASHING_PLUGIN [unittest options]"""

import curses
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from terminal_screen import Screen

HOST = CRASHING = ""
ROWS, COLUMNS = 30, 100
WAIT_SECONDS = 20


class Fly:
    """tarvex-host fly on a fresh pseudo-terminal of ROWS x COLUMNS."""

    def __init__(self, *arguments, rows=ROWS, columns=COLUMNS):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.shell_modes = termios.tcgetattr(self.slave)
        curses.setupterm("xterm", self.slave)
        slave = self.slave

        def take_terminal():
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        # A $TMPDIR of its own, removed by close(), which may end the tool with SIGKILL.
        self.tmpdir = tempfile.TemporaryDirectory(prefix="tarvex-fly-test-")
        self.process = subprocess.Popen(
            [HOST, "fly", *arguments], stdin=slave, stdout=slave, stderr=slave,
            env={**os.environ, "TERM": "xterm", "TMPDIR": self.tmpdir.name},
            start_new_session=True, preexec_fn=take_terminal)
        self.screen = Screen(rows, columns)
        self.output = b""

    def resize(self, rows, columns):
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.screen = Screen(rows, columns)
        os.killpg(self.process.pid, signal.SIGWINCH)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)
        self.tmpdir.cleanup()

    def _read(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            data = os.read(self.master, 65536)
            self.output += data
            self.screen.feed(data)
        return bool(ready)

    def wait_for(self, condition, what):
        """Until the screen meets the condition and the program has drawn all it had to."""
        deadline = time.monotonic() + WAIT_SECONDS
        while not condition(self.screen.text()):
            if time.monotonic() > deadline:
                raise AssertionError(f"screen never showed {what}:\n{self.screen.text()}")
            self._read(0.05)
        while self._read(0.15):
            pass

    def wait_for_text(self, text):
        self.wait_for(lambda screen: text in screen, repr(text))

    def press(self, key):
        """A key by its terminfo name (kcuu1, kend, ...) or as the characters typed."""
        sequence = curses.tigetstr(key) if key.startswith("k") and len(key) > 1 else None
        os.write(self.master, sequence or key.encode())

    def finish(self):
        """Waits for the exit, reads what is left, and answers the exit status."""
        status = self.process.wait(timeout=WAIT_SECONDS)
        while self._read(0.2):
            pass
        return status

    def modes(self):
        return termios.tcgetattr(self.slave)


def map_rows(screen):
    """The rows inside the map's border: between its two "+---+" edges, the border cut off."""
    lines = screen.splitlines()
    edges = [row for row, line in enumerate(lines) if re.match(r"\+-+\+", line)]
    if len(edges) < 2:
        return []
    width = re.match(r"\+-+\+", lines[edges[0]]).end()
    return [line[1:width - 1] for line in lines[edges[0] + 1:edges[1]]]


def line_starting(screen, prefix):
    for line in screen.splitlines():
        column = line.find(prefix)
        if column >= 0:
            return line[column:]
    return ""


class FlyTest(unittest.TestCase):
    def start(self, *arguments, **size):
        fly = Fly(*arguments, **size)
        self.addCleanup(fly.close)
        return fly

    def assertTerminalGivenBack(self, fly):
        self.assertEqual(fly.modes(), fly.shell_modes, "terminal modes restored")
        self.assertEqual(fly.screen.left_alternate, fly.screen.entered_alternate,
                         "back on the shell's screen")
        self.assertTrue(fly.screen.cursor_visible)

    def test_keys_steer_the_camera_and_q_gives_the_terminal_back(self):
        fly = self.start()
        fly.wait_for_text('status   "Tarvex d :   955"')
        screen = fly.screen.text()
        self.assertIn('tarvex-host fly: "Move View" from Tarvex_v1.0.so', screen)
        self.assertIn("keys     none yet", screen)
        self.assertIn("swing    no swing yet", screen)
        self.assertIn("@", "".join(map_rows(screen)), "the camera on the map")
        self.assertIn("+", "".join(map_rows(screen)), "the target on the map")
        running = fly.modes()
        self.assertFalse(running[3] & (termios.ICANON | termios.ECHO), "keys read one by one")

        fly.press("kcuu1")
        fly.wait_for_text('"Tarvex d :   855"')
        fly.press("kcuu1")
        fly.wait_for_text('"Tarvex d :   755"')
        self.assertIn("keys     up up", fly.screen.text())

        fly.press("kcuf1")
        fly.wait_for_text("keys     up up right")
        self.assertEqual(line_starting(fly.screen.text(), "swing"),
                         "swing    right 0.201745 (11.559 deg)")
        fly.press("kcub1")
        fly.wait_for_text("keys     up up right left")
        self.assertEqual(line_starting(fly.screen.text(), "swing"),
                         "swing    left 0.200000 (11.459 deg)")

        fly.press("kpp")  # Page Up sends 73, which the plug-in refuses
        fly.wait_for_text("keys     up up right left [other]")
        fly.press("x")
        fly.wait_for_text("key 120 is not sent to the plug-in")
        fly.press("kend")
        fly.wait_for_text("keys     up up right left [other] end")
        self.assertRegex(line_starting(fly.screen.text(), "status"),
                         r'^status   "Tarvex d :  ( 999|1000)"$')
        fly.press("kcud1")
        fly.wait_for_text("keys     right left [other] end down")  # the newest that fit

        fly.press("q")
        self.assertEqual(fly.finish(), 0)
        self.assertTerminalGivenBack(fly)

    def test_map_marks_the_camera_the_target_and_the_trail(self):
        fly = self.start("--start-angles", "0,0")
        fly.wait_for_text('"Tarvex d :  1000"')
        for expected in ("900", "800", "700"):
            fly.press("kcuu1")
            fly.wait_for_text(f'"Tarvex d :   {expected}"')
        # Camera and target on one row of the map, the trail behind the camera, which looks
        # along -x at the target.
        row = next(line for line in map_rows(fly.screen.text()) if "@" in line)
        self.assertRegex(row, r"\+ +-@\.+o\.+o\.+o")
        fly.press("q")
        self.assertEqual(fly.finish(), 0)

    def test_termination_signals_give_the_terminal_back(self):
        ways = {signal.SIGINT: lambda fly: fly.press("\x03"),  # Ctrl-C on the terminal
                signal.SIGTERM: lambda fly: fly.process.send_signal(signal.SIGTERM),
                signal.SIGHUP: lambda fly: fly.process.send_signal(signal.SIGHUP)}
        for number, send in ways.items():
            with self.subTest(signal=number.name):
                fly = self.start()
                fly.wait_for_text('"Tarvex d :   955"')
                fly.press("kcuu1")
                fly.wait_for_text('"Tarvex d :   855"')
                send(fly)
                self.assertEqual(fly.finish(), -number, "ended by the signal")
                self.assertTerminalGivenBack(fly)

    def test_home_and_end_as_tmux_sends_them(self):
        fly = self.start()
        fly.wait_for_text('"Tarvex d :   955"')
        for sequence, shown in (("\x1b[1~", "[#71]"), ("\x1b[4~", "[#71] end")):
            fly.press(sequence)
            fly.wait_for_text("keys     " + shown)
        fly.press("q")
        self.assertEqual(fly.finish(), 0)

    def test_too_small_a_terminal_asks_for_more_and_keeps_the_keys(self):
        fly = self.start(rows=5, columns=20)
        fly.wait_for_text("q quits.")
        self.assertIn("Make the terminal at\nleast 64x20; keys\nwait until it is.",
                      "\n".join(line.rstrip() for line in fly.screen.text().splitlines()))
        fly.press("kcuu1")
        fly.resize(20, 64)
        fly.wait_for_text("keys     none yet")
        screen = fly.screen.text().splitlines()
        self.assertTrue(screen[18].startswith("1 column = "), "the scale line stays whole")
        fly.press("q")
        self.assertEqual(fly.finish(), 0)

    def test_a_crashing_plugin_is_named_and_the_terminal_given_back(self):
        fly = self.start(CRASHING)
        self.assertEqual(fly.finish(), 1)
        self.assertIn("tarvex-host: the plug-in crashed (signal 11: Segmentation fault) during "
                      "DLLInitPrivate", fly.screen.text())
        self.assertTerminalGivenBack(fly)

    def test_a_missing_plugin_is_reported_before_the_screen_is_taken(self):
        fly = self.start("/no/such/Tarvex_v1.0.so")
        self.assertEqual(fly.finish(), 1)
        self.assertEqual(fly.screen.entered_alternate, 0)
        self.assertIn("tarvex-host: plug-in '/no/such/Tarvex_v1.0.so' does not exist",
                      fly.screen.text())
        self.assertEqual(fly.modes(), fly.shell_modes)


class FlyWithoutTerminalTest(unittest.TestCase):
    def test_says_it_needs_a_terminal(self):
        result = subprocess.run([HOST, "fly"], stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=WAIT_SECONDS)
        self.assertEqual(result.returncode, 1)
        self.assertIn("fly needs a terminal", result.stderr)
        self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    HOST, CRASHING = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()

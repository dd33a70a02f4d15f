"""tarvex-host's files, where another local user can reach them: links and files planted in a
sticky world-writable folder under every name the tool ever used there are neither followed
nor loaded, and output paths that are devices, FIFOs or standard output are written as they are.

Usage: private_files_test.py TARVEX_HOST PLUGIN [unittest options]"""

import os
import stat
import subprocess
import sys
import tempfile
import threading
import unittest

HOST = ""
PLUGIN = ""
PRECIOUS = b"precious, not to be touched\n"
PLANTED = b"planted by another user\n"
NOBODY = 65534


def planted_names(pid):
    """Names the tool once used in $TMPDIR and beside its output files, for process `pid`."""
    stem, extension = os.path.splitext(os.path.basename(PLUGIN))
    copies = [f"{stem}-{pid}-{n}{extension}" for n in range(4)]
    logs = [f"tarvex-validate-{pid}-{n}.log" for n in range(4)]
    temporaries = [f".{name}.tmp-{pid}-{n}" for name in ("trace.csv", "flight.svg") for n in range(2)]
    return copies + logs + temporaries


class PlantedNamesTest(unittest.TestCase):
    def setUp(self):
        shared = tempfile.TemporaryDirectory(prefix="tarvex-sticky-")
        private = tempfile.TemporaryDirectory(prefix="tarvex-victim-")
        self.addCleanup(shared.cleanup)
        self.addCleanup(private.cleanup)
        self.shared = shared.name
        os.chmod(self.shared, 0o1777)
        self.victim = os.path.join(private.name, "victim")
        with open(self.victim, "wb") as file:
            file.write(PRECIOUS)
        os.chmod(self.victim, 0o600)

    def plant(self, pid, precreate):
        """Runs in the tool's process before it starts: its id is the one it will use."""
        for name in planted_names(pid):
            path = os.path.join(self.shared, name)
            if precreate and name.endswith(os.path.splitext(PLUGIN)[1]):
                with open(path, "wb") as file:
                    file.write(PLANTED)
                os.chmod(path, 0o666)
            else:
                os.symlink(self.victim, path)
            if os.geteuid() == 0:
                os.lchown(path, NOBODY, NOBODY)

    def run_planted(self, arguments, precreate):
        """The tool's exit code, its output and its process id."""
        environment = dict(os.environ, TMPDIR=self.shared)
        with subprocess.Popen([HOST, *arguments], env=environment, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True,
                              preexec_fn=lambda: self.plant(os.getpid(), precreate)) as tool:
            output = tool.communicate(timeout=300)[0]
        return tool.returncode, output, tool.pid

    def test_nothing_planted_is_followed_loaded_or_left_behind(self):
        trace = os.path.join(self.shared, "trace.csv")
        svg = os.path.join(self.shared, "flight.svg")
        cases = [
            ("run, links", ["run", PLUGIN, "--keys", "up", "--trace", trace, "--svg", svg], False),
            ("run, files", ["run", PLUGIN, "--keys", "up", "--trace", trace, "--svg", svg], True),
            ("validate, links", ["validate", PLUGIN, "--only", "exports,label"], False),
            ("validate, files", ["validate", PLUGIN, "--only", "exports"], True),
        ]
        for name, arguments, precreate in cases:
            with self.subTest(name):
                for entry in os.listdir(self.shared):
                    os.remove(os.path.join(self.shared, entry))
                code, output, pid = self.run_planted(arguments, precreate)
                self.assertEqual(code, 0, output)
                with open(self.victim, "rb") as file:
                    self.assertEqual(file.read(), PRECIOUS, "the link's target is untouched")
                self.assertEqual(stat.S_IMODE(os.stat(self.victim).st_mode), 0o600)
                left = set(os.listdir(self.shared)) - {"trace.csv", "flight.svg"}
                self.assertEqual(left, set(planted_names(pid)),
                                 "every planted name is still there, and nothing of the tool's")
                for entry in left:
                    path = os.path.join(self.shared, entry)
                    if os.path.islink(path):
                        self.assertEqual(os.readlink(path), self.victim)
                    else:
                        with open(path, "rb") as file:
                            self.assertEqual(file.read(), PLANTED, entry)
                if arguments[0] == "run":
                    for output in (trace, svg):
                        self.assertTrue(stat.S_ISREG(os.lstat(output).st_mode), output)
                        self.assertGreater(os.path.getsize(output), 0)


class SpecialOutputsTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="tarvex-outputs-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def device(self, name, minor, system_path):
        """A character device that works like `system_path`: our own node when we may make one,
        so no system device is at stake."""
        if os.geteuid() != 0:
            return system_path
        path = os.path.join(self.folder, name)
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, minor))
        return path

    def test_devices_fifos_and_standard_output_are_written_as_they_are(self):
        full = self.device("full", 7, "/dev/full")
        null = self.device("null", 3, "/dev/null")
        fifo = os.path.join(self.folder, "fifo")
        os.mkfifo(fifo)
        received = []

        def read_fifo():
            with open(fifo, "rb") as file:
                received.append(file.read())

        cases = [  # option, path, exit code, words on standard error
            ("--trace", full, 1, f"tarvex-host: cannot write '{full}': No space left on device"),
            ("--svg", null, 0, ""),
            ("--svg", fifo, 0, ""),
        ]
        for option, path, code, message in cases:
            with self.subTest(option=option, path=path):
                reader = threading.Thread(target=read_fifo, daemon=True) if path == fifo else None
                if reader:
                    reader.start()
                result = subprocess.run([HOST, "run", PLUGIN, "--keys", "up", option, path],
                                        capture_output=True, text=True, timeout=120)
                if reader:
                    reader.join(timeout=60)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)
                kind = stat.S_ISFIFO if path == fifo else stat.S_ISCHR
                self.assertTrue(kind(os.stat(path).st_mode), "still what it was")
                self.assertLessEqual(set(os.listdir(self.folder)), {"full", "null", "fifo"},
                                     "no temporary file beside them")
        self.assertEqual(len(received), 1)
        self.assertTrue(received[0].startswith(b"<?xml"), received[0][:40])
        self.assertTrue(received[0].endswith(b"</svg>\n"))
        standard = subprocess.run([HOST, "run", PLUGIN, "--keys", "up", "--trace", "-"],
                                  capture_output=True, text=True, timeout=120).stdout
        self.assertIn("\nframe,key,code,taken,clock,", "\n" + standard)
        self.assertIn("\n1,up,72,1,100000,", standard)


if __name__ == "__main__":
    HOST, PLUGIN = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()

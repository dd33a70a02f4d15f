"""tarvex-host's output files as a careless user names them: links are written through and stay
links, a descriptor behind /proc/self/fd is written as it is, an existing file keeps its mode
(and, as root, its owner), any name that fits is accepted, and an output that is the plug-in,
the other output or empty is a usage error that writes nothing.

Usage: output_paths_test.py TARVEX_HOST PLUGIN [unittest options]"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

HOST = PLUGIN = ""
CSV_HEADER = b"frame,key,code,taken,clock,"
NOBODY = 65534


class OutputPathsTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="tarvex-paths-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_tool(self, *arguments, stdout=subprocess.PIPE):
        return subprocess.run([HOST, "run", *arguments], stdout=stdout, stderr=subprocess.PIPE,
                              timeout=300, cwd=self.folder)

    def test_links_are_written_through_and_stay_links(self):
        os.mkdir(self.path("data"))
        cases = [  # link name, what it points to, the file written
            ("relative.csv", "data/real.csv", "data/real.csv"),
            ("absolute.csv", self.path("data/absolute-real.csv"), "data/absolute-real.csv"),
            ("dangling.csv", "data/not-yet.csv", "data/not-yet.csv"),
            ("chained.csv", "relative.csv", "data/real.csv"),
        ]
        with open(self.path("data/real.csv"), "wb") as file:
            file.write(b"old contents\n")
        for link, points_to, written in cases:
            with self.subTest(link):
                if not os.path.lexists(self.path(link)):
                    os.symlink(points_to, self.path(link))
                result = self.run_tool(PLUGIN, "--keys", "up", "--trace", link)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(os.readlink(self.path(link)), points_to, "still the same link")
                with open(self.path(written), "rb") as file:
                    self.assertTrue(file.read().startswith(CSV_HEADER))
                left = os.listdir(self.path("data")) + os.listdir(self.folder)
                self.assertEqual([name for name in left if name.startswith(".")], [],
                                 "no temporary left behind")

    def test_a_link_to_standard_output_writes_into_it(self):
        os.symlink("/proc/self/fd/1", self.path("out.csv"))
        with self.subTest("standard output a file"):
            with open(self.path("stdout.txt"), "wb") as stdout:
                result = self.run_tool(PLUGIN, "--keys", "up", "--trace", "out.csv",
                                       stdout=stdout)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(self.path("stdout.txt"), "rb") as file:
                written = file.read()
            self.assertIn(b"\n" + CSV_HEADER, written)
            self.assertIn(b"wrote    out.csv", written, "the table was not overwritten")
        with self.subTest("standard output a pipe"):
            result = self.run_tool(PLUGIN, "--keys", "up", "--trace", "out.csv")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn(b"\n" + CSV_HEADER, result.stdout)
        self.assertEqual(os.readlink(self.path("out.csv")), "/proc/self/fd/1")
        self.assertEqual(sorted(os.listdir(self.folder)), ["out.csv", "stdout.txt"])

    def test_an_existing_output_keeps_its_mode_and_owner(self):
        trace = self.path("private.csv")
        with open(trace, "wb") as file:
            file.write(b"old\n")
        os.chmod(trace, 0o600)
        owner = NOBODY if os.geteuid() == 0 else os.geteuid()
        os.chown(trace, owner, owner)
        result = self.run_tool(PLUGIN, "--keys", "up", "--trace", trace)
        self.assertEqual(result.returncode, 0, result.stderr)
        info = os.stat(trace)
        self.assertEqual(stat.S_IMODE(info.st_mode), 0o600)
        self.assertEqual((info.st_uid, info.st_gid), (owner, owner))

    def test_the_longest_name_that_fits_is_written(self):
        name = "t" * 251 + ".csv"
        result = self.run_tool(PLUGIN, "--keys", "up", "--trace", name)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(self.folder), [name])

    def test_outputs_that_are_the_plugin_each_other_or_empty_are_usage_errors(self):
        plugin = self.path("plug.so")
        shutil.copyfile(PLUGIN, plugin)
        os.symlink("plug.so", self.path("plug-link.so"))
        os.link(plugin, self.path("plug-hard.so"))
        with open(plugin, "rb") as file:
            original = file.read()
        cases = [  # arguments, words on standard error
            (["--trace", "plug.so"], "--trace: 'plug.so' is the plug-in's file"),
            (["--svg", plugin], f"--svg: '{plugin}' is the plug-in's file"),
            (["--trace", "plug-link.so"], "--trace: 'plug-link.so' is the plug-in's file"),
            (["--svg", "plug-hard.so"], "--svg: 'plug-hard.so' is the plug-in's file"),
            (["--trace", "same.out", "--svg", "same.out"],
             "--svg: 'same.out' is the file --trace writes too"),
            (["--trace", "same.out", "--svg", "./sub/../same.out"],
             "--svg: './sub/../same.out' is the file --trace writes too"),
            (["--trace", ""], "--trace: an output file needs a name"),
            (["--svg", ""], "--svg: an output file needs a name"),
        ]
        os.mkdir(self.path("sub"))
        for arguments, words in cases:
            with self.subTest(arguments=arguments):
                result = self.run_tool("plug.so", "--keys", "up", *arguments)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(words, result.stderr.decode())
                self.assertEqual(result.stdout, b"")
                with open(plugin, "rb") as file:
                    self.assertEqual(file.read(), original)
                self.assertEqual(sorted(os.listdir(self.folder)),
                                 ["plug-hard.so", "plug-link.so", "plug.so", "sub"])


if __name__ == "__main__":
    HOST, PLUGIN = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()

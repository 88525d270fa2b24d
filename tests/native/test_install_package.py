"""gorax and pakmake installed the Linux way: `cmake --install` into a
scratch prefix puts the two programs and their manual pages there and
nothing else; the installed programs make, list, test and unpack a small
tree; the pages render without a warning and tell of every option; and
`cpack -G DEB` in the build folder makes a Debian package of exactly those
four files, with its name, version, maintainer and the dependencies
dpkg-shlibdeps found."""
import glob
import os
import shutil
import subprocess
import tempfile
import unittest

BUILD = os.environ.get("BUILD_DIR", "build")
CMAKE = os.environ.get("CMAKE", "cmake")
CPACK = os.environ.get("CPACK", "cpack")
VERSION = os.environ.get("TAVERO_VERSION", "")

INSTALLED = ["bin/gorax", "bin/pakmake", "share/man/man1/gorax.1.gz", "share/man/man1/pakmake.1.gz"]

# What each page must tell: its sections, and every option of the program.
PAGES = {
    "gorax": (["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "SAFETY", "EXIT STATUS", "EXAMPLES"],
              ["-d directory", "-C", "-l", "-t", "--", "-h, --help", "--version"]),
    "pakmake": (["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "METHODS", "DIRECTORIES", "NAMES", "EXIT STATUS",
                 "EXAMPLES"],
                ["-m method", "--dos", "-h, --help", "--version", "--", "store", "shrink", "reduce1 to reduce4",
                 "best"]),
}


def run(command, cwd=None, env=None):
    result = subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=600, stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


def files_below(folder):
    found = []
    for root, _, files in os.walk(folder):
        found += [os.path.relpath(os.path.join(root, name), folder) for name in files]
    return sorted(found)


def sections(rendered):
    """{heading: the lines under it} of a page rendered as plain text."""
    found, current = {}, None
    for line in rendered.splitlines():
        if line and not line[0].isspace() and line.upper() == line and "(" not in line:
            current = line.strip()
            found[current] = []
        elif current:
            found[current].append(line.strip())
    return found


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="tavero-install-")
        cls.prefix = os.path.join(cls.work.name, "prefix")
        cls.install = run([CMAKE, "--install", BUILD, "--prefix", cls.prefix])

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_the_two_programs_and_their_pages_and_nothing_else(self):
        code, out, err = self.install
        self.assertEqual(code, 0, err)
        self.assertEqual(files_below(self.prefix), INSTALLED)
        for program in ("gorax", "pakmake"):
            self.assertTrue(os.access(os.path.join(self.prefix, "bin", program), os.X_OK), program)

    def test_the_installed_programs_make_list_test_and_unpack_a_tree(self):
        bin_dir = os.path.join(self.prefix, "bin")
        work = tempfile.mkdtemp(dir=self.work.name)
        files = {"README.TXT": b"Read me.\r\n" * 300, "DATA/TABLE.BIN": bytes(range(256)) * 40, "DATA/EMPTY": b""}
        for name, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(work, "tree", name)), exist_ok=True)
            with open(os.path.join(work, "tree", name), "wb") as out:
                out.write(data)
        code, out, err = run([os.path.join(bin_dir, "pakmake"), "--dos", "TREE.PAK", "tree"], cwd=work)
        self.assertEqual((code, err), (0, ""))
        code, out, err = run([os.path.join(bin_dir, "gorax"), "-l", "TREE.PAK"], cwd=work)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual([line.split()[-1] for line in out.splitlines()[1:-1]],
                         ["DATA/EMPTY", "DATA/TABLE.BIN", "README.TXT"])
        code, out, err = run([os.path.join(bin_dir, "gorax"), "-t", "TREE.PAK"], cwd=work)
        self.assertEqual((code, out.splitlines()[-1], err), (0, "3 members tested, all good", ""))
        os.makedirs(os.path.join(work, "out", "DATA"))
        self.assertEqual(run([os.path.join(bin_dir, "gorax"), "TREE.PAK", "out/"], cwd=work), (0, "", ""))
        for name, data in files.items():
            with open(os.path.join(work, "out", name), "rb") as extracted:
                self.assertEqual(extracted.read(), data, name)

    def test_each_installed_program_tells_its_name_and_the_package_version(self):
        self.assertRegex(VERSION, r"^\d+\.\d+\.\d+$")
        for program in ("gorax", "pakmake"):
            with self.subTest(program):
                path = os.path.join(self.prefix, "bin", program)
                self.assertEqual(run([path, "--version"]), (0, f"{program} {VERSION}\n", ""))
                code, out, err = run([path, "--help"])
                self.assertEqual((code, err), (0, ""))
                self.assertIn("--version", out)

    def test_the_pages_render_clean_and_tell_of_every_option(self):
        self.assertIsNotNone(shutil.which("man"), "man is missing (scripts/install-packages.sh installs man-db)")
        environment = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
        for page, (headings, options) in PAGES.items():
            with self.subTest(page):
                path = os.path.join(self.prefix, "share", "man", "man1", page + ".1.gz")
                code, out, err = run(["man", "--warnings", "-l", path], env=environment)
                self.assertEqual((code, err), (0, ""))
                found = sections(out)
                self.assertEqual([heading for heading in headings if heading not in found], [])
                self.assertIn(page, " ".join(found["NAME"]))
                described = [line for name in ("OPTIONS", "METHODS") for line in found.get(name, [])]
                for option in options:
                    self.assertTrue(any(line.startswith(option) for line in described), option)
                self.assertIn("Tavero " + VERSION, out.splitlines()[-1])


class Package(unittest.TestCase):
    def test_cpack_makes_a_debian_package_of_the_two_programs_and_their_pages(self):
        with tempfile.TemporaryDirectory(prefix="tavero-package-") as work:
            code, out, err = run([CPACK, "-G", "DEB", "-B", work], cwd=BUILD)
            self.assertEqual(code, 0, out + err)
            packages = glob.glob(os.path.join(work, "*.deb"))
            self.assertEqual(len(packages), 1, out)
            package = packages[0]

            code, listing, err = run(["dpkg-deb", "-c", package])
            self.assertEqual((code, err), (0, ""))
            entries = [line.split()[-1] for line in listing.splitlines() if not line.startswith("d")]
            self.assertEqual(sorted(entries), ["./usr/" + path for path in INSTALLED])

            fields = {}
            for name in ("Package", "Version", "Maintainer", "Depends", "Architecture", "Section", "Description"):
                code, value, err = run(["dpkg-deb", "-f", package, name])
                self.assertEqual((code, err), (0, ""), name)
                fields[name] = value.strip()
            self.assertEqual(fields["Package"], "gorax")
            self.assertEqual(fields["Version"], VERSION)
            self.assertRegex(fields["Maintainer"], r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
            depends = [item.split()[0] for item in fields["Depends"].split(",")]
            for library in ("libc6", "libstdc++6"):
                self.assertIn(library, depends)
            code, machine, _ = run(["dpkg", "--print-architecture"])
            self.assertEqual(fields["Architecture"], machine.strip())
            self.assertTrue(fields["Description"].startswith("unpack, list, test and write .PAK archives"))

            # What the package holds runs: its programs are stripped, not broken.
            unpacked = os.path.join(work, "unpacked")
            self.assertEqual(run(["dpkg-deb", "-x", package, unpacked])[0], 0)
            for program in ("gorax", "pakmake"):
                code, out, err = run([os.path.join(unpacked, "usr", "bin", program), "--help"])
                self.assertEqual((code, err), (0, ""), program)
                self.assertTrue(out.startswith("usage: " + program), program)


if __name__ == "__main__":
    unittest.main()

"""A scratch folder for a test, and what a tree holds, for the tests that
run the native tools on files of their own."""
import os
import stat
import tempfile
import unittest


def tree(folder):
    """Every entry below `folder`: a file's bytes, "dir", or "link -> where"."""
    return _entries(folder, modes=False)


def tree_with_modes(folder):
    """The same, each file as its bytes and its permission bits in octal."""
    return _entries(folder, modes=True)


def _entries(folder, modes):
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            if stat.S_ISLNK(info.st_mode):
                found[os.path.relpath(path, folder)] = "link -> " + os.readlink(path)
            elif stat.S_ISDIR(info.st_mode):
                found[os.path.relpath(path, folder)] = "dir"
            else:
                with open(path, "rb") as data:
                    content = data.read()
                found[os.path.relpath(path, folder)] = (content, oct(stat.S_IMODE(info.st_mode))) if modes else content
    return found


class Scratch(unittest.TestCase):
    """Each test in a folder of its own, removed after it."""
    prefix = "tavero-test-"

    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix=self.prefix)
        self.dir = self.work.name

    def tearDown(self):
        self.work.cleanup()

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def write(self, name, data):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        with open(self.path(name), "wb") as out:
            out.write(data)
        return self.path(name)

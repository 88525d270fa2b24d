"""The native gorax on the real archives of the shared fixtures folder."""
import os
import subprocess
import tempfile
import time
import unittest

from tests import fixture_members
from tests.pak_members import local_headers

GORAX = os.environ.get("GORAX", "gorax")


def run_gorax(arguments, cwd):
    result = subprocess.run([GORAX] + arguments, cwd=cwd, capture_output=True, timeout=300)
    return result.returncode, result.stdout.decode("cp437"), result.stderr.decode("cp437")


def dos_date_time(seconds):
    local = time.localtime(seconds)
    date = (local.tm_year - 1980) << 9 | local.tm_mon << 5 | local.tm_mday
    clock = local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec // 2
    return date, clock


class FixtureArchives(unittest.TestCase):
    def test_every_archive(self):
        archives = fixture_members.members_by_archive()
        self.assertGreater(len(archives), 10)
        for archive, members in archives.items():
            with self.subTest(archive=archive), tempfile.TemporaryDirectory() as target:
                source = os.path.join(fixture_members.ZIP_FIXTURES, archive)
                code, out, screen = run_gorax([source, target], cwd=target)
                self.assertEqual(out, "", "nothing goes to standard output")
                if os.path.getsize(source) == 0:
                    # No bytes at all: not even the central directory a whole archive ends with.
                    self.assertEqual((code, screen), (1, f"gorax: {source}: the archive ends before its central directory\n"))
                    continue
                # A member of a method gorax does not decode is skipped: exit code 1.
                self.assertEqual(code, 0 if all(m.decoded for m in members) else 1)
                with open(source, "rb") as data:
                    methods = {header.name.decode("cp437"): header.method for header in local_headers(data.read())}
                expected_lines = [f"gorax: {member.name}: compression method {methods[member.name]} ({member.method}),"
                                  " which gorax cannot decode" for member in members if not member.decoded]
                self.assertEqual(screen.splitlines(), expected_lines)

                times = fixture_members.local_header_times(source)
                for member in members:
                    path = os.path.join(target, member.name)
                    if not member.decoded:
                        # Decided on before any file is made: nothing is created.
                        self.assertFalse(os.path.exists(path), member.name)
                        continue
                    self.assertEqual(fixture_members.sha256_of(path), member.sha256, member.name)
                    stamped = dos_date_time(os.path.getmtime(path))
                    self.assertEqual(stamped, times[member.name], member.name)


if __name__ == "__main__":
    unittest.main()

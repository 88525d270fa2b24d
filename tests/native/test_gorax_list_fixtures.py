"""gorax -l and -t on the real archives of the shared fixtures, listed and
tested against their table."""
import os
import unittest

from tests import fixture_members
from tests.native.test_gorax_list_test import HEADING, Scratch, gorax


class RealArchives(Scratch):
    def test_the_real_archives_are_listed_as_their_table_says(self):
        archives = fixture_members.members_by_archive()
        self.assertGreater(len(archives), 10)
        with open(os.path.join(fixture_members.ZIP_FIXTURES, "MEMBERS.tsv")) as table:
            packed = {(row[0], row[1]): int(row[4]) for row in (line.rstrip("\n").split("\t") for line in table)
                      if row[0] != "archive"}
        for name, members in archives.items():
            with self.subTest(name):
                source = os.path.join(fixture_members.ZIP_FIXTURES, name)
                code, out, err = gorax(["-l", source], self.dir)
                if not members and os.path.getsize(source) == 0:
                    # Not even the central directory a whole archive ends with.
                    self.assertEqual((code, err), (1, f"gorax: {source}: the archive ends before its central directory\n"))
                    continue
                self.assertEqual((code, err), (0, ""))
                lines = out.splitlines()
                self.assertEqual(lines[0], HEADING)
                times = fixture_members.local_header_times(source)
                got = [line.split(None, 6) if len(line.split()) > 6 else line.split() for line in lines[1:-1]]
                expected = []
                for m in members:
                    date, clock = times[m.name]
                    expected.append([str(m.size), str(packed[(name, m.name)]), m.method,
                                     "%04d-%02d-%02d" % (1980 + (date >> 9), date >> 5 & 15, date & 31),
                                     "%02d:%02d:%02d" % (clock >> 11, clock >> 5 & 63, (clock & 31) * 2),
                                     m.crc32.upper(), m.name])
                self.assertEqual(got, expected)
                self.assertEqual(lines[-1].split(), [str(sum(m.size for m in members)),
                                                     str(sum(packed[(name, m.name)] for m in members)),
                                                     str(len(members)), "member" if len(members) == 1 else "members"])

    def test_the_real_archives(self):
        for name, members in fixture_members.members_by_archive().items():
            with self.subTest(name):
                source = os.path.join(fixture_members.ZIP_FIXTURES, name)
                code, out, err = gorax(["-t", source], self.dir)
                if not members and os.path.getsize(source) == 0:
                    self.assertEqual((code, out, err), (1, "0 members tested, all good\n",
                                                        f"gorax: {source}: the archive ends before its central directory\n"))
                    continue
                bad = [m for m in members if not m.decoded]
                self.assertEqual((code, err), (1 if bad else 0, ""))
                expected = [f"OK   {m.name}" if m.decoded else
                            f"BAD  {m.name}: compression method 6 ({m.method}), which gorax cannot decode"
                            for m in members]
                total = f"{len(members)} member{'s' if len(members) != 1 else ''} tested, "
                expected.append(total + (f"{len(bad)} bad" if bad else "all good"))
                self.assertEqual(out.splitlines(), expected)


if __name__ == "__main__":
    unittest.main()

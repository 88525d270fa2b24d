"""Member names reach the user's terminal through the native gorax's
messages: a name holding control bytes or escape sequences is shown with
those bytes as \\xNN, never written raw (GORAX.EXE keeps showing them as the
DOS screen does)."""
import os
import subprocess
import tempfile
import unittest

from tests.pak_members import archive, stored_member

GORAX = os.environ.get("GORAX", "gorax")

# Sets the window title, rings, clears the screen, then forges a line.
EVIL = b"\x1b]0;owned\x07\x1b[2J\nFAKE.TXT"
EVIL_SHOWN = "\\x1B]0;owned\\x07\\x1B[2J\\x0AFAKE.TXT"


class NamesShownEscaped(unittest.TestCase):
    def test_the_extractors_messages_show_names_escaped(self):
        cases = [
            # what, member, standard error
            ("an unknown method", stored_member(EVIL, b"data", method=8),
             f"gorax: {EVIL_SHOWN}: compression method 8 (deflated), which gorax cannot decode\n"),
            ("a bad CRC", stored_member(EVIL, b"abc", crc=0),
             f"gorax: {EVIL_SHOWN}: its CRC-32 is 352441C2, not 00000000 as its header says; not written\n"),
            ("a name that leaves the target", stored_member(b"../\x1b[1m\xc2\x9bX", b"x"),
             "gorax: ../\\x1B[1m\\xC2\\x9BX: refusing to write outside the target directory\n"),
            ("printable UTF-8 passes as it is", stored_member("Grüße/../../X".encode(), b"x"),
             "gorax: Grüße/../../X: refusing to write outside the target directory\n"),
            ("a file's path, the target's part too", stored_member(b"\x1b]0;t\x07/X", b"x"),
             "gorax: out/\\x1B]0;t\\x07/X: not written: out/\\x1B]0;t\\x07 is a link in the path, which gorax never"
             " follows\n"),
        ]
        for what, member, expected in cases:
            with self.subTest(what), tempfile.TemporaryDirectory(prefix="gorax-names-") as work:
                os.mkdir(os.path.join(work, "out"))
                os.symlink(work, os.path.join(work, "out", "\x1b]0;t\x07"))
                with open(os.path.join(work, "A.PAK"), "wb") as out:
                    out.write(archive(member))
                result = subprocess.run([GORAX, "A.PAK", "out"], cwd=work, capture_output=True, timeout=60)
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertEqual(result.stderr.decode("utf-8"), expected)


if __name__ == "__main__":
    unittest.main()

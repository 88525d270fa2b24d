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
             f"Unknown compression method used on {EVIL_SHOWN}\nSkipping {EVIL_SHOWN} ...\n"),
            ("a bad CRC, with the output path", stored_member(EVIL, b"abc", crc=0),
             f"\nWARNING: File out\\{EVIL_SHOWN} fails CRC check!\n"
             "   Stored CRC = 00000000h   Calculated CRC = 352441C2h\n"),
            ("a name that leaves the target", stored_member(b"../\x1b[1m\xc2\x9bX", b"x"),
             "Refusing to write outside the target directory: ../\\x1B[1m\\xC2\\x9BX\n"
             "Skipping ../\\x1B[1m\\xC2\\x9BX ...\n"),
            ("printable UTF-8 passes as it is", stored_member("Grüße/../../X".encode(), b"x"),
             "Refusing to write outside the target directory: Grüße/../../X\nSkipping Grüße/../../X ...\n"),
        ]
        for what, member, expected in cases:
            with self.subTest(what), tempfile.TemporaryDirectory(prefix="gorax-names-") as work:
                os.mkdir(os.path.join(work, "out"))
                with open(os.path.join(work, "A.PAK"), "wb") as out:
                    out.write(archive(member))
                result = subprocess.run([GORAX, "A.PAK", "out"], cwd=work, capture_output=True, timeout=60)
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertEqual(result.stderr.decode("utf-8"), expected)


if __name__ == "__main__":
    unittest.main()

"""The web page in headless Chromium (Debian's chromium through puppeteer-core,
web/tests/drive_page.js), served from the build's web/ on 127.0.0.1: the
installation the demo makes, typed into the page as a person types it, against
the same installation in desktop DOSBox (the native demo's run).

Environment (ctest sets it): WEB_DIR the site, NODE_MODULES where npm ci put
puppeteer-core, WEB_TEST_DIR the folder for what the driver writes (kept for
a look after a failure: failure.png, result.json), FLOPPY_IMAGE, DIST_DIR and
DOS_PROGRAMS as for the DOS tests; CHROMIUM the browser when it is not
`chromium` on PATH."""

import collections
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

import dosbox
from demo import install_demo
from tests.dos.install_world import host_tree
from tools.distribution.tests.gif_reader import read_gif

HERE = os.path.dirname(os.path.abspath(__file__))
WEB_DIR = os.environ.get("WEB_DIR", "")
NODE_MODULES = os.environ.get("NODE_MODULES", "")
FLOPPY_IMAGE = os.environ.get("FLOPPY_IMAGE", "")
DIST_DIR = os.environ.get("DIST_DIR", "")
WEB_TEST_DIR = os.environ.get("WEB_TEST_DIR", "")

DEFAULT_DIRECTORY = "C:\\TAVERO"
# The harness's key names as the page's keyboard has them (KeyboardEvent.code).
KEY_CODES = {"space": "Space", "enter": "Enter", "esc": "Escape", "backspace": "Backspace"}
# CONFIG.1's bytes that record memory: the vectors 1Bh, 23h and 24h the
# configuration utility was started with (88 to 99), its largest free block,
# its PSP and the two environment sizes (100 to 107).
MEMORY_FIELDS = range(88, 108)
# The bounds of the driver's waits, in ms: the emulator's start, any one
# step, and the quiet time that counts as a settled screen; and the whole run.
# DOSBox's log lines that an installation makes, which the emulator passes
# on as messages of type "error": programs started and batch lines parsed
# (LOG_EXEC), files opened by the shell (LOG_FILES), a FAT chain that ends
# where DOSBox's image reader wonders and file times it does not set
# (LOG_DOSMISC), scrolling in the graphics mode (LOG_INT10) and the mouse
# driver's reset in it (LOG_MOUSE).
DOSBOX_LOG_KINDS = {"LOG_EXEC", "LOG_FILES", "LOG_DOSMISC", "LOG_INT10", "LOG_MOUSE"}
BOUNDS = {"start": 60_000, "step": 120_000, "quiet": 400}
RUN_SECONDS = 600


def page_keys() -> list[dict]:
    """The demo's key script with the directory typed in place of Enter at
    the directory prompt: the default taken back, the directory, Enter."""
    tokens = install_demo.KEYS.split()
    at = tokens.index("Enter")
    actions = [{"key": KEY_CODES[token.lower()]} for token in tokens]
    typed = [{"key": "Backspace"}] * len(DEFAULT_DIRECTORY) + [{"text": DEFAULT_DIRECTORY}, {"key": "Enter"}]
    return actions[:at] + typed + actions[at + 1:]


def expected_rgb(gif: bytes) -> bytes:
    """A picture as DOSBox shows it: each colour through the DAC's 6 bits,
    widened again to 8 as DOSBox does (the 6 bits, then their top 2)."""
    _, _, table, pixels, _ = read_gif(gif)
    colours = [bytes(((v >> 2) << 2) | (v >> 6) for v in colour) for colour in table]
    return b"".join(colours[index] for index in pixels)


def native_tree(work: str) -> dict[str, bytes]:
    """The tree the native demo installs: its key script, the floppy image in
    A:, desktop DOSBox headless."""
    folder = os.path.join(work, "C")
    os.makedirs(folder)
    floppy = os.path.join(work, "A.IMG")
    shutil.copyfile(FLOPPY_IMAGE, floppy)
    outcome, = dosbox.run_scenarios(folder, [dosbox.Scenario("DEMO", "INSTALL.EXE", install_demo.KEYS, share=True,
                                                             directory="A:\\")],
                                    timeout=600, setup=[f'imgmount a "{floppy}" -t floppy'])
    if outcome.end.exit_code != 0:
        raise AssertionError(f"the native demo's INSTALL ended with {outcome.end.exit_code}")
    return host_tree(os.path.join(folder, "TAVERO"))


def processes_with(text: str) -> list[int]:
    """Ids of the processes whose command line holds `text`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as command:
                if text.encode() in command.read():
                    found.append(int(entry))
        except OSError:
            pass
    return found


def chromium() -> str:
    path = os.environ.get("CHROMIUM") or shutil.which("chromium")
    if not path:
        raise AssertionError("chromium is not installed (Debian package chromium: scripts/install-packages.sh)")
    return path


class WebPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        from web import serve

        cls.work = tempfile.TemporaryDirectory(prefix="web-page-")
        work = cls.work.name
        cls.native = native_tree(os.path.join(work, "native"))
        out = os.path.abspath(WEB_TEST_DIR) if WEB_TEST_DIR else os.path.join(work, "out")
        if os.path.isdir(out):
            shutil.rmtree(out)
        os.makedirs(out)
        profile = os.path.join(work, "profile")
        picture = os.path.join(work, "picture1.rgb")
        with open(os.path.join(DIST_DIR, "INSTALL1.GIF"), "rb") as gif, open(picture, "wb") as rgb:
            cls.picture = expected_rgb(gif.read())
            rgb.write(cls.picture)
        server, thread = serve.serve_in_background(WEB_DIR)
        cls.address = server.server_address
        job = {"url": serve.address(server), "chromium": chromium(), "profile": profile, "out": out,
               "picture": picture, "keys": page_keys(), "bounds": BOUNDS}
        job_file = os.path.join(work, "job.json")
        with open(job_file, "w") as text:
            json.dump(job, text)
        cls.driver_output = ""
        try:
            driver = subprocess.Popen(["node", os.path.join(HERE, "drive_page.js"), job_file], cwd=work,
                                      env=dict(os.environ, NODE_PATH=NODE_MODULES), stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                cls.driver_output = driver.communicate(timeout=RUN_SECONDS)[0].decode(errors="replace")
            except subprocess.TimeoutExpired:
                os.killpg(driver.pid, signal.SIGKILL)
                cls.driver_output = driver.communicate()[0].decode(errors="replace")
                cls.driver_output += f"\nthe driver did not end within {RUN_SECONDS} s and was killed"
        finally:
            server.shutdown()
            server.server_close()
            thread.join(10)
            # A browser the driver could not close: found by the profile only
            # it uses, ended, and counted as a failure.
            cls.left_running = processes_with(profile)
            for pid in cls.left_running:
                os.kill(pid, signal.SIGKILL)
        cls.out = out
        result_file = os.path.join(out, "result.json")
        cls.result = {}
        if os.path.exists(result_file):
            with open(result_file) as text:
                cls.result = json.load(text)
        timings = cls.result.get("timings", {})
        print("\nThe web page, ms after the driver's start: " +
              ", ".join(f"{name} {ms:,}" for name, ms in timings.items()) + f"; what it wrote is in {out}",
              file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def reached(self, step: str) -> None:
        """Fails, with what went wrong, when the driver did not get as far as `step`."""
        if step not in self.result.get("steps", []):
            self.fail(f"the driver did not reach {step!r}: {self.result.get('failure')}\n{self.driver_output}")

    def read(self, name: str) -> bytes:
        with open(os.path.join(self.out, name), "rb") as data:
            return data.read()

    def test_the_driver_went_all_the_way(self):
        self.assertIsNone(self.result.get("failure"), self.driver_output)
        self.reached("started over")

    def test_nothing_is_requested_outside_the_page(self):
        self.reached("loaded")
        origin = "http://%s:%d/" % self.address
        outside = [url for url in self.result["requests"]
                   if not url.startswith((origin, "blob:" + origin[:-1], "data:"))]
        self.assertEqual(outside, [])
        self.assertIn(origin + "emulators/wdosbox.wasm", self.result["requests"])

    def test_no_errors_beside_dosbox_log_lines(self):
        # The page's console and its scripts: nothing. The emulator's output:
        # DOSBox's own log lines of the kinds an installation makes, all of
        # them of type "error" and none a failure (the README lists them).
        self.reached("tree read")
        self.assertEqual(self.result["pageErrors"], [])
        self.assertEqual([text for kind, text in self.result["console"] if kind in ("error", "warn")], [])
        messages = self.result["emulatorMessages"]
        kinds = collections.Counter(re.match(r"\[(LOG_\w+)\]", text).group(1) if re.match(r"\[LOG_\w+\]", text)
                                    else text for _, text in messages)
        print(f"\nDOSBox's log over the installation: {dict(kinds)}", file=sys.stderr)
        self.assertLessEqual(set(kinds), DOSBOX_LOG_KINDS)
        self.assertIn("[LOG_EXEC]Execute INSTALL.EXE 0", [text for _, text in messages])

    def test_picture_1_stands_in_the_emulator_frame_pixel_for_pixel(self):
        frame = self.read("picture1.rgb")
        self.assertEqual(len(frame), 640 * 480 * 3)
        wrong = sum(frame[i:i + 3] != self.picture[i:i + 3] for i in range(0, len(frame), 3))
        self.assertEqual(wrong, 0, f"{wrong} of 307,200 pixels differ from INSTALL1.GIF")
        self.reached("picture 1 drawn")

    def test_install_ends_with_exit_code_0(self):
        self.reached("installer ended")
        self.assertEqual(self.read("exit-code.txt").strip(), b"ZERO")

    def test_the_installed_tree_is_the_one_the_native_demo_installs(self):
        self.reached("tree read")
        web = host_tree(os.path.join(self.out, "tree"))
        self.assertEqual(sorted(web), sorted(self.native))
        self.assertGreater(len(web), 49)
        for name, data in self.native.items():
            with self.subTest(name):
                if name == "CONFIG.1":
                    self.assertEqual(len(web[name]), len(data))
                    self.assertEqual(data[100:102] != b"\0\0", True)  # the native run recorded its memory
                    keep = [i for i in range(len(data)) if i not in MEMORY_FIELDS]
                    self.assertEqual(bytes(web[name][i] for i in keep), bytes(data[i] for i in keep))
                else:
                    self.assertEqual(web[name], data)

    def test_start_over_puts_a_clean_floppy_in(self):
        self.reached("started over")
        with open(FLOPPY_IMAGE, "rb") as image:
            clean = image.read()
        self.assertNotEqual(self.read("floppy-installed.img"), clean)  # INSTALL unpacked INSTALL.DAT on it
        self.assertEqual(self.read("floppy-fresh.img"), clean)
        self.assertNotIn("TAVERO", self.result["freshRoot"])

    def test_nothing_is_left_running(self):
        self.assertEqual(self.left_running, [])
        pid = self.result.get("browserPid")
        self.assertIsNotNone(pid)
        self.assertFalse(os.path.exists(f"/proc/{pid}") and open(f"/proc/{pid}/stat").read().split()[2] != "Z")
        with self.assertRaises(OSError):
            socket.create_connection(self.address, timeout=2).close()


if __name__ == "__main__":
    unittest.main()

"""The installer's console on DOS, driven and recorded by KEYFEED.COM: the
framed screen cell by cell with DAC register 4 and the border read back,
coded texts, the line editor's keys, the two-code rule for extended keys,
and what KEYFEED itself promises (Escape when the keys are used up, the
file-sharing answer, the program's PSP and DTA kept)."""

import os
import re
import shutil
import tempfile
import unittest

import dosbox

TITLE = " Tavero Boardsystem Installation 1.5 by Halvik "
DEFAULT = "C:\\TAVERO"
DOT = "\u00b7"  # code 250 of code page 437

# Window cell (column, row), 1-based, as a 0-based screen cell: the window
# lies at columns 2 to 80, rows 3 to 24.
def screen_cell(column, row):
    return column, row + 1


def framed_screen():
    """The framed screen as (text, attributes) per row."""
    rows = [(" " * 16 + TITLE + " " * 17, bytes([0x70]) * 80)]
    rows += [(" " * 80, bytes([0x40]) * 80)] * 23
    rows.append((" " * 16 + TITLE + " " * 16 + " ", bytes([0x70]) * 80))
    return rows


def window_text(record, first_row, count):
    """Window rows first_row ... (1-based) joined, as text."""
    return "".join(record.row_text(row + 1)[1:80] for row in range(first_row, first_row + count))


RESULT = re.compile(r"result=(.*)\| key=(\d+) at=(\d+),(\d+) gate=(\d)")


def edit_result(record):
    """What CONTEST's edit scene reports after editing: text, key, cursor, gate."""
    match = RESULT.search(window_text(record, 18, 3))
    if not match:
        raise AssertionError("no result line on the last screen:\n" + "\n".join(record.rows()))
    text, key, column, row, gate = match.groups()
    return text, int(key), (int(column), int(row)), int(gate)


def field(record, length=75, row=2):
    column, screen_row = screen_cell(1, row)
    return record.row_text(screen_row)[column : column + length]


SCENARIOS = [
    dosbox.Scenario("FRAME", "CONTEST.EXE frame", "Enter"),
    dosbox.Scenario("VESA", "CONTEST.EXE vesa", "Enter Enter"),
    dosbox.Scenario("CODES", "CONTEST.EXE codes", "Enter"),
    dosbox.Scenario("KEYS", "CONTEST.EXE keys", '"ab" F11 F12 CtrlBreak GreyLeft Left Ctrl+A Enter', runs_out=True),
    dosbox.Scenario("OVER", f"CONTEST.EXE edit {DEFAULT}", 'Home "D" Right "x" Enter Enter'),
    dosbox.Scenario("LIMITS", "CONTEST.EXE edit -", f'"{"q" * 76}" Home Ins Ins Ins Ins Ins Ins Enter Enter'),
    dosbox.Scenario("WRAP", "CONTEST.EXE edit -", f'"{"w" * 75}" Home Ins Ins Ins End Left Left Right Backspace Enter Enter'),
    dosbox.Scenario("ESCAPE", f"CONTEST.EXE edit {DEFAULT}", 'Home "XY" Backspace Esc Enter'),
    dosbox.Scenario("EXTEND", f"CONTEST.EXE edit {DEFAULT}", 'F11 F12 Del PgUp F1 CtrlBreak #1B00 GreyLeft "Z" Enter Enter'),
    dosbox.Scenario("USEDUP", f"CONTEST.EXE edit {DEFAULT}", '"ab"', runs_out=True),
    dosbox.Scenario("CHILD", "CONTEST.EXE child", "Enter"),
    dosbox.Scenario("SHARE", "CONTEST.EXE share", "", share=True),
    dosbox.Scenario("NOSHARE", "CONTEST.EXE share", ""),
    dosbox.Scenario("STATE", "CONTEST.EXE state", "Enter"),
    dosbox.Scenario("BUSY", "CONTEST.EXE busy", "Enter"),
    dosbox.Scenario("DOSREAD", "CONTEST.EXE dosread", '"k"'),
    dosbox.Scenario("FLUSH", "CONTEST.EXE flush", '"xyz"', runs_out=True),
]


class ConsoleScenarioTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="console-")
        for name in ("CONTEST.EXE", "EXITCODE.EXE"):
            shutil.copy(dosbox.program(name), cls.work.name)
        outcomes = dosbox.run_scenarios(cls.work.name, SCENARIOS, timeout=120)
        cls.outcomes = {outcome.scenario.name: outcome for outcome in outcomes}
        if os.environ.get("SHOW_SCREENS"):
            for outcome in outcomes:
                print(f"== {outcome.scenario.name}: {outcome.scenario.keys}")
                dosbox.print_records(outcome.records)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def outcome(self, name):
        outcome = self.outcomes[name]
        self.assertIsNotNone(outcome.result.exit_code, f"{name} did not run")
        # Every key was read through the extended keyboard functions.
        self.assertEqual({record.function for record in outcome.records} - {0x10}, set(), name)
        return outcome

    def assertFramedScreen(self, record):
        for row, (text, attributes) in enumerate(framed_screen()):
            with self.subTest(row=row + 1):
                self.assertEqual(record.row_text(row), text)
                self.assertEqual(record.row_attributes(row), attributes)
        self.assertEqual(record.mode, 3)
        self.assertEqual(record.dac4, (0, 10, 10))
        self.assertEqual(record.border, 4)

    def test_framed_screen_cell_by_cell(self):
        frame = self.outcome("FRAME")
        self.assertEqual(len(frame.records), 1)
        record = frame.records[0]
        self.assertFramedScreen(record)
        self.assertEqual(record.cursor, screen_cell(1, 1))  # the window's top left

    def test_framed_screen_drawn_from_a_vesa_mode(self):
        before, after = self.outcome("VESA").records
        self.assertNotEqual(before.mode, 3)
        self.assertFramedScreen(after)

    def test_coded_texts(self):
        record = self.outcome("CODES").records[0]
        expected = [
            # window row, column, text, attribute
            (1, 1, "Light magenta ", 0x4D), (1, 15, "white ", 0x4F), (1, 21, "magenta", 0x45),
            (2, 1, "folded", 0x4D), (2, 7, ", ", 0x4F), (2, 9, "lower-case d", 0x43), (2, 21, ", ", 0x4F),
            (2, 23, "two Z", 0x73),
            (3, 1, "tab[        ]", 0x4F),
            (4, 1, "lone @ and an incomplete code @X4", 0x4F),
            (5, 1, " black on light grey ", 0x70), (5, 22, " field colours ", 0x75),
            (6, 1, "\u25a0 error mark and \u00b7 dot", 0x75),
        ]
        for row, column, text, attribute in expected:
            with self.subTest(text):
                x, y = screen_cell(column, row)
                self.assertEqual(record.row_text(y)[x : x + len(text)], text)
                self.assertEqual(record.row_attributes(y)[x : x + len(text)], bytes([attribute]) * len(text))
        # The clear filled the window in the colours of its code; the frame stays.
        self.assertEqual(record.attribute(*screen_cell(79, 22)), 0x1E)
        self.assertEqual(record.attribute(*screen_cell(28, 1)), 0x1E)
        self.assertEqual(record.attribute(0, 5), 0x40)
        # Code page 437 bytes on screen.
        x, y = screen_cell(1, 6)
        self.assertEqual(record.cells[(y * 80 + x) * 2], 0xFE)

    def test_two_codes_for_extended_keys(self):
        keys = self.outcome("KEYS")
        # a, b, F11, F12, Ctrl+Break (0000h), grey Left (E0h), Left, Ctrl+A,
        # Enter, and the Escape after the keys are used up.
        self.assertEqual(keys.result.lines()[0], "97 98 0 133 0 134 0 0 0 75 0 75 1 13 27")
        self.assertEqual(keys.end.keys_given, 9)
        self.assertEqual(keys.end.escapes, 1)
        self.assertTrue(keys.records[-1].final)

    def test_overwrite(self):
        over = self.outcome("OVER")
        first = over.records[0]
        self.assertEqual(field(first), DEFAULT + DOT * 66)
        self.assertEqual(first.row_attributes(3)[1:76], bytes([0x75]) * 75)
        self.assertEqual(first.cursor, screen_cell(10, 2))  # after the default
        self.assertEqual(over.records[1].cursor, screen_cell(1, 2))  # Home
        self.assertEqual(edit_result(over.records[-1]), ("D:xTAVERO", 13, (4, 2), 0))

    def test_insert_at_the_limits_and_the_beep(self):
        limits = self.outcome("LIMITS")
        # The 76th character is refused (with a beep), Insert grows the text
        # to 80 characters and refuses the sixth space; the speaker is off.
        text, key, cursor, gate = edit_result(limits.records[-1])
        self.assertEqual(text, " " * 5 + "q" * 75)
        self.assertEqual((key, cursor, gate), (13, (1, 2), 0))
        after_76 = limits.records[76]  # the wait after the 76th q
        self.assertEqual(field(after_76), "q" * 75)
        self.assertEqual(after_76.cursor, screen_cell(76, 2))

    def test_wrap_at_column_77(self):
        wrap = self.outcome("WRAP")
        records = wrap.records
        base = 76  # records[base] is the wait after the 75 typed characters and Home
        self.assertEqual(records[base].cursor, screen_cell(1, 2))
        after_inserts = records[base + 3]
        # 78 characters: 77 on the field's row, the 78th at column 1 below.
        self.assertEqual(after_inserts.row_text(3)[1:78], "   " + "w" * 74)
        self.assertEqual(after_inserts.row_text(4)[1:2], "w")
        self.assertEqual(records[base + 4].cursor, screen_cell(2, 3))  # End: after the 78th
        self.assertEqual(records[base + 5].cursor, screen_cell(1, 3))  # Left
        self.assertEqual(records[base + 6].cursor, screen_cell(77, 2))  # Left wraps up
        self.assertEqual(records[base + 7].cursor, screen_cell(1, 3))  # Right wraps down
        backspaced = records[base + 8]  # Backspace at column 1 erases column 77 above
        self.assertEqual(backspaced.cursor, screen_cell(77, 2))
        self.assertEqual(backspaced.char(*screen_cell(77, 2)), " ")
        text, key, cursor, _ = edit_result(records[-1])
        self.assertEqual((text, key, cursor), ("   " + "w" * 74, 13, (77, 2)))

    def test_escape_gives_back_the_default(self):
        escape = self.outcome("ESCAPE")
        self.assertEqual(field(escape.records[-1]), DEFAULT + DOT * 66)
        self.assertEqual(edit_result(escape.records[-1]), (DEFAULT, 27, (2, 2), 0))

    def test_other_extended_keys_change_nothing(self):
        extend = self.outcome("EXTEND")
        self.assertEqual(edit_result(extend.records[-1])[:2], ("C:\\TAVERZ", 13))

    def test_used_up_keys_end_the_wait_with_escape(self):
        used_up = self.outcome("USEDUP")
        last = used_up.records[-1]
        self.assertTrue(last.final)
        self.assertEqual(field(last), DEFAULT + "ab" + DOT * 64)  # as the keys left it
        self.assertEqual(used_up.end.escapes, 2)  # the editor's wait and the one after it
        self.assertEqual(used_up.result.exit_code, 0)
        self.assertIn(f"result={DEFAULT}| key=27", "".join(row[1:] for row in used_up.result.screen))

    def test_console_goes_on_where_a_child_left_the_cursor(self):
        child = self.outcome("CHILD")
        record = child.records[0]
        # The child wrote its tail at the console's cursor and a line through
        # DOS, which left the BIOS cursor at column 1 of the next row: the
        # console goes on from there, kept inside its window (column 2).
        self.assertEqual(record.row_text(3)[1:].rstrip(), "[ 0 child]out: 0 child")
        self.assertEqual(record.row_text(4)[:7], " after ")
        self.assertEqual(record.row_attributes(4)[1:6], bytes([0x4F]) * 5)

    def test_file_sharing_answer(self):
        self.assertEqual(self.outcome("SHARE").result.exit_code, 0xFF)
        self.assertEqual(self.outcome("NOSHARE").result.exit_code, 0)  # DOSBox's own answer

    def test_program_keeps_its_psp_and_dta_across_a_recorded_wait(self):
        state = self.outcome("STATE")
        self.assertEqual(len(state.records), 1)
        self.assertEqual(state.result.exit_code, 0)


    def test_no_record_while_dos_is_busy(self):
        busy = self.outcomes["BUSY"]
        self.assertEqual((busy.end.records, busy.end.skipped, busy.end.keys_given), (0, 1, 1))
        # DOSBox's own DOS does not raise InDOS while it reads the console,
        # so a key read through DOS is recorded there.
        dos_read = self.outcomes["DOSREAD"]
        self.assertEqual((dos_read.result.exit_code, dos_read.end.records), (ord("k"), 1))


    def test_emptying_the_keyboard_buffer_comes_to_an_end(self):
        flush = self.outcomes["FLUSH"]
        # The three keys, then the 100 Escapes reported after the end.
        self.assertEqual(flush.result.exit_code, 103)
        self.assertEqual((flush.end.keys_given, flush.end.escapes), (3, 100))


class KeysRunningOutTest(unittest.TestCase):
    """A scenario whose program asks for more keys than its script holds
    fails, naming the scenario, unless it says it means to run out."""

    def test_a_script_that_runs_out_fails_its_scenario(self):
        with tempfile.TemporaryDirectory(prefix="runsout-") as folder:
            shutil.copy(dosbox.program("CONTEST.EXE"), folder)
            scenarios = [
                dosbox.Scenario("ENOUGH", f"CONTEST.EXE edit {DEFAULT}", '"ab" Enter Enter'),
                dosbox.Scenario("SHORT", f"CONTEST.EXE edit {DEFAULT}", '"ab" Enter'),  # the wait after the result
            ]
            with self.assertRaisesRegex(dosbox.KeysRanOut, r"SHORT: 3 keys given, then 1 more read") as raised:
                dosbox.run_scenarios(folder, scenarios, timeout=120)
            self.assertNotIn("ENOUGH", str(raised.exception))
            self.assertIn("result=C:\\TAVERO", str(raised.exception))  # the screen at that wait


class KeyScriptTest(unittest.TestCase):
    def test_compile(self):
        self.assertEqual(
            dosbox.compile_keys('"aZ " Enter esc F1 F12 GreyLeft Ctrl+C #4B00 \'"\''),
            bytes.fromhex("611e5a2c2039" "0d1c" "1b01" "003b" "0086" "e04b" "032e" "004b" "2228"),
        )

    def test_unknown_key(self):
        with self.assertRaisesRegex(ValueError, "unknown key 'Entr'"):
            dosbox.compile_keys("Entr")


if __name__ == "__main__":
    unittest.main()

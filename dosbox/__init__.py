"""The DOSBox harness: our DOS programs run in headless DOSBox, and what
they left read back on the host.

- runner: DOS command lines run through DOSRUN.EXE in one DOSBox session,
  each program's exit code, cursor and last screen (run_dos, Command,
  Result), the DOSBox configuration, and where the build put the programs.
- keyfeed: interactive programs under KEYFEED.COM: key scripts, the screen
  recorded at every key wait (run_scenarios, Scenario, ScreenRecord).

The DOS tests (tests/dos/), the demos (demo/) and the benchmarks (bench/)
import it as `dosbox` with the tree's top on the import path: ctest sets
PYTHONPATH to it, and the demos and benchmarks run from the top as modules
(`python3 -m demo.install_demo build`).
"""

from .keyfeed import (  # noqa: F401
    FRAME_BYTES,
    KEY_NAMES,
    RECORD_HEADER,
    SCREEN_BYTES,
    KeyfeedEnd,
    KeysRanOut,
    Scenario,
    ScenarioResult,
    ScreenRecord,
    compile_keys,
    parse_record,
    print_records,
    read_keyfeed,
    run_scenarios,
    write_png,
)
from .runner import (  # noqa: F401
    BASE_CONFIG,
    DEFAULT_TIMEOUT,
    SCREEN_ROWS,
    Command,
    DosboxError,
    DosboxMissing,
    DosboxTimeout,
    Result,
    check_dos_names,
    dosbox_path,
    fixtures_dir,
    is_dos_name,
    link_map_symbol,
    parse_result,
    program,
    programs_dir,
    run_dos,
    small_disk_prefix,
    small_disks_available,
    write_config,
)

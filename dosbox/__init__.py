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

from .runner import (  # noqa: F401
    BASE_CONFIG,
    DEFAULT_TIMEOUT,
    FRAME_BYTES,
    KEY_NAMES,
    RECORD_HEADER,
    SCREEN_BYTES,
    SCREEN_ROWS,
    Command,
    DosboxError,
    DosboxMissing,
    DosboxTimeout,
    KeyfeedEnd,
    Result,
    Scenario,
    ScenarioResult,
    ScreenRecord,
    check_dos_names,
    compile_keys,
    dosbox_path,
    fixtures_dir,
    is_dos_name,
    link_map_symbol,
    parse_record,
    parse_result,
    print_records,
    program,
    programs_dir,
    read_keyfeed,
    run_dos,
    run_scenarios,
    write_config,
    write_png,
)

/*
 * Runs ProgramMain inside the test process: the extractor's globals are put back to their initial
 * values, program exits become exceptions, and the result is gathered from what the run left in
 * runOutcome and the console transcript.
 */
#include "tests/unit/gorax_runner.h"

#include "extractor/archive_input.h"
#include "extractor/bit_reader.h"
#include "extractor/command_line.h"
#include "extractor/io_report.h"
#include "extractor/member_header.h"
#include "extractor/member_output.h"
#include "extractor/run_outcome.h"
#include "platform/host/doubles/host_test_hooks.h"
#include "platform/process.h"

GoraxRun RunGorax(const std::string& commandTail, const std::function<void()>& setup) {
    HostResetForTest();
    archiveInput = ArchiveInput{};
    memberOutput = MemberOutput{};
    bitReader = BitReader{};
    memberHeader = MemberHeader{};
    extractorOptions = ExtractorOptions{};
    runOutcome = RunOutcome{};
    ioResult = 0;

    // Must follow the resets, so that the limits it sets are still in force during the run.
    if (setup) setup();
    HostSetCommandTail(commandTail);
    HostSetExitThrows(true);
    // The exit code stays 0 when ProgramMain returns without calling for an exit.
    GoraxRun run{0, 0, ""};
    try {
        ProgramMain();
    } catch (const HostProgramExit& exit) {
        run.exitCode = exit.exitCode;
    }
    HostSetExitThrows(false);
    run.nativeExitCode = NativeExitCode(runOutcome, static_cast<uint8_t>(run.exitCode));
    run.screen = HostConsoleTranscript();
    HostCloseAllFiles();
    return run;
}

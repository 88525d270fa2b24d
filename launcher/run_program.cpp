// RunProgram: one child run, in the order the steps must happen.
#include "launcher/launcher.h"

#include "launcher/command_resolution.h"
#include "launcher/redirection_targets.h"
#include "launcher/redirections.h"
#include "launcher/run_results.h"
#include "launcher/start_child.h"
#include "platform/critical_error.h"

namespace {

// Steps up to the redirections: the program resolved, a batch file or an
// empty name turned into an interpreter call, the redirections taken out
// and judged. 0 or the result that ends the run. Its frame (the names of
// the files the run starts among it) is gone before the child is started.
[[gnu::noinline]] uint16_t PrepareRun(CountedString& program, CountedString& arguments, RedirectionSlots& slots) {
    FindCommandInterpreter();
    int16_t kind = ResolveProgram(program);
    if (kind <= 0) return static_cast<uint16_t>(ProgramNotFound + (-kind));

    // The files this run starts, which no redirection may write.
    CountedString running[2];
    uint16_t runningCount = 0;
    if (kind != InterpreterOnly) running[runningCount++] = program;
    if (kind == BatchFile || kind == InterpreterOnly) {
        if (launcher.interpreterPath.length == 0) return NoCommandInterpreter;
        running[runningCount++] = launcher.interpreterPath;
        CountedString text = launcher.interpreterArgs;
        if (kind == BatchFile) {
            AppendText(text, "/c ");
            Append(text, program);
            AppendChar(text, ' ');
        }
        Append(text, arguments);  // cut at 255 characters
        arguments = text;
        program = launcher.interpreterPath;
    }

    CountedString operators;
    Assign(operators, "<>");
    uint16_t p = FirstOf(arguments, operators);
    if (p > 0 && !ParseRedirections(arguments, p, slots)) return BadRedirection;
    return CheckRedirectionTargets(slots, running, runningCount);
}

uint16_t Run(CountedString& program, CountedString& arguments, uint16_t swapOptions, uint16_t neededParagraphs,
             RedirectionSlots& slots) {
    if (uint16_t refused = PrepareRun(program, arguments, slots)) return refused;
    if (arguments.length > MaxCommandTail) return CommandLineTooLong;
    return StartChild(program, arguments, swapOptions, neededParagraphs, slots);
}

}  // namespace

uint16_t RunProgram(const CountedString& program, const CountedString& arguments, uint16_t swapOptions,
                    uint16_t neededParagraphs) {
    CountedString programCopy = program;
    CountedString argumentsCopy = arguments;
    RedirectionSlots slots;
    ClearSlots(slots);
    // A critical error in one of the launcher's own calls (the swap file's
    // create and writes, a file looked for) fails that call: it takes its
    // failure path and nobody is asked. The child gets the handler the
    // program started with.
    BeginFailingCriticalErrors();
    uint16_t result = Run(programCopy, argumentsCopy, swapOptions, neededParagraphs, slots);
    EndFailingCriticalErrors();
    ReleaseSlots(slots);
    return result;
}

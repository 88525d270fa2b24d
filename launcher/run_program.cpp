// RunProgram: one child run, in the order the steps must happen.
#include "launcher/launcher.h"

#include "launcher/command_resolution.h"
#include "launcher/redirections.h"
#include "launcher/run_results.h"
#include "launcher/start_child.h"
#include "platform/critical_error.h"

namespace {

// What DOS passes to a child: a count byte, the text and a carriage return
// in 128 bytes.
enum : uint16_t { MaxCommandTail = 126 };

uint16_t Run(CountedString& program, CountedString& arguments, uint16_t swapOptions, uint16_t neededParagraphs,
             RedirectionSlots& slots) {
    FindCommandInterpreter();
    int16_t kind = ResolveProgram(program);
    if (kind <= 0) return static_cast<uint16_t>(ProgramNotFound + (-kind));

    if (kind == BatchFile || kind == InterpreterOnly) {
        if (launcher.interpreterPath.length == 0) return NoCommandInterpreter;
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

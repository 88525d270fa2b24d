// What a run's redirections may name, judged before anything is opened or
// swapped: no wildcard (a real DOS refuses such a name; another would make a
// file of it), and no output file that is a file the run is about to start.
// ">" would empty the program, the batch file or the command interpreter
// before DOS loads it, and ">>" would write the child's output into it.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"
#include "launcher/redirections.h"

// `running` holds the fully qualified paths of the files the run starts
// (the program; a batch file and the interpreter that runs it). 0, or the
// result that refuses the run: RedirectionWildcard, RedirectionOntoProgram,
// or RedirectionFailed + 83 when a critical error kept an output name from
// being told apart from them (run_results.h).
uint16_t CheckRedirectionTargets(const RedirectionSlots& slots, const CountedString running[], uint16_t count);

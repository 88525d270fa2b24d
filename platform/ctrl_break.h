// Ctrl-Break while the program's own code runs. Once the catch is in force,
// neither way DOS would end the program on a break does so: the BIOS's
// Ctrl-Break (interrupt 1Bh, which the keyboard interrupt calls when the
// keys are pressed, leaving the key 0000h to be read) and DOS's Ctrl-C exit
// (interrupt 23h, called when DOS itself meets Ctrl-C; DOS then goes on with
// the call it was making) only note that the operator asked to stop. The
// program looks at the note where it can stop in order.
//
// A child program gets the vectors the program started with (the launcher
// exchanges them around each child). The catch lasts until the program
// ends: ExitProgram puts the BIOS's vector back, and DOS itself puts back
// interrupt 23h from the program segment prefix.
#pragma once

void BeginBreakCatch();
// DOS's Ctrl-C exit alone (interrupt 23h), for a program that reads no keys
// of its own: DOS meets a break at its next call (at once with BREAK ON)
// and asks interrupt 23h, which notes it and lets DOS go on. DOS takes
// interrupt 23h back from the program segment prefix however the program
// ends, the BIOS's 1Bh it does not: a program that DOS may end on its own
// (after a critical error answered "Abort") must leave 1Bh alone.
void BeginDosBreakCatch();
// True once a break has been noted since BeginBreakCatch or
// BeginDosBreakCatch.
bool BreakRequested();

// For ExitProgram (a weak reference there): the BIOS's Ctrl-Break vector back as it was before the
// break catch, since DOS does not put it back when a program ends.
#pragma once

void EndBreakCatchAtExit();

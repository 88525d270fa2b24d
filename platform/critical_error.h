// A guard against DOS critical errors (interrupt 24h: drive not ready, no
// disk, ...): while it is in force DOS gets the answer "ignore" instead of
// asking the operator, and the guard remembers that it happened. Nothing
// else of the program is changed; the previous handler comes back at the end.
#pragma once

void BeginCriticalErrorGuard();
// Puts the previous handler back; true when a critical error happened since
// BeginCriticalErrorGuard.
bool EndCriticalErrorGuard();

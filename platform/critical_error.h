// What DOS does on a critical error (interrupt 24h: drive not ready, no
// disk, write-protected disk, ...) instead of asking the operator "Abort,
// Retry, Ignore, Fail". Two answers, each put in place for a stretch of the
// program and taken away again; nothing else of the program is changed.
#pragma once
#include <stdint.h>

// The error a DOS call returns when a critical error was answered "fail"
// (DOS 3.0 and later).
enum : uint16_t { DosErrorCriticalErrorFailed = 83 };

// The guard: DOS gets the answer "ignore", and the guard remembers that it
// happened. The previous handler comes back at the end.
void BeginCriticalErrorGuard();
// Puts the previous handler back; true when a critical error happened since
// BeginCriticalErrorGuard.
bool EndCriticalErrorGuard();

// The failing handler, for a program's own DOS calls: a critical error
// fails the call that met it (carry set, error 83), so that the call's own
// failure path is taken and nobody is asked. Begin and End come in pairs,
// nested up to MaxFailingDepth deep; each End puts back the handler its
// Begin found, whatever was put in place in between and taken away again
// (the guard above, a child program's handler).
enum : uint8_t { MaxFailingDepth = 4 };
void BeginFailingCriticalErrors();
void EndFailingCriticalErrors();

// What the last critical error the failing handler failed was, as the DOS
// error code it stands for (19 + the code DOS hands the handler): 19 the
// disk is write-protected, 21 the drive is not ready, ... 0 when none was
// failed since the last time it was taken. Taking it clears it.
enum : uint16_t { DosErrorWriteProtected = 19, DosErrorDriveNotReady = 21 };
uint16_t TakeFailedCriticalError();

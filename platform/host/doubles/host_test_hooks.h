// Test doubles at the platform seam of the host build: what tests (and the
// fuzz targets) set up or read back instead of a real terminal, keyboard,
// disk limit or process exit.
#pragma once
#include <stdint.h>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host_seams.h"
#include "platform/host/host_state.h"

// Thrown by ExitProgram once HostSetExitThrows(true) is in force.
struct HostProgramExit {
    int exitCode;
};

void HostSetCommandTail(const std::string& tail);
void HostSetExitThrows(bool throws);

// Closes every handle the program left open, frees every memory block,
// blanks the screen and forgets keys, limits and transcript. Terminal echo
// goes off: tests read the transcript instead.
void HostResetForTest();

// Every character the console wrote since the last reset, carriage returns
// dropped, line feeds as "\n".
const std::string& HostConsoleTranscript();
// One row of the cell screen, trailing blanks removed.
std::string HostScreenRow(uint8_t row);
// In the queue, HostKeyCtrlBreak is Ctrl-Break: the BIOS calls interrupt
// 1Bh (the break catch, when it is in force, notes it) and leaves the key
// 0000h to be read.
enum : uint16_t { HostKeyCtrlBreak = 0xFFFF };
void HostQueueKeys(const std::vector<uint16_t>& keys);
uint32_t HostKeysRead();
// The 25 rows of the cell screen (as HostScreenRow gives them) at each key
// read since the reset, scripted or not: what the operator saw at each wait.
const std::vector<std::vector<std::string>>& HostScreensAtKeyReads();
void HostSetTerminalEcho(bool echo);

// 0 = no limit. Allocations that would pass the limit fail with error 8.
void HostSetMemoryLimit(uint32_t bytes);
uint32_t HostMemoryPeak();
// 0 = no limit. Writes that would make the bytes written since the reset
// pass the quota write only what fits, as on a full disk.
void HostSetDiskQuota(uint64_t bytes);
// A fault: calls of one kind fail with the DOS error `error`, from the
// `nth` call of the kind made after the fault is set (1 = the next one),
// that call alone or it and every later one. The kind is a HostCall, or
// HostCallDirectory: every directory service (finds, changes of directory
// and drive, making a directory, reading the current directory, true
// names), counted together. A failed close has closed the handle; a failed
// change of drive answers 15 (invalid drive), as DOS has it checked, whatever
// the error. Faults add up; a reset takes them away.
enum : uint8_t { HostCallDirectory = HostCallCount + 1 };
enum HostFaultSpan : uint8_t { HostFaultOnce, HostFaultFromThenOn };
void HostFailCall(uint8_t kind, uint32_t nth, uint16_t error, HostFaultSpan span = HostFaultOnce);
// The next call of that kind fails with `error`, once.
void HostFailNext(HostCall call, uint16_t error);
// How many calls the faults have failed since the reset: 0 when the run
// never came to the call a fault waits for.
uint32_t HostFaultsMet();
// Calls of a kind (a HostCall or HostCallDirectory) made since the reset.
uint32_t HostCallsMade(uint8_t kind);
// Thrown by the call that passes the limit: every call a fault can count,
// and every key read, from when the limit is set. A run that would go round
// for ever ends with it instead. 0 = no limit, as after a reset.
struct HostCallLimitReached {};
void HostSetCallLimit(uint32_t calls);
// The next write puts at most `bytes` on the disk, as a full disk does.
void HostShortWriteNext(uint16_t bytes);
// Pretends the current directory of the current drive is `dosDirectory`
// (as DOS reports it: no drive, no leading backslash); empty = the real one.
void HostOverrideCurrentDirectory(const std::string& dosDirectory);

// The video BIOS as the program left it (HostVideoState in host_state.h;
// modeSets counts the SetVideoMode calls since the reset).
const HostVideoState& HostVideo();
// What the speaker was told since the reset, in order: "on <hertz>", "off",
// "delay <milliseconds>".
const std::vector<std::string>& HostSpeakerEvents();

// The program's environment block: "NAME=value" strings in this order.
// Empty after a reset.
void HostSetEnvironment(const std::vector<std::string>& strings);

// A scripted child: gets the program path and command tail as DOS would,
// returns 0 or the DOS error of the load and sets the return code (high byte
// how it ended, low byte its exit code). With no runner installed (after a
// reset) every load fails with DOS error 2.
typedef std::function<uint16_t(const std::string& dosPath, const std::string& commandTail,
                               const HostRedirections& redirections, uint16_t& returnCode)>
    HostProgramRunner;
void HostSetProgramRunner(HostProgramRunner runner);
// Drive (1 = A) that acts as not ready: reading its current directory
// meets a critical error and fails. 0 = none.
void HostSetNotReadyDrive(uint8_t drive);
bool HostDriveNotReady(uint8_t drive);  // raises the critical error

// Critical errors as DOS raises them on a disk that is not ready, and what
// the handler in force makes of them: the guard notes it, the failing
// handler fails the call, and with neither (DOS's own handler, the shell's)
// the operator is asked "Abort, Retry, Ignore, Fail?" and, here, always
// answers Fail. Whatever the answer, the call returns error 83.
//
// Every later call of the kind (HostCallAny: of each kind in HostCall) whose
// path holds `pathPart`, in any letter case, meets one; `times` of them, or
// all when 0. A handle's path is the one it was opened or created with.
enum : uint8_t { HostCallAny = HostCallCount };
void HostCriticalErrorOn(const std::string& pathPart, uint8_t call = HostCallAny, uint32_t times = 0);
// What the critical errors raised from now on stand for, as TakeFailedCriticalError
// (platform/critical_error.h) gives it: DosErrorDriveNotReady after a reset,
// DosErrorWriteProtected for a write-protected disk, ...
void HostSetCriticalErrorKind(uint16_t dosError);
// How often the operator was asked since the reset.
uint32_t HostCriticalErrorPrompts();

// What the file-sharing check answers (FFh loaded, the default after a
// reset; anything else not loaded).
void HostSetFileSharingState(uint8_t state);

// The walk beneath a target by openat alone, level by level, as on a
// kernel without openat2 (false after a reset: openat2 where it is there).
void HostSetBeneathByLevels(bool byLevels);

// Internal to the doubles: what HostResetForTest is made of.
uint16_t HostRaiseCriticalError();  // what the handler in force answers: the error
void HostResetLaunch();
void HostCloseAllFiles();
void HostFreeAllMemory();
void HostResetScreen();
void HostResetDirectorySearches();
void HostResetVideo();

// Where the host platform lets test doubles in. Each seam is asked at the
// point where a real system would decide: how much a write may put on the
// disk, whether an allocation fits, what happens at exit, where a character
// written to the screen goes, where a key comes from.
//
// The shipped native tools get the defaults of host_seams.cpp (weak
// definitions: the system as it is, nothing recorded). The test binaries
// link the object library host_test_doubles (doubles/), whose strong
// definitions take their place and which tests steer through
// doubles/host_test_hooks.h. So no double ends up in a shipped program.
#pragma once
#include <stdint.h>
#include <string>

// The calls a test can make fail (HostFailCall in host_test_hooks.h) or
// meet a critical error (HostCriticalErrorOn, the calls up to
// HostCallAttributes). A truncation is a write, as on DOS (a write of zero
// bytes); FindFirst and FindNext are both a find. From HostCallFind on,
// except HostCallAttributes, they are the directory services.
enum HostCall : uint8_t {
    HostCallOpen,
    HostCallCreate,
    HostCallRead,
    HostCallWrite,
    HostCallSeek,
    HostCallClose,
    HostCallFind,
    HostCallChangeDirectory,
    HostCallMakeDirectory,
    HostCallAttributes,
    HostCallCurrentDirectory,
    HostCallSelectDrive,
    HostCallTrueName,
    HostCallCount
};

// 0, or the DOS error code this call is to fail with. Every call of a kind
// asks, once, whether or not it is to fail: the faults count calls by it.
uint16_t HostInjectedFault(HostCall call);
// 0, or the DOS error code this call returns after the critical error a
// test has it meet; `dosPath` is the path it names (for a handle, the one
// the file was opened or created with).
uint16_t HostCriticalErrorFor(HostCall call, const std::string& dosPath);
// How many of `count` bytes the disk takes now (a quota, a short write).
uint16_t HostWriteRoom(uint16_t count);
void HostNoteWritten(uint16_t bytes);

// 0 when there is no limit on the memory blocks, else the bytes allowed.
uint32_t HostMemoryLimit();
void HostNoteMemoryInUse(uint32_t bytes);

// Called by ExitProgram before the process ends; may end the run otherwise.
void HostBeforeExit(uint8_t exitCode);

// Every character the console writes, after the cell screen has it; answers
// whether it also goes to standard error.
bool HostRecordScreenCharacter(uint8_t character);
// A key the test queued; false when there is none (then the terminal, or
// Enter without one).
bool HostTakeScriptedKey(uint16_t& key);
bool HostHasScriptedKey();
// Whether a key is read from the terminal when no scripted key is there.
bool HostKeysFromTerminal();

// True when a test pretends the drive is not ready (the launcher's doubles).
bool HostDriveNotReady(uint8_t drive);

// What the file-sharing check answers (FileSharingLoaded: loaded).
uint8_t HostFileSharingState();

// What the silent speaker is told: "on <hertz>", "off", "delay <milliseconds>".
void HostNoteSpeaker(const std::string& event);

// What a child started on the host gets: the texts of the launcher's
// redirection slots as they stand (a file name, ">" and a name for
// appending, empty when the stream is not redirected).
struct HostRedirections {
    std::string input, output, error;
};
// Starts a child as ExecuteProgram (platform/program_exec.h) does, with the
// redirections it is to see: what the launcher's host build calls. The host
// tools start no programs (DOS error 2, file not found); the test doubles
// run a scripted child.
uint16_t HostExecuteProgram(const char* path, const char* arguments, const HostRedirections& redirections,
                            uint16_t& returnCode);

// True when the walk beneath a target is to go by openat alone, as on a
// kernel without openat2 (platform/host/beneath_target.h): tests run both.
bool HostBeneathByLevels();

// True with `dosDirectory` set when the current directory is pretended.
bool HostCurrentDirectoryOverride(std::string& dosDirectory);

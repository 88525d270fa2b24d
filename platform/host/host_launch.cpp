// Host doubles for what the program launcher asks of the machine: the
// environment block, the child program (a scripted runner), the critical-
// error guard (a drive that acts as not ready).
#include <string>
#include <vector>

#include "platform/critical_error.h"
#include "platform/environment.h"
#include "platform/host/host_test_hooks.h"
#include "platform/program_exec.h"

namespace {

std::vector<uint8_t> environmentBlock(2, 0);
HostProgramRunner runner;
uint8_t notReadyDrive = 0;
bool guardInForce = false;
bool criticalErrorSeen = false;

enum : uint16_t { DosErrorFileNotFound = 2 };

}  // namespace

void HostSetEnvironment(const std::vector<std::string>& strings) {
    environmentBlock.clear();
    for (const std::string& s : strings) {
        environmentBlock.insert(environmentBlock.end(), s.begin(), s.end());
        environmentBlock.push_back(0);
    }
    environmentBlock.push_back(0);
    // Whatever the reader does, it finds zeros beyond the end.
    environmentBlock.resize(environmentBlock.size() + MaxEnvironmentBytes, 0);
}

FarPointer GetEnvironmentBlock() { return environmentBlock.data(); }

void HostSetProgramRunner(HostProgramRunner newRunner) { runner = std::move(newRunner); }

uint16_t HostExecuteProgram(const char* path, const char* arguments, const HostRedirections& redirections,
                            uint16_t& returnCode) {
    if (!runner) return DosErrorFileNotFound;
    return runner(path, arguments, redirections, returnCode);
}

uint16_t ExecuteProgram(const char* path, const char* arguments, uint16_t& returnCode) {
    return HostExecuteProgram(path, arguments, HostRedirections(), returnCode);
}

void HostSetNotReadyDrive(uint8_t drive) { notReadyDrive = drive; }

bool HostDriveNotReady(uint8_t drive) {
    if (drive == 0 || drive != notReadyDrive) return false;
    if (guardInForce) criticalErrorSeen = true;
    return true;
}

void BeginCriticalErrorGuard() {
    guardInForce = true;
    criticalErrorSeen = false;
}

bool EndCriticalErrorGuard() {
    guardInForce = false;
    return criticalErrorSeen;
}

void HostResetLaunch() {
    HostSetEnvironment({});
    runner = nullptr;
    notReadyDrive = 0;
    guardInForce = false;
    criticalErrorSeen = false;
}

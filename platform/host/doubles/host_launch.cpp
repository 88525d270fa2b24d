// Host doubles for what the program launcher asks of the machine: the
// environment block, the child program (a scripted runner), and the
// critical-error handlers (the guard, the failing handler, DOS's own that
// asks the operator) with a drive that acts as not ready.
#include <string>
#include <vector>

#include "platform/critical_error.h"
#include "platform/environment.h"
#include "platform/host/doubles/host_test_hooks.h"

namespace {

std::vector<uint8_t> environmentBlock(2, 0);
HostProgramRunner runner;
uint8_t notReadyDrive = 0;

// The handlers put in place, innermost last; none: DOS's own.
enum class Handler : uint8_t { Guard, Failing };
std::vector<Handler> handlers;
bool criticalErrorSeen = false;  // by the guard
uint32_t prompts = 0;
uint16_t criticalErrorKind = DosErrorDriveNotReady;  // what the next critical errors stand for
uint16_t failedCriticalError = 0;                      // the last one the failing handler failed

void Remove(Handler handler) {
    for (size_t i = handlers.size(); i-- > 0;)
        if (handlers[i] == handler) {
            handlers.erase(handlers.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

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

void HostSetNotReadyDrive(uint8_t drive) { notReadyDrive = drive; }

bool HostDriveNotReady(uint8_t drive) {
    if (drive == 0 || drive != notReadyDrive) return false;
    HostRaiseCriticalError();
    return true;
}

uint16_t HostRaiseCriticalError() {
    if (handlers.empty()) {
        ++prompts;  // "Abort, Retry, Ignore, Fail?", answered Fail
    } else if (handlers.back() == Handler::Guard) {
        criticalErrorSeen = true;
    } else {
        failedCriticalError = criticalErrorKind;
    }
    return DosErrorCriticalErrorFailed;
}

void HostSetCriticalErrorKind(uint16_t dosError) { criticalErrorKind = dosError; }

uint16_t TakeFailedCriticalError() {
    uint16_t failed = failedCriticalError;
    failedCriticalError = 0;
    return failed;
}

uint32_t HostCriticalErrorPrompts() { return prompts; }

void BeginCriticalErrorGuard() {
    handlers.push_back(Handler::Guard);
    criticalErrorSeen = false;
}

bool EndCriticalErrorGuard() {
    Remove(Handler::Guard);
    return criticalErrorSeen;
}

void BeginFailingCriticalErrors() { handlers.push_back(Handler::Failing); }

void EndFailingCriticalErrors() { Remove(Handler::Failing); }

void HostResetLaunch() {
    HostSetEnvironment({});
    runner = nullptr;
    notReadyDrive = 0;
    handlers.clear();
    criticalErrorSeen = false;
    prompts = 0;
    criticalErrorKind = DosErrorDriveNotReady;
    failedCriticalError = 0;
}

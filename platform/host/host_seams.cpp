// The seams of host_seams.h as the shipped native tools have them: the
// system as it is. Weak, so that the test doubles' definitions win where
// a test binary links them.
#include "platform/host/host_seams.h"

#include "platform/file_sharing.h"

#define HOST_SEAM __attribute__((weak))

HOST_SEAM uint16_t HostInjectedFault(HostCall) { return 0; }
HOST_SEAM uint16_t HostCriticalErrorFor(HostCall, const std::string&) { return 0; }
HOST_SEAM uint16_t HostWriteRoom(uint16_t count) { return count; }
HOST_SEAM void HostNoteWritten(uint16_t) {}
HOST_SEAM uint32_t HostMemoryLimit() { return 0; }
HOST_SEAM void HostNoteMemoryInUse(uint32_t) {}
HOST_SEAM void HostBeforeExit(uint8_t) {}
HOST_SEAM bool HostRecordScreenCharacter(uint8_t) { return true; }
HOST_SEAM bool HostTakeScriptedKey(uint16_t&) { return false; }
HOST_SEAM bool HostHasScriptedKey() { return false; }
HOST_SEAM bool HostKeysFromTerminal() { return true; }
HOST_SEAM bool HostBeneathByLevels() { return false; }
HOST_SEAM bool HostCurrentDirectoryOverride(std::string&) { return false; }
HOST_SEAM bool HostDriveNotReady(uint8_t) { return false; }
HOST_SEAM uint8_t HostFileSharingState() { return FileSharingLoaded; }
HOST_SEAM void HostNoteSpeaker(const std::string&) {}
HOST_SEAM uint16_t HostExecuteProgram(const char*, const char*, const HostRedirections&, uint16_t&) {
    return 2;  // file not found
}

// A child on the host goes to the seam, without redirections of its own.
#include "platform/host/host_seams.h"
#include "platform/program_exec.h"

uint16_t ExecuteProgram(const char* path, const char* arguments, uint16_t& returnCode) {
    return HostExecuteProgram(path, arguments, HostRedirections(), returnCode);
}

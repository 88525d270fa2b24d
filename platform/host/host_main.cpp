// Entry point of the native programs: hands the arguments to the platform
// and runs the program as DOS would.
#include "platform/host/host_test_hooks.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    HostSetArguments(argc, argv);
    ProgramMain();
    ExitProgram(0);
}

// What a native program's main() hands the host platform: its arguments as
// the shell gave them (blanks kept, any length). ArgumentWordCount,
// ArgumentWord and GetCommandTail (platform/process.h) give them back.
#pragma once

void HostSetArguments(int argc, char** argv);

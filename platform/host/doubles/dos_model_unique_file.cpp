// Create-unique-file on the DOS model: the first free name of eight hexadecimal
// digits in the directory, made through CreateFile, so that a test's faults
// and critical errors meet it as they meet any create.
#include <stdio.h>
#include <string.h>

#include "platform/files.h"

uint16_t CreateUniqueFile(char* directory, uint8_t attributes, FileHandle& handle) {
    size_t length = strlen(directory);
    for (uint32_t number = 0; number < 0x10000; ++number) {
        snprintf(directory + length, 13, "%08X", static_cast<unsigned>(number));
        uint8_t existing;
        if (GetFileAttributes(directory, existing) == 0) continue;
        uint16_t error = CreateFile(directory, attributes, handle);
        if (error != 0) directory[length] = 0;
        return error;
    }
    directory[length] = 0;
    return 4;  // no name left: too many files, as DOS would answer
}

#include "extractor/output_path_check.h"

#include "extractor/command_line.h"
#include "platform/directory.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

uint16_t TextLength(const char* text) {
    uint16_t length = 0;
    while (text[length]) ++length;
    return length;
}

// "C:\OUT\" and "C:\OUT" are the same directory; "C:\" keeps its backslash.
uint16_t LengthWithoutFinalBackslash(const char* text) {
    uint16_t length = TextLength(text);
    if (length > 3 && text[length - 1] == '\\') --length;
    return length;
}

}  // namespace

// Where either true name cannot be found (a path past what the system
// resolves, a result that does not fit), nobody can tell where the file
// would land: the answer is no.
bool OutputPathInTarget(const char* outputPath) {
    char target[TrueNameSize], output[TrueNameSize];
    const char* targetPath = extractorOptions.targetDir.length ? extractorOptions.targetDir.text : ".";
    if (GetTrueName(targetPath, target) != 0) return false;
    if (GetTrueName(outputPath, output) != 0) return false;
    uint16_t targetLength = LengthWithoutFinalBackslash(target);
    uint16_t outputLength = TextLength(output);
    if (outputLength <= targetLength) return false;
    for (uint16_t i = 0; i < targetLength; ++i)
        if (Upper(target[i]) != Upper(output[i])) return false;
    return target[targetLength - 1] == '\\' || output[targetLength] == '\\';
}

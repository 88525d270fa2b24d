#include "extractor/output_path_check.h"

#include "extractor/extractor_options.h"
#include "extractor/member_header.h"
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

bool SameTrueName(const char* a, const char* b) {
    uint16_t i = 0;
    for (; a[i] && b[i]; ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return a[i] == b[i];
}

}  // namespace

bool MemberOutputPath(PathText& path) {
    path = extractorOptions.targetDir;
    return AppendToPath(path, memberHeader.memberName.text, memberHeader.memberName.length);
}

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

// Compared as the system reads both names, so that another spelling of the
// archive's path (another case, "." and "..", the drive, a SUBST drive or
// a redirector's name where DOS resolves them) is found too. A true name
// that cannot be had means nobody can tell: the answer is yes.
bool OutputPathIsArchive(const char* outputPath) {
    char archive[TrueNameSize], output[TrueNameSize];
    if (GetTrueName(extractorOptions.archiveName.text, archive) != 0) return true;
    if (GetTrueName(outputPath, output) != 0) return true;
    return SameTrueName(archive, output);
}

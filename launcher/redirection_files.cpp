#include "launcher/redirection_files.h"

namespace {

enum : uint16_t { DosFileNotFound = 2 };

// A file that is there is opened as it stands (at its end for ">>"): only
// CutRedirectionFiles cuts it. A missing one is created.
uint16_t OpenOutput(const char* name, bool append, RedirectionFiles& files, uint16_t h) {
    uint16_t error = OpenFile(name, AccessReadWrite, files.handles[h]);
    if (error == DosFileNotFound) {
        error = CreateFile(name, 0, files.handles[h]);
        if (error == 0) files.created[h] = true;
        return error;
    }
    if (error != 0) return error;
    files.toCut[h] = !append;
    if (!append) return 0;
    uint32_t end;
    return SeekFile(files.handles[h], SeekFromEnd, 0, end);
}

}  // namespace

uint16_t OpenRedirectionFiles(const RedirectionSlots& slots, RedirectionFiles& files) {
    const CountedString* texts[3] = {slots.stdinName, slots.stdoutName, slots.stderrName};
    for (uint16_t h = 0; h < 3; ++h) {
        files.handles[h] = NoFile;
        files.names[h] = nullptr;
        files.created[h] = files.toCut[h] = false;
    }
    for (uint16_t h = 0; h < 3; ++h) {
        const CountedString* text = texts[h];
        if (!text || text->length == 0) continue;
        uint16_t error;
        if (h == 0) {
            files.names[h] = text->text;
            error = OpenFile(files.names[h], AccessRead, files.handles[h]);
        } else {
            bool append = text->text[0] == '>';
            files.names[h] = append ? text->text + 1 : text->text;
            error = OpenOutput(files.names[h], append, files, h);
        }
        if (error != 0) {
            AbandonRedirectionFiles(files);
            return error;
        }
    }
    return 0;
}

uint16_t CutRedirectionFiles(RedirectionFiles& files) {
    for (uint16_t h = 0; h < 3; ++h) {
        if (!files.toCut[h] || files.handles[h] == NoFile) continue;
        // Just opened, so at its start.
        uint16_t error = TruncateFile(files.handles[h]);
        if (error != 0) return error;
        files.toCut[h] = false;
    }
    return 0;
}

void CloseRedirectionFiles(RedirectionFiles& files) {
    for (uint16_t h = 0; h < 3; ++h) {
        if (files.handles[h] == NoFile) continue;
        CloseFile(files.handles[h]);
        files.handles[h] = NoFile;
    }
}

void DeleteCreatedRedirectionFiles(RedirectionFiles& files) {
    for (uint16_t h = 0; h < 3; ++h) {
        if (!files.created[h]) continue;
        DeleteFile(files.names[h]);
        files.created[h] = false;
    }
}

void AbandonRedirectionFiles(RedirectionFiles& files) {
    CloseRedirectionFiles(files);
    DeleteCreatedRedirectionFiles(files);
}

#include "install/config_record.h"

#include "platform/memory.h"

uint16_t OpenConfigFile(const CountedString& fileName, FileHandle& handle) {
    return OpenFile(fileName.text, AccessRead, handle);
}

uint16_t ReadConfigRecord(FileHandle handle, ConfigRecord& record) {
    uint16_t error = AllocateMemory(ConfigRecordBytes, record.block);
    uint16_t done = 0;
    if (error == 0) {
        error = ReadFile(handle, record.block, ConfigRecordBytes, done);
        if (error == 0 && done < ConfigRecordBytes) error = IOErrorReadPastEnd;
    }
    uint16_t closeError = CloseFile(handle);
    return error != 0 ? error : closeError;
}

void ReleaseConfigRecord(ConfigRecord& record) {
    if (!IsNullFarPointer(record.block)) FreeMemory(record.block);
}

bool GetConfigField(const ConfigRecord& record, uint16_t offset, CountedString& field) {
    Clear(field);
    uint8_t length = FarReadByte(record.block, offset);
    if (length > ConfigSlotCharacters) return false;
    char characters[ConfigSlotCharacters];
    FarCopyIn(characters, record.block, static_cast<uint16_t>(offset + 1), length);
    AssignBytes(field, characters, length);
    return true;
}

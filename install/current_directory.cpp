#include "install/current_directory.h"

#include "platform/directory.h"

uint8_t DriveOfPath(const CountedString& path) {
    if (CharAt(path, 2) != ':') return 0;
    char letter = UpperCaseChar(CharAt(path, 1));
    if (letter < 'A' || letter > 'Z') return 0;
    return static_cast<uint8_t>(letter - 'A' + 1);
}

uint16_t GetDrivePath(uint8_t drive, CountedString& path) {
    char directory[64];
    uint16_t error = GetCurrentDirectory(drive, directory);
    Clear(path);
    if (error != 0) return error;
    AppendChar(path, static_cast<char>('A' + drive - 1));
    AppendText(path, ":\\");
    AppendText(path, directory);
    return 0;
}

uint16_t GetCurrentPath(CountedString& path) {
    return GetDrivePath(static_cast<uint8_t>(GetCurrentDrive() + 1), path);
}

uint16_t ChangeDirectoryAndDrive(const CountedString& path) {
    uint8_t drive = DriveOfPath(path);
    if (drive != 0) {
        uint16_t error = SelectDrive(static_cast<uint8_t>(drive - 1));
        if (error != 0) return error;
        if (path.length == 2) return 0;  // "D:" alone only selects the drive
    }
    return ChangeDirectory(path.text);
}

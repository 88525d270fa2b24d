// CONFIG.EXE, the stand-in for the package's configuration utility:
//
//     CONFIG NODE DIRECTORY
//
// shows a screen, waits for a key (the real one is left with Esc) and writes
// DIRECTORY\CONFIG.NODE: one 10000-byte record with the paths the
// installer reads. Afterwards it stays in DIRECTORY, as a utility that works
// in its own directory does.
//
// What it writes comes from CONFIG.SET in the current directory when there
// is one, lines of KEY=VALUE, "%D" in a value standing for DIRECTORY:
//   INFO, COMMANDS, ...  the paths, one for each of the package's archives
//        (standInKey in install/package_archives.def, which also gives the
//        path written when the key is not there); a value longer than the
//        60 characters of its slot is written with its true length byte and
//        runs into the next slot, as a damaged record would
//   RECORD=n     write n bytes instead of 10000 (0 = an empty file)
//   WRITE=NO     write no file at all
//   READONLY=YES give the file the read-only attribute
//
// Bytes 0 to 112 of the record, which the installer does not read, tell
// who wrote it, and the memory this program found when it started, each a
// word in paragraphs: offset 100 the largest free block, 102 this program's
// PSP segment, 104 the size of its environment block, 106 the size of its
// parent's environment block (the parent's PSP stays in place while a child
// runs, even when the parent is swapped out); and from offset 88 the
// interrupt vectors 1Bh, 23h and 24h it was started with, each offset then
// segment, which are the shell's whatever its parent does for itself.
#include "install/config_record.h"
#include "install/current_directory.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "platform/dos/dos_records.h"
#include "platform/dos/dos_system.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "tools/distribution/standin_words.h"

namespace {

enum : uint16_t {
    VectorsOffset = 88,
    FreeParagraphsOffset = 100,
    ProgramSegmentOffset = 102,
    EnvironmentOffset = 104,
    ParentEnvironmentOffset = 106,
    SettingsBytes = 2048,
};

// Paragraphs in the environment block of the program whose PSP is given,
// from the memory control block just below the block.
uint16_t EnvironmentParagraphs(uint16_t psp) {
    uint16_t environment = FarReadWord(MakeFarPointer(psp, 0), PspEnvironment);
    return FarReadWord(MakeFarPointer(static_cast<uint16_t>(environment - 1), 0), McbSize);
}

const uint8_t ReportedVectors[] = {0x1B, 0x23, 0x24};

struct Field {
    const char* key;
    uint16_t offset;
    const char* defaultValue;
};

// The fields of the package's archives, as install/package_archives.def
// gives them.
const Field fields[] = {
#define PACKAGE_ARCHIVE(field, offset, archive, message, below, redirection, skippedWhenEmpty, standInKey, \
                        standInPath)                                                                       \
    {standInKey, offset, standInPath},
#include "install/package_archives.def"
#undef PACKAGE_ARCHIVE
};

// The next field after `previous` in the record, by offset (the first for
// null): the fields are shown and written in the order they lie in the
// record, so that a value that runs past its slot is overwritten by the
// field after it.
const Field* NextInRecord(const Field* previous) {
    const Field* next = nullptr;
    for (const Field& field : fields)
        if ((!previous || field.offset > previous->offset) && (!next || field.offset < next->offset)) next = &field;
    return next;
}

char settings[SettingsBytes + 1];
uint16_t settingsLength;

void ReadSettings() {
    FileHandle handle;
    settingsLength = 0;
    if (OpenFile("CONFIG.SET", AccessRead, handle) == 0) {
        ReadFile(handle, NearToFar(settings), SettingsBytes, settingsLength);
        CloseFile(handle);
    }
    settings[settingsLength] = 0;
}

// The value of KEY= in the settings; false when there is no such line.
bool Setting(const char* key, CountedString& value) {
    uint16_t i = 0;
    while (i < settingsLength) {
        uint16_t k = 0;
        while (key[k] && i + k < settingsLength && UpperCaseChar(settings[i + k]) == key[k]) ++k;
        bool match = key[k] == 0 && settings[i + k] == '=';
        uint16_t end = i;
        while (end < settingsLength && settings[end] != '\r' && settings[end] != '\n') ++end;
        if (match) {
            AssignBytes(value, settings + i + k + 1, static_cast<uint16_t>(end - i - k - 1));
            return true;
        }
        i = end;
        while (i < settingsLength && (settings[i] == '\r' || settings[i] == '\n')) ++i;
    }
    return false;
}

void Expand(const CountedString& value, const CountedString& directory, CountedString& result) {
    Clear(result);
    for (uint16_t p = 1; p <= value.length; ++p) {
        if (CharAt(value, p) == '%' && CharAt(value, p + 1) == 'D') {
            Append(result, directory);
            ++p;
        } else {
            AppendChar(result, CharAt(value, p));
        }
    }
}

uint16_t NumberSetting(const char* key, uint16_t otherwise) {
    CountedString value;
    if (!Setting(key, value)) return otherwise;
    uint16_t number = 0;
    for (uint16_t p = 1; p <= value.length && CharAt(value, p) >= '0' && CharAt(value, p) <= '9'; ++p)
        number = static_cast<uint16_t>(number * 10 + (CharAt(value, p) - '0'));
    return number;
}

bool YesSetting(const char* key) {
    CountedString value;
    return Setting(key, value) && UpperCaseChar(CharAt(value, 1)) == 'Y';
}

}  // namespace

void ProgramMain() {
    uint16_t freeParagraphs = LargestFreeParagraphs();
    CountedString node, directory;
    CommandWord(1, node);
    CommandWord(2, directory);
    ConsoleOpen();
    if (directory.length == 0) {
        ShowLine("CONFIG NODE DIRECTORY");
        ExitProgram(1);
    }
    ReadSettings();

    FarPointer record;
    if (AllocateMemory(ConfigRecordBytes, record) != 0) {
        ShowLine("CONFIG: not enough memory");
        ExitProgram(1);
    }
    FarFill(record, 0, 0, ConfigRecordBytes);
    CountedString line;
    Assign(line, "Tavero node ");
    Append(line, node);
    AppendText(line, " configuration (stand-in)\r\n\x1A");
    FarCopyOut(record, 0, line.text, line.length);
    FarWriteWord(record, FreeParagraphsOffset, freeParagraphs);
    uint16_t psp = GetProgramSegment();
    FarWriteWord(record, ProgramSegmentOffset, psp);
    FarWriteWord(record, EnvironmentOffset, EnvironmentParagraphs(psp));
    FarWriteWord(record, ParentEnvironmentOffset,
                 EnvironmentParagraphs(FarReadWord(MakeFarPointer(psp, 0), offsetof(ProgramSegmentPrefix, parent))));
    for (uint16_t i = 0; i < sizeof ReportedVectors; ++i) {
        FarPointer vector = GetInterruptVector(ReportedVectors[i]);
        FarWriteWord(record, static_cast<uint16_t>(VectorsOffset + 4 * i), vector.offset);
        FarWriteWord(record, static_cast<uint16_t>(VectorsOffset + 4 * i + 2), vector.segment);
    }

    ConsoleSetAttribute(0x1F);
    ConsoleClear();
    Assign(line, " Tavero configuration (stand-in), node ");
    Append(line, node);
    AppendText(line, " in ");
    Append(line, directory);
    ShowLine(line);
    ShowLine("");
    for (const Field* field = NextInRecord(nullptr); field; field = NextInRecord(field)) {
        CountedString value, path;
        if (!Setting(field->key, value)) Assign(value, field->defaultValue);
        Expand(value, directory, path);
        uint8_t length = path.length;
        FarWriteByte(record, field->offset, length);
        uint16_t room = static_cast<uint16_t>(ConfigRecordBytes - field->offset - 1);
        FarCopyOut(record, static_cast<uint16_t>(field->offset + 1), path.text, length < room ? length : room);
        Assign(line, "   ");
        AppendText(line, field->key);
        AppendText(line, " = ");
        Append(line, path);
        ShowLine(line);
    }
    Assign(line, " Free memory: ");
    AppendDecimal(line, static_cast<uint32_t>(freeParagraphs) * 16);
    AppendText(line, " bytes");
    ShowLine("");
    ShowLine(line);
    ShowLine("");
    ShowLine(" Press Esc to save the settings.");
    WaitForKey();

    if (Setting("WRITE", line) && UpperCaseChar(CharAt(line, 1)) == 'N') ExitProgram(0);
    CountedString fileName = directory;
    if (LastChar(fileName) != '\\') AppendChar(fileName, '\\');
    AppendText(fileName, "CONFIG.");
    Append(fileName, node);
    FileHandle handle;
    uint8_t attributes = YesSetting("READONLY") ? AttributeReadOnly : 0;
    if (CreateFile(fileName.text, attributes, handle) != 0) {
        ShowLine("CONFIG: cannot write the configuration");
        ExitProgram(1);
    }
    uint16_t remaining = NumberSetting("RECORD", ConfigRecordBytes);
    while (remaining > 0) {
        uint16_t piece = remaining < ConfigRecordBytes ? remaining : static_cast<uint16_t>(ConfigRecordBytes);
        uint16_t done;
        WriteFile(handle, record, piece, done);
        FarFill(record, 0, 0, ConfigRecordBytes);  // further records are empty
        remaining = static_cast<uint16_t>(remaining - piece);
    }
    CloseFile(handle);
    FreeMemory(record);
    ChangeDirectoryAndDrive(directory);
}

#include "extractor/member_header.h"

#include "extractor/archive_input.h"
#include "extractor/io_report.h"
#include "extractor/member_messages.h"

MemberHeader memberHeader;

namespace {

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// Compared as two little-endian words: "PK", then the record's kind.
const uint16_t SignaturePK = static_cast<uint16_t>(LocalHeaderSignature);
const uint16_t LocalHeaderKind = static_cast<uint16_t>(LocalHeaderSignature >> 16);
const uint16_t CentralHeaderKind = static_cast<uint16_t>(CentralHeaderSignature >> 16);
const uint16_t EndRecordKind = static_cast<uint16_t>(EndRecordSignature >> 16);

uint32_t DoubleWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(Word(bytes)) | (static_cast<uint32_t>(Word(bytes + 2)) << 16);
}

void ReadCountedField(CountedString& field, uint16_t length) {
    ReadArchiveBytes(reinterpret_cast<uint8_t*>(field.text), length);
    field.length = static_cast<uint8_t>(length);
    field.text[length] = 0;
}

}  // namespace

DataDescriptor PassDataDescriptor() {
    // The signature's bytes in their order on disk: "PK" 7 8.
    static const uint8_t DescriptorSignature[SignatureBytes] = {
        static_cast<uint8_t>(DataDescriptorSignature), static_cast<uint8_t>(DataDescriptorSignature >> 8),
        static_cast<uint8_t>(DataDescriptorSignature >> 16), static_cast<uint8_t>(DataDescriptorSignature >> 24)};
    uint8_t fields[12];
    ReadArchiveBytes(fields, SignatureBytes);
    bool hasSignature = true;
    for (uint8_t i = 0; i < SignatureBytes; ++i) hasSignature = hasSignature && fields[i] == DescriptorSignature[i];
    // Without the signature the four bytes just read are already the CRC.
    if (hasSignature)
        ReadArchiveBytes(fields, 12);
    else
        ReadArchiveBytes(fields + 4, 8);
    return DataDescriptor{DoubleWord(fields), DoubleWord(fields + 4), DoubleWord(fields + 8)};
}

bool ReadMemberHeader() {
    if (archiveInput.inputEnded) return false;

    uint8_t signature[SignatureBytes];
    ReadArchiveBytes(signature, SignatureBytes);
    bool pk = Word(signature) == SignaturePK;
    if (pk && Word(signature + 2) == CentralHeaderKind) {
        archiveInput.inputEnded = true;  // the central directory is never read
        archiveInput.centralDirectoryMet = true;
        return false;
    }
    if (!pk || Word(signature + 2) != LocalHeaderKind) {
        bool endRecord = pk && Word(signature + 2) == EndRecordKind;
        ReportBadHeader(endRecord);  // GORAX.EXE's run ends here
        archiveInput.inputEnded = true;
        archiveInput.centralDirectoryMet = endRecord;
        return false;
    }

    uint8_t fields[LocalHeaderFieldBytes];
    ReadArchiveBytes(fields, LocalHeaderFieldBytes);
    memberHeader.versionNeeded = Word(fields + 0);
    memberHeader.flags = Word(fields + 2);
    memberHeader.method = Word(fields + 4);
    memberHeader.modTime = Word(fields + 6);
    memberHeader.modDate = Word(fields + 8);
    memberHeader.crc32 = DoubleWord(fields + 10);
    memberHeader.compressedSize = DoubleWord(fields + 14);
    memberHeader.uncompressedSize = DoubleWord(fields + 18);
    memberHeader.nameLength = Word(fields + 22);
    memberHeader.extraLength = Word(fields + 24);

    if (memberHeader.nameLength > MaxStringLength) FatalError("Filename of compressed file exceeds 255 characters!");
    ReadCountedField(memberHeader.memberName, memberHeader.nameLength);
    if (memberHeader.extraLength > MaxStringLength) FatalError("Extra field of compressed file exceeds 255 characters!");
    ReadCountedField(memberHeader.extraField, memberHeader.extraLength);
    return true;
}

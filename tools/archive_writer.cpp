#include "tools/archive_writer.h"

#include "common/archive_format.h"
#include "common/member_name.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum : uint32_t { DosReadOnlyAttribute = 0x01, DosArchiveAttribute = 0x20 };

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// The fields from "version needed" to the name length, the same in the
// local and the central header.
void PutCommonFields(std::vector<uint8_t>& out, const PakMember& m) {
    Put16(out, PakVersion);  // version needed to extract
    Put16(out, 0);           // flags: no encryption, sizes known in advance
    Put16(out, m.method);
    Put16(out, m.modified.time);
    Put16(out, m.modified.date);
    Put32(out, m.crc32);
    Put32(out, static_cast<uint32_t>(m.data.size()));
    Put32(out, m.uncompressedSize);
    Put16(out, static_cast<uint16_t>(m.name.size()));
    Put16(out, 0);  // no extra field
}

void PutLocalHeader(std::vector<uint8_t>& out, const PakMember& m) {
    Put32(out, LocalHeaderSignature);
    PutCommonFields(out, m);
    out.insert(out.end(), m.name.begin(), m.name.end());
}

// A member made on DOS has the archive attribute, as the tools of that time
// set it. One that records its Unix mode has the mode in the high half and
// the DOS attributes in the low byte, as Unix archivers write them: read-only
// when its owner cannot write it. DOS readers look at neither.
void PutCentralHeader(std::vector<uint8_t>& out, const PakMember& m, uint32_t offset) {
    Put32(out, CentralHeaderSignature);
    Put16(out, m.unixMode != 0 ? MadeByUnix | PakVersion : PakVersion);
    PutCommonFields(out, m);
    Put16(out, 0);  // comment length
    Put16(out, 0);  // disk number start
    Put16(out, 0);  // internal attributes
    uint32_t readOnly = (m.unixMode & S_IWUSR) ? 0 : uint32_t(DosReadOnlyAttribute);
    Put32(out, m.unixMode != 0 ? (m.unixMode << 16) | readOnly : uint32_t(DosArchiveAttribute));
    Put32(out, offset);
    out.insert(out.end(), m.name.begin(), m.name.end());
}

void PutEndRecord(std::vector<uint8_t>& out, uint32_t members, uint32_t directorySize, uint32_t directoryStart) {
    Put32(out, EndRecordSignature);
    Put16(out, 0);  // this disk
    Put16(out, 0);  // disk with the central directory
    Put16(out, static_cast<uint16_t>(members));
    Put16(out, static_cast<uint16_t>(members));
    Put32(out, directorySize);
    Put32(out, directoryStart);
    Put16(out, 0);  // comment length
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The record fields are 16 and 32 bits wide: the members, the central
// directory and the end record must all lie below 4 GiB.
const char* SizeProblem(const ArchiveFile& archive, const PakMember& m) {
    if (archive.members >= 0xFFFF) return "too many members (at most 65535)";
    if (m.data.size() > 0xFFFFFFFFu) return "a member is too large (at most 4 GiB - 1)";
    uint64_t total = archive.written + LocalHeaderBytes + m.name.size() + m.data.size() + archive.directory.size() +
                     CentralHeaderBytes + m.name.size() + EndRecordBytes;
    if (total > 0xFFFFFFFFu) return "the archive would be too large (at most 4 GiB - 1)";
    return nullptr;
}

bool Failed(ArchiveFile& archive, const std::string& message, std::string& error) {
    error = message;
    AbandonArchive(archive);
    return false;
}

}  // namespace

bool OpenArchive(ArchiveFile& archive, const std::string& path, std::string& error) {
    archive = ArchiveFile();
    archive.path = path;
    archive.temp = path + ".XXXXXX";
    archive.descriptor = mkostemp(&archive.temp[0], O_CLOEXEC);
    if (archive.descriptor < 0) {
        error = "cannot create " + path + ": " + strerror(errno);
        return false;
    }
    return true;
}

bool AddMember(ArchiveFile& archive, const PakMember& m, std::string& error) {
    if (const char* problem = SizeProblem(archive, m)) return Failed(archive, archive.path + ": " + problem, error);
    std::vector<uint8_t> header;
    PutLocalHeader(header, m);
    if (!WriteAll(archive.descriptor, header.data(), header.size()) ||
        !WriteAll(archive.descriptor, m.data.data(), m.data.size())) {
        return Failed(archive, "cannot write " + archive.path + ": " + strerror(errno), error);
    }
    PutCentralHeader(archive.directory, m, static_cast<uint32_t>(archive.written));
    archive.written += header.size() + m.data.size();
    archive.members++;
    return true;
}

bool FinishArchive(ArchiveFile& archive, std::string& error) {
    std::vector<uint8_t> end;
    PutEndRecord(end, archive.members, static_cast<uint32_t>(archive.directory.size()),
                 static_cast<uint32_t>(archive.written));
    // mkstemp makes the file private; give it the mode a new file gets.
    mode_t mask = umask(0);
    umask(mask);
    bool written = WriteAll(archive.descriptor, archive.directory.data(), archive.directory.size()) &&
                   WriteAll(archive.descriptor, end.data(), end.size()) && fchmod(archive.descriptor, 0666 & ~mask) == 0;
    int savedErrno = errno;
    if (close(archive.descriptor) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    archive.descriptor = -1;
    if (written && rename(archive.temp.c_str(), archive.path.c_str()) == 0) return true;
    if (written) savedErrno = errno;
    return Failed(archive, "cannot write " + archive.path + ": " + strerror(savedErrno), error);
}

void AbandonArchive(ArchiveFile& archive) {
    if (archive.descriptor >= 0) close(archive.descriptor);
    archive.descriptor = -1;
    if (!archive.temp.empty()) unlink(archive.temp.c_str());
    archive.temp.clear();
}

std::vector<uint8_t> BuildPakArchive(const std::vector<PakMember>& members) {
    std::vector<uint8_t> out, directory;
    for (const PakMember& m : members) {
        PutCentralHeader(directory, m, static_cast<uint32_t>(out.size()));
        PutLocalHeader(out, m);
        out.insert(out.end(), m.data.begin(), m.data.end());
    }
    uint32_t directoryStart = static_cast<uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    PutEndRecord(out, static_cast<uint32_t>(members.size()), static_cast<uint32_t>(directory.size()), directoryStart);
    return out;
}

bool WritePakArchive(const std::string& path, const std::vector<PakMember>& members, std::string& error) {
    ArchiveFile archive;
    if (!OpenArchive(archive, path, error)) return false;
    for (const PakMember& m : members) {
        if (!AddMember(archive, m, error)) return false;
    }
    return FinishArchive(archive, error);
}

// The extractor's own rule (common/member_name.h), so that pakmake never
// writes a member that GORAX refuses.
const char* MemberNameProblem(const std::string& name) {
    if (name.empty()) return "empty name";
    if (name.size() > 255) return "name longer than 255 bytes";
    if (name.back() == '/' || name.back() == '\\') return "names of directories are not allowed";
    switch (JudgeMemberName(name.data(), static_cast<uint16_t>(name.size()))) {
    case MemberNameLeavesTarget:
        if (name.find('\0') != std::string::npos) return "a NUL byte is not allowed in names";
        if (name[0] == '/' || name[0] == '\\') return "absolute names are not allowed";
        if (name.find(':') != std::string::npos) return "drive letters are not allowed in names";
        return "\"..\" is not allowed in names (nor \"...\", an empty component, or dots and blanks that DOS reads as \"..\")";
    case MemberNameIsDevice:
        return "names a DOS device (CON, AUX, PRN, NUL, COM1-COM4, LPT1-LPT3, CLOCK$)";
    case MemberNameSafe:
        break;
    }
    return nullptr;
}

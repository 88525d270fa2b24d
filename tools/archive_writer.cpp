#include "tools/archive_writer.h"

#include "common/archive_format.h"
#include "common/member_name.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum : uint32_t { DosArchiveAttribute = 0x20 };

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

}  // namespace

std::vector<uint8_t> BuildPakArchive(const std::vector<PakMember>& members) {
    std::vector<uint8_t> out;
    std::vector<uint32_t> offsets;
    for (const PakMember& m : members) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        Put32(out, LocalHeaderSignature);
        PutCommonFields(out, m);
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), m.data.begin(), m.data.end());
    }
    uint32_t directoryStart = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < members.size(); ++i) {
        const PakMember& m = members[i];
        Put32(out, CentralHeaderSignature);
        Put16(out, PakVersion);  // made by: MS-DOS (high byte 0), version 1.0
        PutCommonFields(out, m);
        Put16(out, 0);  // comment length
        Put16(out, 0);  // disk number start
        Put16(out, 0);  // internal attributes
        Put32(out, DosArchiveAttribute);
        Put32(out, offsets[i]);
        out.insert(out.end(), m.name.begin(), m.name.end());
    }
    uint32_t directorySize = static_cast<uint32_t>(out.size()) - directoryStart;
    Put32(out, EndRecordSignature);
    Put16(out, 0);  // this disk
    Put16(out, 0);  // disk with the central directory
    Put16(out, static_cast<uint16_t>(members.size()));
    Put16(out, static_cast<uint16_t>(members.size()));
    Put32(out, directorySize);
    Put32(out, directoryStart);
    Put16(out, 0);  // comment length
    return out;
}

namespace {

// The record fields are 16 and 32 bits wide; an archive that does not fit
// them cannot be written at all.
const char* SizeProblem(const std::vector<PakMember>& members) {
    if (members.size() > 0xFFFF) return "too many members (at most 65535)";
    uint64_t total = EndRecordBytes;
    for (const PakMember& m : members) {
        if (m.data.size() > 0xFFFFFFFFu) return "a member is too large (at most 4 GiB - 1)";
        total += LocalHeaderBytes + CentralHeaderBytes + 2 * m.name.size() + m.data.size();
    }
    if (total > 0xFFFFFFFFu) return "the archive would be too large (at most 4 GiB - 1)";
    return nullptr;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WritePakArchive(const std::string& path, const std::vector<PakMember>& members, std::string& error) {
    if (const char* problem = SizeProblem(members)) {
        error = path + ": " + problem;
        return false;
    }
    std::vector<uint8_t> archive = BuildPakArchive(members);
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        error = "cannot create " + path + ": " + strerror(errno);
        return false;
    }
    // mkstemp makes the file private; give it the mode a new file gets.
    mode_t mask = umask(0);
    umask(mask);
    bool written = WriteAll(fd, archive) && fchmod(fd, 0666 & ~mask) == 0;
    int savedErrno = errno;
    if (close(fd) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (written && rename(temp.c_str(), path.c_str()) == 0) return true;
    if (written) savedErrno = errno;
    unlink(temp.c_str());
    error = "cannot write " + path + ": " + strerror(savedErrno);
    return false;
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

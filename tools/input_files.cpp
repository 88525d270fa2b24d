#include "tools/input_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/shown_name.h"

DirectoryHandle::~DirectoryHandle() { close(descriptor); }

namespace {

struct FileIdentity {
    dev_t device;
    ino_t inode;
};

bool SameFile(const FileIdentity& a, const struct stat& info) { return a.device == info.st_dev && a.inode == info.st_ino; }

struct TreeWalk {
    std::vector<InputFile>& inputs;
    bool quiet;
    bool haveArchive;
    FileIdentity archive;
    std::vector<FileIdentity> openDirectories;  // the directory being walked and those above it
    std::string error;
};

void Warn(const TreeWalk& walk, const std::string& path, const char* why) {
    if (!walk.quiet) fprintf(stderr, "pakmake: warning: %s: %s\n", ShownName(path).c_str(), why);
}

std::string Problem(const std::string& path, int error) { return ShownName(path) + ": " + strerror(error); }

std::string TooLarge(const std::string& path) {
    return ShownName(path) + ": too large for an archive member (at most 4 GiB - 1)";
}

const char LinkLeftOut[] = "left out: a symbolic link (links inside a directory are not followed)";

// The entries of an open directory, without "." and "..", sorted by their
// bytes. The directory's own descriptor stays open for the walk: the
// listing reads through a copy of it.
bool ListDirectory(int descriptor, const std::string& path, std::vector<std::string>& names, std::string& error) {
    int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    DIR* directory = copy < 0 ? nullptr : fdopendir(copy);
    if (!directory) {
        error = Problem(path, errno);
        if (copy >= 0) close(copy);
        return false;
    }
    errno = 0;
    while (dirent* entry = readdir(directory)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
        errno = 0;
    }
    int readError = errno;
    closedir(directory);
    if (readError != 0) {
        error = Problem(path, readError);
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

bool WalkDirectory(TreeWalk& walk, const std::shared_ptr<DirectoryHandle>& directory, const std::string& path,
                   const std::string& prefix, const struct stat& info);

// A subdirectory seen by fstatat, opened in its parent without following a
// link. Should it have become a link or anything else since, that is what
// it is now: a link is left out, anything else has changed under the walk.
bool WalkSubdirectory(TreeWalk& walk, const DirectoryHandle& parent, const std::string& name,
                      const std::string& entryPath, const std::string& prefix) {
    int descriptor = openat(parent.descriptor, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        int openError = errno;
        struct stat now;
        if (fstatat(parent.descriptor, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(now.st_mode)) {
            Warn(walk, entryPath, LinkLeftOut);
            return true;
        }
        walk.error = Problem(entryPath, openError);
        return false;
    }
    auto handle = std::make_shared<DirectoryHandle>(descriptor);
    struct stat info;
    if (fstat(descriptor, &info) != 0) {
        walk.error = Problem(entryPath, errno);
        return false;
    }
    return WalkDirectory(walk, handle, entryPath, prefix, info);
}

bool WalkDirectory(TreeWalk& walk, const std::shared_ptr<DirectoryHandle>& directory, const std::string& path,
                   const std::string& prefix, const struct stat& info) {
    for (const FileIdentity& open : walk.openDirectories) {
        if (SameFile(open, info)) {
            Warn(walk, path, "left out: the directory lies inside itself (a bind mount?)");
            return true;
        }
    }
    std::vector<std::string> names;
    if (!ListDirectory(directory->descriptor, path, names, walk.error)) return false;
    if (names.empty()) Warn(walk, path, "left out: an empty directory (an archive holds files only)");
    walk.openDirectories.push_back(FileIdentity{info.st_dev, info.st_ino});
    for (const std::string& name : names) {
        std::string entryPath = path == "/" ? "/" + name : path + "/" + name;
        struct stat entry;
        if (fstatat(directory->descriptor, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            walk.error = Problem(entryPath, errno);
            return false;
        }
        if (S_ISLNK(entry.st_mode)) {
            Warn(walk, entryPath, LinkLeftOut);
        } else if (S_ISDIR(entry.st_mode)) {
            if (!WalkSubdirectory(walk, *directory, name, entryPath, prefix + name + "/")) return false;
        } else if (!S_ISREG(entry.st_mode)) {
            Warn(walk, entryPath, "left out: not a plain file (a pipe, a socket or a device)");
        } else if (static_cast<uint64_t>(entry.st_size) > LargestMember) {
            walk.error = TooLarge(entryPath);
            return false;
        } else if (!(walk.haveArchive && SameFile(walk.archive, entry))) {
            walk.inputs.push_back(
                InputFile{prefix + name, entryPath, directory, name, static_cast<uint64_t>(entry.st_size)});
        }
    }
    walk.openDirectories.pop_back();
    return true;
}

// The member name of a file named on the command line: the path without
// its leading "/" (the extractor writes below its target only), without
// "./" components and doubled "/", as ZIP archivers store it.
std::string NamedMember(const std::string& argument, bool& strippedRoot) {
    std::string name;
    size_t start = 0;
    while (start < argument.size() && argument[start] == '/') start++;
    if (start > 0) strippedRoot = true;
    while (start < argument.size()) {
        size_t end = argument.find('/', start);
        if (end == std::string::npos) end = argument.size();
        std::string component = argument.substr(start, end - start);
        if (!component.empty() && component != ".") name += (name.empty() ? "" : "/") + component;
        if (end == argument.size()) break;
        start = end + 1;
        if (start == argument.size()) name += "/";  // a final "/": the name of a directory, which is refused
    }
    return name;
}

}  // namespace

bool AddInput(const std::string& argument, const std::string& archivePath, const InputOptions& options,
              std::vector<InputFile>& inputs, bool& strippedRoot, std::string& error) {
    // A named directory is followed, link or not: it was named.
    int root = open(argument.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        // Anything but a directory is a file under its own name; one that
        // is not there is reported when it is read, after every name is
        // judged. One too large for a member is refused before that.
        struct stat info;
        uint64_t size = stat(argument.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : 0;
        if (size > LargestMember) {
            error = TooLarge(argument);
            return false;
        }
        inputs.push_back(InputFile{NamedMember(argument, strippedRoot), argument, nullptr, "", size});
        return true;
    }
    auto handle = std::make_shared<DirectoryHandle>(root);
    struct stat info;
    if (fstat(root, &info) != 0) {
        error = Problem(argument, errno);
        return false;
    }
    TreeWalk walk{inputs, options.quiet, false, FileIdentity{}, {}, ""};
    struct stat archive;
    if (stat(archivePath.c_str(), &archive) == 0) {
        walk.haveArchive = true;
        walk.archive = FileIdentity{archive.st_dev, archive.st_ino};
    }
    // "tree/" and "tree" are one directory; "/" stays itself.
    std::string shown = argument;
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    bool walked = WalkDirectory(walk, handle, shown, "", info);
    error = walk.error;
    return walked;
}

bool ReadInputFile(const InputFile& input, std::vector<uint8_t>& bytes, InputFacts& facts, std::string& error) {
    bool inTree = input.directory != nullptr;
    int descriptor = inTree ? openat(input.directory->descriptor, input.entry.c_str(),
                                     O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK)
                            : open(input.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        error = inTree && errno == ELOOP ? ShownName(input.path) + ": no longer a plain file"
                                         : Problem(input.path, errno);
        return false;
    }
    struct stat info;
    bool ok = fstat(descriptor, &info) == 0;
    if (!ok) {
        error = Problem(input.path, errno);
    } else if (S_ISDIR(info.st_mode) || (inTree && !S_ISREG(info.st_mode))) {
        error = ShownName(input.path) + ": no longer a plain file";
        ok = false;
    } else if (static_cast<uint64_t>(info.st_size) > LargestMember) {
        error = TooLarge(input.path);
        ok = false;
    }
    // Straight into the buffer while the file is as large as it was; a
    // file that grows meanwhile goes on in blocks, up to the limit.
    size_t filled = 0;
    bytes.assign(ok && S_ISREG(info.st_mode) ? static_cast<size_t>(info.st_size) : 0, 0);
    uint8_t block[65536];
    while (ok) {
        bool inPlace = filled < bytes.size();
        uint8_t* into = inPlace ? bytes.data() + filled : block;
        size_t want = inPlace ? bytes.size() - filled : sizeof block;
        ssize_t count = read(descriptor, into, want);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            error = Problem(input.path, errno);
            ok = false;
        } else if (count == 0) {
            break;
        } else if (filled + static_cast<size_t>(count) > LargestMember) {
            error = TooLarge(input.path);
            ok = false;
        } else {
            if (!inPlace) bytes.insert(bytes.end(), block, block + count);
            filled += static_cast<size_t>(count);
        }
    }
    bytes.resize(ok ? filled : 0);
    close(descriptor);
    if (ok) facts = InputFacts{DosDateTimeFromUnix(info.st_mtime), info.st_mode};
    return ok;
}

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

namespace {

struct FileIdentity {
    dev_t device;
    ino_t inode;
};

bool SameFile(const FileIdentity& a, const struct stat& info) { return a.device == info.st_dev && a.inode == info.st_ino; }

struct TreeWalk {
    std::vector<InputFile>& inputs;
    bool haveArchive;
    FileIdentity archive;
    std::vector<FileIdentity> openDirectories;  // the directory being walked and those above it
    std::string error;
};

void Warn(const std::string& path, const char* why) {
    fprintf(stderr, "pakmake: warning: %s: %s\n", ShownName(path).c_str(), why);
}

std::string Problem(const std::string& path, int error) { return ShownName(path) + ": " + strerror(error); }

// The entries of a directory, without "." and "..", sorted by their bytes.
bool ListDirectory(const std::string& path, std::vector<std::string>& names, std::string& error) {
    DIR* directory = opendir(path.c_str());
    if (!directory) {
        error = Problem(path, errno);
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

bool WalkDirectory(TreeWalk& walk, const std::string& path, const std::string& prefix, const struct stat& info) {
    for (const FileIdentity& open : walk.openDirectories) {
        if (SameFile(open, info)) {
            Warn(path, "left out: the directory lies inside itself (a bind mount?)");
            return true;
        }
    }
    std::vector<std::string> names;
    if (!ListDirectory(path, names, walk.error)) return false;
    if (names.empty()) Warn(path, "left out: an empty directory (an archive holds files only)");
    walk.openDirectories.push_back(FileIdentity{info.st_dev, info.st_ino});
    for (const std::string& name : names) {
        std::string entryPath = path == "/" ? "/" + name : path + "/" + name;
        struct stat entry;
        if (lstat(entryPath.c_str(), &entry) != 0) {
            walk.error = Problem(entryPath, errno);
            return false;
        }
        if (S_ISLNK(entry.st_mode)) {
            Warn(entryPath, "left out: a symbolic link (links inside a directory are not followed)");
        } else if (S_ISDIR(entry.st_mode)) {
            if (!WalkDirectory(walk, entryPath, prefix + name + "/", entry)) return false;
        } else if (!S_ISREG(entry.st_mode)) {
            Warn(entryPath, "left out: not a plain file (a pipe, a socket or a device)");
        } else if (!(walk.haveArchive && SameFile(walk.archive, entry))) {
            walk.inputs.push_back(InputFile{prefix + name, entryPath, true});
        }
    }
    walk.openDirectories.pop_back();
    return true;
}

}  // namespace

bool AddInput(const std::string& argument, const std::string& archivePath, std::vector<InputFile>& inputs,
              std::string& error) {
    // Anything but a directory is a file under its own name; one that is
    // not there is reported when it is read, after every name is judged.
    struct stat info;
    if (stat(argument.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        inputs.push_back(InputFile{argument, argument, false});
        return true;
    }
    TreeWalk walk{inputs, false, FileIdentity{}, {}, ""};
    struct stat archive;
    if (stat(archivePath.c_str(), &archive) == 0) {
        walk.haveArchive = true;
        walk.archive = FileIdentity{archive.st_dev, archive.st_ino};
    }
    // "tree/" and "tree" are one directory; "/" stays itself.
    std::string root = argument;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    bool walked = WalkDirectory(walk, root, "", info);
    error = walk.error;
    return walked;
}

bool ReadInputFile(const InputFile& input, std::vector<uint8_t>& bytes, DosDateTime& stamp, std::string& error) {
    int flags = O_RDONLY | O_CLOEXEC | (input.inTree ? O_NOFOLLOW | O_NONBLOCK : 0);
    int descriptor = open(input.path.c_str(), flags);
    if (descriptor < 0) {
        error = Problem(input.path, errno);
        return false;
    }
    struct stat info;
    bool ok = fstat(descriptor, &info) == 0;
    if (!ok) {
        error = Problem(input.path, errno);
    } else if (S_ISDIR(info.st_mode) || (input.inTree && !S_ISREG(info.st_mode))) {
        error = ShownName(input.path) + ": no longer a plain file";
        ok = false;
    } else if (static_cast<uint64_t>(info.st_size) > 0xFFFFFFFFu) {
        error = ShownName(input.path) + ": too large for an archive member (at most 4 GiB - 1)";
        ok = false;
    }
    bytes.clear();
    if (ok && S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t block[65536];
    while (ok) {
        ssize_t count = read(descriptor, block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            error = Problem(input.path, errno);
            ok = false;
        } else if (count == 0) {
            break;
        } else if (bytes.size() + static_cast<size_t>(count) > 0xFFFFFFFFu) {
            error = ShownName(input.path) + ": too large for an archive member (at most 4 GiB - 1)";
            ok = false;
        } else {
            bytes.insert(bytes.end(), block, block + count);
        }
    }
    close(descriptor);
    if (ok) stamp = DosDateTimeFromUnix(info.st_mtime);
    return ok;
}

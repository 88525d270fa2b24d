// What pakmake is given to archive: files under the names given on the
// command line, and directories, each adding its whole tree under names
// relative to it ("/" between components), in a stable order: each
// directory's entries sorted by their bytes, a subdirectory's tree at its
// place among them.
//
// A tree is walked through descriptors, never through paths: each root
// named on the command line is opened once, and every directory below it
// is opened relative to its parent's descriptor without following a link,
// every entry looked at without following one, and every file later opened
// relative to its own directory's descriptor, again without following a
// link. So another process that swaps a directory of the tree for a link
// while the walk goes on can make an entry fail or be left out, but never
// bring in a file from outside the tree: no path is resolved again after
// the walk has looked at it.
//
// Inside a tree only files and directories are taken. A symbolic link is
// left out with a warning: the archive cannot hold a link, and following it
// would put in what lies outside the tree (a link to a private file
// elsewhere, or to a directory above, which never ends), so the archive
// would hold what nobody asked for. A link given on the command line is
// followed: it was named. Other special files (pipes, sockets, devices)
// are left out with a warning too, and so is an empty directory (an archive
// holds files only). A directory met again below itself (a bind mount) is
// left out, so that no walk goes round for ever; so is the archive being
// written, should it lie in the tree. A file too large for a member is
// refused from its size, before anything is read.
#pragma once
#include <stdint.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dos_date_time.h"

// An open directory of a tree, closed when the last file found in it has
// been opened (or given up).
struct DirectoryHandle {
    int descriptor;
    explicit DirectoryHandle(int fd) : descriptor(fd) {}
    ~DirectoryHandle();
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;
};

struct InputFile {
    std::string name;  // the member name
    std::string path;  // where the file is, for messages (and the path itself when named)
    // The directory the file was found in (a tree's file) and its entry
    // there; empty for a file named on the command line, opened by path.
    std::shared_ptr<DirectoryHandle> directory;
    std::string entry;
    uint64_t size;  // as the walk saw it
};

// quiet: no warning lines, errors only.
struct InputOptions {
    bool quiet = false;
};

// Adds `argument` (a file or a directory) to `inputs`, writing a warning
// line to standard error for each entry left out (unless quiet). False
// with a message in `error` when a directory of its tree cannot be read or
// a file is too large. Anything that is no directory, also what is not
// there, is taken as a file: ReadInputFile reports what is missing.
// A named file's member name loses its leading "/" and every "./"
// (`strippedRoot` is set when a "/" went); `archivePath` is the archive to
// be written (left out of every tree).
bool AddInput(const std::string& argument, const std::string& archivePath, const InputOptions& options,
              std::vector<InputFile>& inputs, bool& strippedRoot, std::string& error);

// What a member records of its file besides the bytes.
struct InputFacts {
    DosDateTime stamp;  // the modification time
    mode_t mode;        // type and permission bits, as stat gives them
};

// Reads the whole file, its modification time and its mode. A file from a
// tree is opened in its directory without following a link: one that
// became a link, or no longer is a plain file, since the tree was walked
// is refused. `bytes` ends up holding exactly the file.
bool ReadInputFile(const InputFile& input, std::vector<uint8_t>& bytes, InputFacts& facts, std::string& error);

// The largest member pakmake writes: the sizes are 32-bit fields.
enum : uint64_t { LargestMember = 0xFFFFFFFFu };

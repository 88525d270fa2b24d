// What pakmake is given to archive: files under the names given on the
// command line, and directories, each adding its whole tree under names
// relative to it ("/" between components), in a stable order: each
// directory's entries sorted by their bytes, a subdirectory's tree at its
// place among them.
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
// written, should it lie in the tree.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

#include "common/dos_date_time.h"

struct InputFile {
    std::string name;  // the member name
    std::string path;  // where the file is
    bool inTree;       // found in a directory given, rather than named
};

// Adds `argument` (a file or a directory) to `inputs`, writing a warning
// line to standard error for each entry left out. False with a message in
// `error` when a directory of its tree cannot be read. Anything that is no
// directory, also what is not there, is taken as a file: ReadInputFile
// reports it.
// `archivePath` is the archive to be written (left out of every tree).
bool AddInput(const std::string& argument, const std::string& archivePath, std::vector<InputFile>& inputs,
              std::string& error);

// Reads the whole file and its modification time as a DOS date and time.
// A file from a tree is opened without following a link: one that became a
// link, or no longer is a plain file, since the tree was walked is refused.
bool ReadInputFile(const InputFile& input, std::vector<uint8_t>& bytes, DosDateTime& stamp, std::string& error);

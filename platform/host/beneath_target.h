// Writes beneath a target directory, for the native tools. The target is
// held open as a descriptor, and every path below it is resolved from that
// descriptor by the kernel, one call for each step, never by name from the
// top: openat2 with RESOLVE_BENEATH, RESOLVE_NO_SYMLINKS and
// RESOLVE_NO_MAGICLINKS where the kernel has it, else openat with O_NOFOLLOW
// and O_DIRECTORY, one level at a time. No link below the target is ever
// followed, so nothing another process swaps in while a run goes on (a
// folder for a link to elsewhere) can take a write outside: the step that
// meets the link fails. A check followed by an open by name can always be
// raced; a walk over descriptors cannot.
//
// A file is written under a temporary name of its own in its directory and
// given its name in one step (renameat) when it is whole, so the old file of
// that name stays as it was until then.
#pragma once
#include <stdint.h>
#include <sys/types.h>

#include "platform/files.h"

// Opens the target directory as the user named it: links are followed
// there, since the user chose the path. With `make`, the levels of it that
// are missing are made first, as mkdir -p makes them. 0 or the errno.
int OpenTargetDirectory(const char* path, bool make, int& directory);
void CloseDirectory(int directory);

// Why a path beneath a directory could not be opened: the errno (ELOOP: a
// link at that level, which is never followed; ENOTDIR: a file there), and
// how many bytes of the path lead up to and include the level that failed.
struct BeneathFailure {
    int error;
    uint16_t levelLength;
};

// Opens the directory at `path`, levels separated by "/", below
// `directory`, making the levels that are missing (mkdirat, from the same
// descriptors); an empty path is `directory` itself. A path holding an empty
// level, "." or ".." is refused (EINVAL): the callers judge names first, and
// nothing here takes a step up or sideways. -1 with `failure` filled when it
// cannot. `madeFrom`, where given and while it holds 0, gets how many bytes
// of the path lead up to and include the first level this call makes, just
// before it makes it (a process ended meanwhile leaves it said), so that
// what a run made can be told from what was there.
int OpenDirectoryBeneath(int directory, const char* path, uint16_t length, BeneathFailure& failure,
                         uint16_t* madeFrom = nullptr);
// Removes the directory at `path` below `directory` when it is empty; the
// levels above it are opened as above, but never made. 0 or the errno.
int RemoveDirectoryBeneath(int directory, const char* path, uint16_t length);

// A file of a name of its own in `directory` that was not there before
// (O_EXCL), open for writing as a handle, with `mode` (the umask applies).
// `name` gets its name, zero-terminated. 0 or the errno.
enum : uint16_t { TemporaryNameSize = 24 };
int CreateTemporaryFile(int directory, uint16_t mode, FileHandle& handle, char* name);
// A process forked from one that has made temporary names takes a start of
// its own, so that the two never try the same names.
void ForgetTemporaryNames();
// Gives the file `from` the name `to`, both in `directory`, in one step:
// whatever had that name (a file, a link itself, never what a link points
// to) is replaced. 0 or the errno.
int RenameBeneath(int directory, const char* from, const char* to);
// Removes the file `name` of `directory`. 0 or the errno.
int RemoveBeneath(int directory, const char* name);

// Which file a handle or a name is, for telling one file apart from
// another by what it is rather than by what it is called.
struct FileIdentity {
    dev_t device;
    ino_t inode;
};
bool IdentityOfHandle(FileHandle handle, FileIdentity& identity);
// The file `name` of `directory` itself, a link not followed; false when
// there is none.
bool IdentityBeneath(int directory, const char* name, FileIdentity& identity);
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.inode == b.inode; }

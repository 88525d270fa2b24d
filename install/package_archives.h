// The package's archives as the installer unpacks them: the rows of
// package_archives.def, in their order.
#pragma once
#include <stdint.h>

struct PackageArchive {
    const char* field;  // the CONFIG.1 field's name, as messages give it
    uint16_t offset;
    const char* archive;
    const char* message;
    const char* below;
    const char* redirection;
    bool skippedWhenEmpty;
};

inline constexpr PackageArchive PackageArchives[] = {
#define PACKAGE_ARCHIVE(field, offset, archive, message, below, redirection, skippedWhenEmpty, ...) \
    {#field, offset, archive, message, below, redirection, skippedWhenEmpty},
#include "install/package_archives.def"
#undef PACKAGE_ARCHIVE
};

enum : uint8_t { PackageArchiveCount = sizeof PackageArchives / sizeof PackageArchives[0] };

// A row's position, by its field's name: PackageArchiveRow::menuSet1Path.
enum class PackageArchiveRow : uint8_t {
#define PACKAGE_ARCHIVE(field, ...) field,
#include "install/package_archives.def"
#undef PACKAGE_ARCHIVE
};

// The 49 files of the package that the installer copies from the
// distribution directory into the install directory, in this order.
#pragma once
#include <stdint.h>

enum : uint8_t { PackageFileCount = 49 };

// Entry 1 to 49.
const char* PackageFile(uint8_t number);

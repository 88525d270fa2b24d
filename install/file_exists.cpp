#include "install/file_operations.h"

#include "platform/directory.h"

bool FileExists(const CountedString& name) {
    FindResult search;  // private: nobody else's search state is disturbed
    return FindFirst(name.text, AttributeArchive, search) == 0;
}

#include "common/member_name.h"

#include "common/device_name.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A component as DOS stores it: without its blanks, at most 12 characters
// kept (more only makes it longer than any device or climb).
struct StoredComponent {
    char text[12];
    uint16_t length;  // all of it, though only 12 characters are kept
    bool allDots;
};

void StoreComponent(const char* component, uint16_t length, StoredComponent& stored) {
    stored.length = 0;
    stored.allDots = true;
    for (uint16_t i = 0; i < length; ++i) {
        if (component[i] == ' ') continue;
        if (stored.length < 12) stored.text[stored.length] = component[i];
        if (component[i] != '.') stored.allDots = false;
        ++stored.length;
    }
}

// "..", and "..." which some DOS versions take as two levels up.
bool ClimbsUp(const StoredComponent& stored) { return stored.length >= 2 && stored.allDots; }

// The base name (up to the first dot) is one of the devices every DOS has.
bool NamesDevice(const StoredComponent& stored) {
    return IsDeviceName(stored.text, stored.length < 12 ? stored.length : 12);
}

}  // namespace

MemberNameVerdict JudgeMemberName(const char* name, uint16_t length) {
    if (length > 0 && IsSeparator(name[0])) return MemberNameLeavesTarget;  // from the root
    for (uint16_t i = 0; i < length; ++i) {
        if (name[i] == ':') return MemberNameLeavesTarget;  // a drive, "C:X" too
        // The system ends a name at its first zero byte and would see
        // another name than the one judged here ("CON\0X" is CON).
        if (name[i] == 0) return MemberNameLeavesTarget;
    }
    uint16_t start = 0;
    for (uint16_t i = 0; i <= length; ++i) {
        if (i < length && !IsSeparator(name[i])) continue;
        StoredComponent stored;
        StoreComponent(name + start, i - start, stored);
        bool last = i == length;
        if (ClimbsUp(stored)) return MemberNameLeavesTarget;
        // " /X" is "\X" to DOS, and "A//B" is read differently by different
        // versions; a final empty component is a directory entry ("SUB/"),
        // which DOS refuses to create on its own.
        if (stored.length == 0 && !last) return MemberNameLeavesTarget;
        if (last && NamesDevice(stored)) return MemberNameIsDevice;
        start = i + 1;
    }
    return MemberNameSafe;
}

// The members of an archive read and compressed on several threads, and
// handed over in their order, each as soon as it and every member before it
// are done, so that the archive can be written as it goes. Memory stays
// bounded whatever the archive's size: a member is taken up only while
// fewer than MembersInFlightPerThread members per thread and fewer than
// InFlightBytes of input wait to be handed over (a larger member waits
// until it is alone),
// and a member handed over is freed at once. What is handed over depends
// on the inputs and the settings only, never on the threads.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/input_files.h"
#include "tools/pak_member.h"

// Many small members in flight keep every thread busy while a larger one
// ahead of them takes its time; their bytes bound the memory.
enum : uint64_t { InFlightBytes = uint64_t(64) << 20, MembersInFlightPerThread = 64 };

struct PackSettings {
    MethodChoice choice = MethodChoice::StoreOrShrink;
    uint8_t level = DefaultLevel;
    unsigned threads = 0;   // 0: every core
    bool unixModes = true;  // false: every member recorded as made on DOS
};

// Calls `ready` for each member, in the order of `inputs`, on the calling
// thread. Stops at the first member that cannot be read, or when `ready`
// answers false: false, with the message in `error` (what `ready` put
// there, in its case). Each input's directory is let go once its file is
// opened, so that a tree's directories close as the archive goes on.
bool PackMembers(std::vector<InputFile>& inputs, const PackSettings& settings,
                 const std::function<bool(const PakMember&, std::string&)>& ready, std::string& error);

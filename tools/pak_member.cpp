#include "tools/pak_member.h"

#include "common/crc32.h"
#include "tools/reduce_encoder.h"
#include "tools/shrink_encoder.h"
#include "tools/task_threads.h"

uint32_t ComputeCrc32(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) crc = UpdateCrc32(bytes[i], crc);
    return ~crc;
}

namespace {

std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes, uint16_t method, uint8_t level, unsigned threads) {
    if (method == MethodStored) return bytes;
    if (method == MethodShrunk) return ShrinkAtLevel(bytes.data(), bytes.size(), level, threads);
    return ReduceAtLevel(bytes.data(), bytes.size(), static_cast<uint8_t>(method - 1), level, threads);
}

}  // namespace

PakMember MakePakMember(const std::string& name, const std::vector<uint8_t>& bytes, MethodChoice choice,
                        DosDateTime modified, uint8_t level, unsigned threads) {
    PakMember member;
    member.name = name;
    member.modified = modified;
    member.crc32 = ComputeCrc32(bytes.data(), bytes.size());
    member.uncompressedSize = static_cast<uint32_t>(bytes.size());
    if (choice == MethodChoice::Best || choice == MethodChoice::StoreOrShrink) {
        // The methods side by side; the first of the smallest wins, so
        // stored wins a tie.
        uint16_t last = choice == MethodChoice::Best ? MethodReduced4 : MethodShrunk;
        std::vector<std::vector<uint8_t>> attempts(last + 1);
        if (!bytes.empty()) {
            RunTasks(last, threads, [&](size_t i) {
                uint16_t method = static_cast<uint16_t>(MethodShrunk + i);
                attempts[method] = Compress(bytes, method, level, threads);
            });
        }
        // The bytes are copied only when they are to be stored.
        member.method = MethodStored;
        for (uint16_t method = MethodShrunk; method <= last && !bytes.empty(); ++method) {
            size_t smallest = member.method == MethodStored ? bytes.size() : attempts[member.method].size();
            if (attempts[method].size() < smallest) member.method = method;
        }
        member.data = member.method == MethodStored ? bytes : std::move(attempts[member.method]);
        return member;
    }
    member.method = static_cast<uint16_t>(choice);
    if (bytes.empty() && member.method >= MethodReduced1) member.method = MethodStored;
    member.data = Compress(bytes, member.method, level, threads);
    return member;
}

bool ParseMethodChoice(const std::string& word, MethodChoice& choice) {
    static const struct {
        const char* word;
        MethodChoice choice;
    } words[] = {
        {"store", MethodChoice::Store},     {"shrink", MethodChoice::Shrink},   {"reduce1", MethodChoice::Reduce1},
        {"reduce2", MethodChoice::Reduce2}, {"reduce3", MethodChoice::Reduce3}, {"reduce4", MethodChoice::Reduce4},
        {"best", MethodChoice::Best},
    };
    for (const auto& w : words) {
        if (word == w.word) {
            choice = w.choice;
            return true;
        }
    }
    return false;
}

const char* MethodName(uint16_t method) {
    static const char* const names[] = {"stored", "shrunk", "reduced1", "reduced2", "reduced3", "reduced4"};
    return method <= MethodReduced4 ? names[method] : "unknown";
}

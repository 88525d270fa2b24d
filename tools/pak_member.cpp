#include "tools/pak_member.h"

#include <thread>

#include "common/crc32.h"
#include "tools/reduce_encoder.h"
#include "tools/shrink_encoder.h"

uint32_t ComputeCrc32(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) crc = UpdateCrc32(bytes[i], crc);
    return ~crc;
}

namespace {

std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes, uint16_t method) {
    if (method == MethodStored) return bytes;
    if (method == MethodShrunk) return ShrinkBytes(bytes.data(), bytes.size());
    return ReduceBytes(bytes.data(), bytes.size(), static_cast<uint8_t>(method - 1));
}

}  // namespace

PakMember MakePakMember(const std::string& name, const std::vector<uint8_t>& bytes, MethodChoice choice,
                        DosDateTime modified) {
    PakMember member;
    member.name = name;
    member.modified = modified;
    member.crc32 = ComputeCrc32(bytes.data(), bytes.size());
    member.uncompressedSize = static_cast<uint32_t>(bytes.size());
    if (choice == MethodChoice::Best) {
        // Every method on its own thread; the first of the smallest wins, so
        // stored wins a tie.
        std::vector<std::vector<uint8_t>> attempts(MethodReduced4 + 1);
        std::vector<std::thread> workers;
        for (uint16_t method = MethodShrunk; method <= MethodReduced4 && !bytes.empty(); ++method) {
            workers.emplace_back([&, method] { attempts[method] = Compress(bytes, method); });
        }
        for (std::thread& worker : workers) worker.join();
        member.method = MethodStored;
        member.data = bytes;
        for (uint16_t method = MethodShrunk; method <= MethodReduced4 && !bytes.empty(); ++method) {
            if (attempts[method].size() < member.data.size()) {
                member.method = method;
                member.data = std::move(attempts[method]);
            }
        }
        return member;
    }
    member.method = static_cast<uint16_t>(choice);
    if (bytes.empty() && member.method >= MethodReduced1) member.method = MethodStored;
    member.data = Compress(bytes, member.method);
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

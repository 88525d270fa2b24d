#include "extractor/host/worker_channel.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <new>

WorkerRun workerRun;

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the futex calls take the atomic words as plain ones");

bool MapWorkerShared(uint32_t members) {
    size_t ownerAt = sizeof(WorkerShared);
    size_t madeAt = ownerAt + members * sizeof(std::atomic<uint32_t>);
    size_t bytes = madeAt + members * sizeof(uint16_t);
    void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return false;
    // A fresh anonymous mapping is zero: no member taken, nothing made.
    workerRun.mapping = mapping;
    workerRun.mappingBytes = bytes;
    uint8_t* base = static_cast<uint8_t*>(mapping);
    workerRun.shared = new (base) WorkerShared{};
    workerRun.owner = reinterpret_cast<std::atomic<uint32_t>*>(base + ownerAt);
    workerRun.madeFrom = reinterpret_cast<uint16_t*>(base + madeAt);
    return true;
}

void UnmapWorkerShared() {
    if (workerRun.mapping) munmap(workerRun.mapping, workerRun.mappingBytes);
    workerRun.mapping = nullptr;
    workerRun.shared = nullptr;
    workerRun.owner = nullptr;
    workerRun.madeFrom = nullptr;
}

std::string ReopenedArchivePath() { return "/proc/self/fd/" + std::to_string(workerRun.archive); }

int ReopenArchive() { return open(ReopenedArchivePath().c_str(), O_RDONLY | O_CLOEXEC); }

void WaitWhile(std::atomic<uint32_t>& word, uint32_t value, int milliseconds) {
    struct timespec limit = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, value, milliseconds ? &limit : nullptr,
            nullptr, 0);
}

void WakeAll(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

namespace {

bool WriteWhole(int pipe, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        ssize_t put = write(pipe, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

struct RecordHead {
    uint8_t kind;
    uint32_t length;
} __attribute__((packed));

// Up to `count` more bytes in the buffer; false at the end of the pipe.
bool Fill(RecordReader& reader, size_t count) {
    if (reader.buffer.size() < 65536) reader.buffer.resize(65536);
    if (reader.end - reader.start >= count) return true;
    memmove(reader.buffer.data(), reader.buffer.data() + reader.start, reader.end - reader.start);
    reader.end -= reader.start;
    reader.start = 0;
    if (reader.buffer.size() < count) reader.buffer.resize(count);
    while (reader.end < count) {
        ssize_t got = read(reader.pipe, reader.buffer.data() + reader.end, reader.buffer.size() - reader.end);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        reader.end += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

bool SendRecord(int pipe, RecordKind kind, const void* bytes, uint32_t length) {
    RecordHead head = {kind, length};
    return WriteWhole(pipe, reinterpret_cast<const uint8_t*>(&head), sizeof head) &&
           WriteWhole(pipe, static_cast<const uint8_t*>(bytes), length);
}

bool ReceiveRecord(RecordReader& reader, RecordKind& kind, std::string& bytes) {
    if (!Fill(reader, sizeof(RecordHead))) return false;
    RecordHead head;
    memcpy(&head, reader.buffer.data() + reader.start, sizeof head);
    reader.start += sizeof head;
    if (head.kind > RecordEndsRun || head.length > (64u << 20)) return false;
    if (!Fill(reader, head.length)) return false;
    kind = static_cast<RecordKind>(head.kind);
    bytes.assign(reinterpret_cast<const char*>(reader.buffer.data() + reader.start), head.length);
    reader.start += head.length;
    return true;
}

#include "tools/member_workers.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "tools/task_threads.h"

namespace {

// A member this small is compressed on its worker's thread alone; a larger
// one spreads its attempts over every thread, so that one large member at
// the end does not keep the others waiting on one core.
constexpr uint64_t SpreadFromBytes = uint64_t(1) << 20;

struct Done {
    bool ok;
    PakMember member;
    std::string error;
};

struct Pipeline {
    std::vector<InputFile>& inputs;
    const PackSettings& settings;
    unsigned threads;
    size_t window;  // members taken up but not yet handed over, at most
    std::mutex mutex;
    std::condition_variable taken, finished;
    size_t next = 0;         // the next member to take up
    size_t handedOver = 0;   // members handed over so far
    uint64_t inFlight = 0;   // input bytes taken up and not yet handed over
    bool stop = false;
    std::vector<std::unique_ptr<Done>> done;  // by member, until handed over
};

bool MayTakeUp(const Pipeline& p) {
    if (p.stop || p.next >= p.inputs.size()) return true;
    if (p.next - p.handedOver >= p.window) return false;
    return p.inFlight == 0 || p.inFlight + p.inputs[p.next].size <= InFlightBytes;
}

void Compress(Pipeline& p, size_t index, Done& result) {
    InputFile& input = p.inputs[index];
    std::vector<uint8_t> bytes;
    InputFacts facts;
    result.ok = ReadInputFile(input, bytes, facts, result.error);
    input.directory.reset();
    if (!result.ok) return;
    unsigned inner = bytes.size() >= SpreadFromBytes ? p.threads : 1;
    result.member = MakePakMember(input.name, bytes, p.settings.choice, facts.stamp, p.settings.level, inner);
    if (p.settings.unixModes) result.member.unixMode = facts.mode;
}

void Work(Pipeline& p) {
    for (;;) {
        size_t index;
        {
            std::unique_lock<std::mutex> lock(p.mutex);
            p.taken.wait(lock, [&] { return MayTakeUp(p); });
            if (p.stop || p.next >= p.inputs.size()) return;
            index = p.next++;
            p.inFlight += p.inputs[index].size;
        }
        std::unique_ptr<Done> result(new Done);
        Compress(p, index, *result);
        std::lock_guard<std::mutex> lock(p.mutex);
        p.done[index] = std::move(result);
        p.finished.notify_all();
    }
}

}  // namespace

bool PackMembers(std::vector<InputFile>& inputs, const PackSettings& settings,
                 const std::function<bool(const PakMember&, std::string&)>& ready, std::string& error) {
    Pipeline p{inputs, settings, ThreadsOrCores(settings.threads), 0, {}, {}, {}, 0, 0, 0, false, {}};
    p.window = MembersInFlightPerThread * size_t(p.threads);
    p.done.resize(inputs.size());
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < p.threads; ++t) workers.emplace_back(Work, std::ref(p));
    bool ok = true;
    for (size_t index = 0; index < inputs.size() && ok; ++index) {
        std::unique_ptr<Done> result;
        {
            std::unique_lock<std::mutex> lock(p.mutex);
            p.finished.wait(lock, [&] { return p.done[index] != nullptr; });
            result = std::move(p.done[index]);
        }
        ok = result->ok ? ready(result->member, error) : (error = result->error, false);
        result.reset();
        std::lock_guard<std::mutex> lock(p.mutex);
        p.handedOver++;
        p.inFlight -= inputs[index].size;
        if (!ok) p.stop = true;
        p.taken.notify_all();
    }
    for (std::thread& worker : workers) worker.join();
    return ok;
}

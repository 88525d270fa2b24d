#include "tools/task_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

unsigned ThreadsOrCores(unsigned threads) {
    return threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
}

void RunTasks(size_t count, unsigned threads, const std::function<void(size_t)>& task) {
    std::atomic<size_t> next(0);
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) task(i);
    };
    size_t helpers = std::min<size_t>(count, ThreadsOrCores(threads)) - (count > 0 ? 1 : 0);
    std::vector<std::thread> workers;
    for (size_t t = 0; t < helpers; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
}

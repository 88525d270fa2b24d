// Independent tasks spread over a few threads. Every caller gets the same
// results whatever the number of threads: a task writes only its own
// slot, and the caller combines the slots in their order afterwards.
#pragma once
#include <stddef.h>

#include <functional>

// 0 stands for every core the machine has.
unsigned ThreadsOrCores(unsigned threads);

// Runs task(0) to task(count - 1), on up to `threads` threads (the calling
// one among them; 0: every core), each task once, and returns when all
// have run.
void RunTasks(size_t count, unsigned threads, const std::function<void(size_t)>& task);

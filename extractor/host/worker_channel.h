// What the native gorax's main process and its workers share when they
// extract an archive together (extract_workers.h): shared memory mapped
// before the workers are forked, the work members' list that each
// process has a copy of (member_scan.h), and one pipe from each worker to
// the main process, on which the worker's lines and results come in the
// order of its members.
//
// The members are taken in the archive's order: a worker takes the next
// free one (`next`), says so in `owner`, decodes it into a temporary file,
// and sends its lines and its result. The main process goes through the
// archive as one worker would, and at each work member reads that member's
// lines and result from the pipe of the worker that took it, writes the
// lines, and gives the file its name. So the lines come in the members'
// order, and nothing is named before every member ahead of it is done.
#pragma once
#include <stdint.h>
#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

#include "extractor/host/member_scan.h"
#include "platform/host/beneath_target.h"

// At most 64 workers; and at most MaxWindow work members ahead of the main
// process (the window): each member decoded and not yet named holds a
// temporary file and, in its worker, a descriptor of its directory.
enum : uint32_t { MaxWorkers = 64, MaxWindow = 256 };
enum : uint32_t { OwnerNamed = 0x80000000u };

struct WorkerShared {
    std::atomic<uint32_t> next;     // the next work member a worker may take
    std::atomic<uint32_t> reached;  // the main process has done every member before this work member
    std::atomic<uint32_t> workersWaiting;
    std::atomic<uint32_t> mainWaiting;
    // The work member (plus 1) whose file the main process is naming when
    // it ends the workers to make room: its worker leaves that file alone.
    std::atomic<uint32_t> naming;
};

struct WorkerRun {
    MemberScan scan;
    uint32_t window;    // a worker takes work member N once the main process has reached N - window + 1
    uint32_t wakeStep;  // workers waiting for that wake every wakeStep work members (at most window)
    int archive;  // the scanned archive, which each worker opens anew (its own reading position)
    pid_t mainProcess;
    WorkerShared* shared;
    // Per work member: the worker that took it, plus 1 (0 while none has),
    // and OwnerNamed once the main process has given its file its name.
    std::atomic<uint32_t>* owner;
    uint16_t* madeFrom;            // per work member: the first level its walk made (OpenDirectoryBeneath)
    void* mapping;
    size_t mappingBytes;
};

extern WorkerRun workerRun;

// The shared memory for `members` work members; false when there is none.
bool MapWorkerShared(uint32_t members);
void UnmapWorkerShared();

// The archive, opened anew from the descriptor the scan read (so the same
// file, whatever its name means by now); -1 when the system cannot.
int ReopenArchive();
// Its path for that, as OpenFile takes one.
std::string ReopenedArchivePath();

// Waits while `word` holds `value`, at most `milliseconds` (0: no limit),
// and wakes every process that waits on it.
void WaitWhile(std::atomic<uint32_t>& word, uint32_t value, int milliseconds);
void WakeAll(std::atomic<uint32_t>& word);

// The records on a worker's pipe.
enum RecordKind : uint8_t {
    RecordLines,    // lines for standard error, as they are
    RecordDone,     // the member is done: MemberResult
    RecordRedo,     // the worker wrote nothing for it and said nothing: the main process takes it itself
    RecordEndsRun,  // the member ended the run, after its lines: MemberResult
};

struct MemberResult {
    uint32_t member;            // its index in the work list
    uint32_t selected, failed;  // what it adds to runOutcome
    uint8_t damaged, runFailed;
    uint8_t handedOver;  // a whole file under `temporary`, in the member's directory, to be named
    uint32_t endOffset;  // where the member loop goes on: past its data and its data descriptor
    char temporary[TemporaryNameSize];
};

// A record: its kind and length, then its bytes. false when the pipe is
// gone (the main process ended).
bool SendRecord(int pipe, RecordKind kind, const void* bytes, uint32_t length);

// The main process's end of a worker's pipe, read a block at a time.
struct RecordReader {
    int pipe = -1;
    std::vector<uint8_t> buffer;
    size_t start = 0, end = 0;
};
// The next record; false at the end of the pipe (the worker is gone) or on
// a record that is not one.
bool ReceiveRecord(RecordReader& reader, RecordKind& kind, std::string& bytes);

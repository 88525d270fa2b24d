// Fault sweeps: one whole run repeated with one fault at a time. For each
// kind of call, the 1st, 2nd, ... call fails, once and then from then on,
// until a run never comes to the call the fault waits for. The run judges
// itself; the sweep adds the fault to every failure it reports, and reports
// a run that goes round for ever (the call limit) or throws anything but a
// program's exit.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/doubles/host_test_hooks.h"

struct FaultKind {
    uint8_t kind;    // a HostCall, or HostCallDirectory
    uint16_t error;  // the DOS error the failing call returns
    const char* name;
};

// Every kind of call a run can have fail, each with the error a failing
// disk gives for it.
inline std::vector<FaultKind> EveryFaultKind() {
    return {
        {HostCallOpen, 5, "open"},         {HostCallCreate, 5, "create"},
        {HostCallRead, 30, "read"},        {HostCallWrite, 29, "write"},
        {HostCallSeek, 25, "seek"},        {HostCallClose, 5, "close"},
        {HostCallAttributes, 5, "attributes"},
        // 83: what DOS gives a call whose critical error was answered with
        // Fail; 3: what a search or a change of directory gives for
        // something that is not there.
        {HostCallDirectory, 83, "directory"}, {HostCallDirectory, 3, "directory"},
    };
}

struct SweptFault {
    FaultKind kind;
    uint32_t nth;
    HostFaultSpan span;

    std::string Describe() const {
        return std::string(kind.name) + " call " + std::to_string(nth) + " failing with error " +
               std::to_string(kind.error) + (span == HostFaultOnce ? ", once" : ", from then on");
    }
    // Puts the fault in force, and a limit far above the calls the run
    // makes without faults: for the run's setup, after its reset.
    void Inject(uint32_t callLimit) const {
        HostFailCall(kind.kind, nth, kind.error, span);
        HostSetCallLimit(callLimit);
    }
};

// What the run without faults made, read from the doubles right after it:
// how far each kind's sweep goes, and the call limit of the runs with a
// fault (ten times every call and key read).
struct SweepPlan {
    std::vector<FaultKind> kinds;
    std::vector<uint32_t> callsOfKind;
    uint32_t callLimit;
};

inline SweepPlan PlanSweep(const std::vector<FaultKind>& kinds) {
    SweepPlan plan{kinds, {}, 0};
    uint32_t calls = HostKeysRead();
    for (uint8_t call = 0; call < HostCallCount; ++call) calls += HostCallsMade(call);
    for (const FaultKind& kind : kinds) plan.callsOfKind.push_back(HostCallsMade(kind.kind));
    plan.callLimit = 10 * calls + 100;
    return plan;
}

// `run` makes one whole run with the fault in force (it calls
// fault.Inject(callLimit) after its reset) and judges what came of it,
// leaving the doubles as the run left them. A run's calls up to the failing
// one are those of the run without faults, so each sweep ends after as
// many runs as that run made calls of the kind; the sweep checks that it
// did.
inline void SweepFaults(const SweepPlan& plan,
                        const std::function<void(const SweptFault& fault, uint32_t callLimit)>& run,
                        const std::vector<HostFaultSpan>& spans = {HostFaultOnce, HostFaultFromThenOn}) {
    for (size_t k = 0; k < plan.kinds.size(); ++k) {
        for (HostFaultSpan span : spans) {
            uint32_t nth = 1;
            for (;; ++nth) {
                SweptFault fault{plan.kinds[k], nth, span};
                SCOPED_TRACE(fault.Describe());
                try {
                    run(fault, plan.callLimit);
                } catch (const HostCallLimitReached&) {
                    ADD_FAILURE() << "the run went on past " << plan.callLimit << " calls: it does not end";
                } catch (const std::exception& exception) {
                    ADD_FAILURE() << "the run ended with an exception: " << exception.what();
                } catch (...) {
                    ADD_FAILURE() << "the run ended with an exception";
                }
                if (HostFaultsMet() == 0 || nth > plan.callLimit) break;  // the run never came to that call
            }
            EXPECT_EQ(nth - 1, plan.callsOfKind[k]) << "calls of the kind " << plan.kinds[k].name << " swept";
        }
    }
}

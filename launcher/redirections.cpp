#include "launcher/redirections.h"

#include "launcher/command_resolution.h"

namespace {

// One block per stream is all a run can hold at once.
enum : uint16_t { PoolBlocks = 3 };

CountedString pool[PoolBlocks];
bool inUse[PoolBlocks];

CountedString* AllocateSlotText() {
    for (uint16_t i = 0; i < PoolBlocks; ++i)
        if (!inUse[i]) {
            inUse[i] = true;
            Clear(pool[i]);
            return &pool[i];
        }
    return nullptr;
}

void ReleaseSlotText(CountedString*& text) {
    if (!text) return;
    for (uint16_t i = 0; i < PoolBlocks; ++i)
        if (text == &pool[i]) inUse[i] = false;
    text = nullptr;
}

}  // namespace

void ClearSlots(RedirectionSlots& slots) { slots.stdinName = slots.stdoutName = slots.stderrName = nullptr; }

void ReleaseSlots(RedirectionSlots& slots) {
    ReleaseSlotText(slots.stdinName);
    ReleaseSlotText(slots.stdoutName);
    ReleaseSlotText(slots.stderrName);
}

bool ParseRedirections(CountedString& text, uint16_t p, RedirectionSlots& slots) {
    static const CountedString Operators = MakeText("<>");
    while (p > 0) {
        char op = CharAt(text, p);
        uint16_t q = static_cast<uint16_t>(p + 1);
        bool append = false;
        if (op == '>') {
            if (CharAt(text, q) == '&') {
                op = '&';
                ++q;
            }
            if (CharAt(text, q) == '>') {
                append = true;
                ++q;
            }
        }
        while (q <= text.length && IsBlank(CharAt(text, q))) ++q;

        CountedString rest;
        CopyPart(rest, text, q, MaxStringLength);
        uint16_t e = FirstOf(rest, NameDelimiters);
        if (e == 0) e = static_cast<uint16_t>(rest.length + 1);
        CountedString name;
        CopyPart(name, rest, 1, static_cast<uint16_t>(e - 1));
        // The operator, the blanks after it and the name leave the text.
        CountedString after;
        CopyPart(after, rest, e, MaxStringLength);
        Truncate(text, static_cast<uint16_t>(p - 1));
        Append(text, after);

        if (name.length == 0) return false;
        CountedString* block = AllocateSlotText();
        if (!block) return false;
        if (append) AppendChar(*block, '>');
        Append(*block, name);
        CountedString*& slot = op == '<' ? slots.stdinName : op == '>' ? slots.stdoutName : slots.stderrName;
        if (slot) {
            ReleaseSlotText(block);
            return false;
        }
        slot = block;
        p = FirstOf(text, Operators);
    }
    return true;
}

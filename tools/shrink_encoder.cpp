#include "tools/shrink_encoder.h"

#include <memory>
#include <thread>

#include "tools/bit_packer.h"
#include "tools/shrink_code_table.h"

namespace {

// How many shorter strings the look-ahead weighs against the longest one;
// runs of one byte grow strings of thousands of bytes, and looking at each
// of them would cost far more than it gains.
constexpr uint16_t FlexibleCandidates = 64;

struct ShrinkState {
    const uint8_t* data;
    size_t size;
    ShrinkCodeTable table;
    BitPacker out;
    uint8_t width = ShrinkMinWidth;
    ShrinkStats stats;
};

void PutCode(ShrinkState& s, uint16_t code) {
    PutBits(s.out, code, s.width);
    s.stats.codes++;
}

// The reader never widens on its own: each step up is announced with 256, 1
// read at the old width. Widening only when a code does not fit keeps codes
// short for as long as possible, and after a partial clear the reused low
// codes keep fitting.
void PutCodeWidening(ShrinkState& s, uint16_t code) {
    while (code >= (1u << s.width)) {
        PutCode(s, ShrinkControlCode);
        PutCode(s, ShrinkWiden);
        s.width++;
    }
    PutCode(s, code);
}

// The longest string in the table that starts at pos: chain[j] is the code
// of its first j bytes. Returns its length.
uint16_t StringChain(const ShrinkState& s, size_t pos, uint16_t* chain) {
    uint16_t length = 1;
    uint16_t code = s.data[pos];
    chain[1] = code;
    while (pos + length < s.size) {
        uint16_t child = FindChild(s.table, code, s.data[pos + length]);
        if (child == 0) break;
        code = child;
        chain[++length] = code;
    }
    return length;
}

uint16_t LongestLength(const ShrinkState& s, size_t pos) {
    uint16_t length = 1;
    uint16_t code = s.data[pos];
    while (pos + length < s.size) {
        uint16_t child = FindChild(s.table, code, s.data[pos + length]);
        if (child == 0) break;
        code = child;
        length++;
    }
    return length;
}

// A shorter string than the longest can pay: the next code may then reach
// further. It costs too, because the code the reader makes of the shorter
// string and its next byte is one the table already holds, a code wasted;
// so a shorter string is taken only when it gains at least `margin` bytes.
uint16_t ChooseLength(const ShrinkState& s, size_t pos, uint16_t longest, uint8_t margin) {
    if (margin == 0 || pos + longest >= s.size) return longest;
    uint16_t best = longest;
    size_t bestReach = longest + LongestLength(s, pos + longest) + margin - 1;
    uint16_t lowest = longest > FlexibleCandidates ? longest - FlexibleCandidates : 1;
    for (uint16_t j = longest - 1; j >= lowest; --j) {
        size_t reach = j + LongestLength(s, pos + j);
        if (reach > bestReach) {
            bestReach = reach;
            best = j;
        }
    }
    return best;
}

// The reader assigns the code for (previous code, first byte of the next
// string) with the previous code as prefix even when the clear in between
// has just freed it, which would tie the new code to a dead one. So the
// code before a clear must be one the clear keeps: a single byte, or a code
// with a child.
bool SurvivesClear(const ShrinkState& s, uint16_t code) { return !FreedByPartialClear(s.table, code); }

// Other extractors of the format (Info-ZIP's unzip among them) look for
// leaves only among the codes below the one after the last code they
// assigned, and fail on any code that arrives while the table is full. The
// clear agrees with ours only when no code in use lies above the last code
// assigned, and at least one code was assigned since the previous clear.
bool SafeToClear(const ShrinkState& s, uint16_t previous) {
    return s.table.lastAssigned != 0 && s.table.highestInUse == s.table.lastAssigned && SurvivesClear(s, previous);
}

bool TableFull(const ShrinkState& s) { return s.table.nextFree >= ShrinkTableSize; }

// Every code of the chosen width is in use: time to make room.
bool WidthExhausted(const ShrinkState& s) {
    uint16_t next = CodeAboutToBeAssigned(s.table);
    return next == NoCode || next >= s.table.usableLimit;
}

}  // namespace

std::vector<uint8_t> ShrinkWithOptions(const uint8_t* data, size_t size, const ShrinkOptions& options,
                                       ShrinkStats* stats) {
    if (size == 0) return {};
    std::unique_ptr<ShrinkState> state(new ShrinkState);
    ShrinkState& s = *state;
    s.data = data;
    s.size = size;
    InitShrinkCodeTable(s.table);
    // Code 8191 is never sent: it stays a leaf, so it is free after every
    // clear, it is the last code handed out, and when the table fills the
    // last code assigned is the highest in use, which makes the clear that
    // must follow a safe one.
    uint32_t limit = 1u << options.maxWidth;
    s.table.usableLimit = static_cast<uint16_t>(limit < ShrinkTableSize - 1 ? limit : ShrinkTableSize - 1);
    std::unique_ptr<uint16_t[]> chain(new uint16_t[ShrinkTableSize + 1]);

    // The reader takes the first code as a plain byte and assigns nothing
    // for it.
    uint16_t previous = data[0];
    PutCode(s, previous);
    size_t pos = 1;
    while (pos < size) {
        // A clear goes between two codes, before the reader assigns the code
        // for (previous code, first byte of the next string).
        if ((WidthExhausted(s) || TableFull(s)) && SafeToClear(s, previous)) {
            PutCode(s, ShrinkControlCode);
            PutCode(s, ShrinkPartialClear);
            PartialClear(s.table);
            s.stats.partialClears++;
        }
        // The reader assigns this code only once it has the next code in
        // hand; the encoder can assign it now. Should the next string be that
        // very code, the reader meets a free code and rebuilds it from the
        // previous string and that string's first byte, which is what the
        // code holds (the next string starts with the previous one).
        AddCode(s.table, previous, data[pos]);
        uint16_t longest = StringChain(s, pos, chain.get());
        uint16_t length = ChooseLength(s, pos, longest, options.lookaheadMargin);
        // When that took the last free code, a clear must come right after
        // this code, so this code must survive it; a string's prefix always
        // has a child (the string itself).
        if (TableFull(s) && !SurvivesClear(s, chain[length]) && length > 1) length--;
        uint16_t code = chain[length];
        PutCodeWidening(s, code);
        previous = code;
        pos += length;
    }
    s.stats.finalWidth = s.width;
    if (stats) *stats = s.stats;
    return FinishBits(s.out);
}

// Which of these wins depends on the data: text likes 12 or 13 bits and
// few clears, pictures that hardly repeat do best with narrow codes and a
// clear whenever that narrow table fills; the look-ahead and its margin
// win on some data and lose on other. The attempts share nothing but the
// input, so they run side by side.
std::vector<uint8_t> ShrinkBytes(const uint8_t* data, size_t size) {
    std::vector<ShrinkOptions> attempts;
    for (uint8_t maxWidth = ShrinkMinWidth; maxWidth <= ShrinkMaxWidth; ++maxWidth) {
        for (uint8_t margin = 0; margin <= 4; ++margin) {
            ShrinkOptions options;
            options.maxWidth = maxWidth;
            options.lookaheadMargin = margin;
            attempts.push_back(options);
        }
    }
    std::vector<std::vector<uint8_t>> results(attempts.size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < attempts.size(); ++i) {
        workers.emplace_back([&, i] { results[i] = ShrinkWithOptions(data, size, attempts[i]); });
    }
    for (std::thread& worker : workers) worker.join();
    size_t best = 0;
    for (size_t i = 1; i < results.size(); ++i) {
        if (results[i].size() < results[best].size()) best = i;
    }
    return std::move(results[best]);
}

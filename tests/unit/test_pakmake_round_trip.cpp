// Every method pakmake writes, over inputs of every kind, extracts byte for
// byte with our own extractor, and the headers tell the truth about it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/extraction_fixture.h"
#include "tests/unit/sample_inputs.h"
#include "tools/archive_writer.h"
#include "tools/pak_member.h"

namespace {

struct Input {
    const char* what;
    Bytes bytes;
};

std::vector<Input> Inputs() {
    Bytes dleRun(1000, 0x90);
    return {
        {"empty", {}},
        {"one byte", {'x'}},
        {"one DLE", {0x90}},
        {"8192 bytes", SampleText(8192)},
        {"text", SampleText(60000)},
        {"binary", SampleBinary(50000)},
        {"long runs", SampleRuns(120000)},
        {"a run of DLE", dleRun},
        {"lone DLE bytes in text", SampleLoneDles(20000)},
        // 16 byte values at random make new strings all the time: the table
        // fills and the encoder must clear it, at every width.
        {"fills the shrink table", RandomBytes(150000, 5, 16)},
        {"incompressible", RandomBytes(30000, 6)},
        {"zeros, then text", [] {
             Bytes b(5000, 0);
             Bytes t = SampleText(3000);
             b.insert(b.end(), t.begin(), t.end());
             return b;
         }()},
    };
}

const struct {
    const char* word;
    MethodChoice choice;
} Methods[] = {
    {"store", MethodChoice::Store},     {"shrink", MethodChoice::Shrink},   {"reduce1", MethodChoice::Reduce1},
    {"reduce2", MethodChoice::Reduce2}, {"reduce3", MethodChoice::Reduce3}, {"reduce4", MethodChoice::Reduce4},
    {"best", MethodChoice::Best},
};

const DosDateTime Stamp = {static_cast<uint16_t>((1994 - 1980) << 9 | 7 << 5 | 14),
                           static_cast<uint16_t>(9 << 11 | 41 << 5 | 30 / 2)};

class PakmakeRoundTrip : public Extraction {};

// The member under test comes first and a stored one after it: a wrong
// compressed size in the first header makes the extractor miss the second.
TEST_F(PakmakeRoundTrip, EveryMethodExtractsByteExactlyAndHeadersTellTheTruth) {
    Bytes trailer = SampleText(100);
    for (const Input& input : Inputs()) {
        for (const auto& method : Methods) {
            std::string what = std::string(input.what) + ", " + method.word;
            std::vector<PakMember> members = {MakePakMember("DATA.BIN", input.bytes, method.choice, Stamp),
                                              MakePakMember("END.TXT", trailer, MethodChoice::Store, Stamp)};
            Bytes archive = BuildPakArchive(members);
            GoraxRun run = Extract(archive);
            EXPECT_EQ(run.exitCode, 0) << what;
            EXPECT_EQ(run.screen, "") << what;
            EXPECT_TRUE(Output("DATA.BIN") == input.bytes) << what;
            EXPECT_TRUE(Output("END.TXT") == trailer) << what;

            EXPECT_EQ(Word32At(archive, 14), BitwiseCrc32(input.bytes)) << what;
            EXPECT_EQ(Word32At(archive, 18), members[0].data.size()) << what;
            EXPECT_EQ(Word32At(archive, 22), input.bytes.size()) << what;
            uint16_t written = Word16At(archive, 8);
            if (method.choice == MethodChoice::Best) {
                // Best keeps the smallest, stored unless something is smaller.
                EXPECT_LE(members[0].data.size(), input.bytes.size()) << what;
                if (written != MethodStored) {
                    EXPECT_LT(members[0].data.size(), input.bytes.size()) << what;
                }
            } else if (input.bytes.empty() && method.choice >= MethodChoice::Reduce1) {
                EXPECT_EQ(written, MethodStored) << what;  // a reduced member cannot be empty
            } else {
                EXPECT_EQ(written, static_cast<uint16_t>(method.choice)) << what;
            }
        }
    }
}

TEST_F(PakmakeRoundTrip, BestPicksACompressingMethodForCompressibleData) {
    PakMember text = MakePakMember("T", SampleText(20000), MethodChoice::Best, Stamp);
    EXPECT_NE(text.method, MethodStored);
    EXPECT_LT(text.data.size(), 20000u / 2);
    PakMember noise = MakePakMember("N", RandomBytes(5000, 9), MethodChoice::Best, Stamp);
    EXPECT_EQ(noise.method, MethodStored);
}

}  // namespace

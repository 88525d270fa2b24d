// pakmake as a command: what it writes, and how it refuses. Every refusal
// gives a message naming the problem, a non-zero exit code, and leaves any
// archive of that name as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/unit/extraction_fixture.h"
#include "tests/unit/sample_inputs.h"
#include "common/dos_date_time.h"

namespace {

struct CommandResult {
    int exitCode;
    std::string errors;
};

class PakmakeCommand : public Extraction {
protected:
    // Runs pakmake in the test directory with the given arguments.
    CommandResult Pakmake(const std::string& arguments) {
        std::string command = std::string(PAKMAKE_BINARY) + " " + arguments + " >stdout.txt 2>stderr.txt";
        int status = std::system(command.c_str());
        Bytes errors = ReadWholeFile(dir / "stderr.txt");
        std::filesystem::remove(dir / "stdout.txt");
        std::filesystem::remove(dir / "stderr.txt");
        return CommandResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(errors.begin(), errors.end())};
    }
};

TEST_F(PakmakeCommand, WritesMembersUnderTheirGivenNamesWithTheirDates) {
    std::filesystem::create_directories(dir / "sub/deeper");
    std::filesystem::create_directories(dir / "OUT/sub/deeper");
    Bytes text = SampleText(20000);
    Bytes binary = SampleBinary(7000);
    WriteWholeFile(dir / "TEXT.TXT", text);
    WriteWholeFile(dir / "sub/deeper/data.bin", binary);
    struct utimbuf times = {1000000000, 1000000000};  // 9 Sep 2001
    ASSERT_EQ(utime((dir / "TEXT.TXT").c_str(), &times), 0);

    for (const char* method : {"", "-m store ", "-m shrink ", "-m reduce1 ", "-m reduce4 ", "-m best "}) {
        CommandResult result = Pakmake(std::string(method) + "NEW.PAK TEXT.TXT sub/deeper/data.bin");
        ASSERT_EQ(result.exitCode, 0) << method << result.errors;
        EXPECT_EQ(result.errors, "") << method;
        GoraxRun run = RunGorax("NEW.PAK OUT");
        EXPECT_EQ(run.screen, "") << method;
        EXPECT_TRUE(Output("TEXT.TXT") == text) << method;
        EXPECT_TRUE(Output("sub/deeper/data.bin") == binary) << method;
        Bytes archive = ReadWholeFile(dir / "NEW.PAK");
        DosDateTime expected = DosDateTimeFromUnix(1000000000);
        EXPECT_EQ(Word16At(archive, 10), expected.time) << method;
        EXPECT_EQ(Word16At(archive, 12), expected.date) << method;
    }
}

TEST_F(PakmakeCommand, RefusesWithAClearMessageAndLeavesTheArchiveAlone) {
    WriteWholeFile(dir / "A.TXT", SampleText(100));
    WriteWholeFile(dir / "plain", {'x'});
    std::filesystem::create_directory(dir / "folder");
    const struct {
        const char* what;
        const char* arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {"missing input", "OLD.PAK A.TXT nothere.txt", 1, "nothere.txt: No such file or directory"},
        {"unwritable archive", "plain/NEW.PAK A.TXT", 1, "cannot create plain/NEW.PAK"},
        {"name with ..", "OLD.PAK ../A.TXT", 1, "../A.TXT: \"..\" is not allowed in names"},
        {"name with .. inside", "OLD.PAK folder/../A.TXT", 1, "\"..\" is not allowed in names"},
        {"no thread count", "--threads 0 OLD.PAK A.TXT", 2, "--threads takes a number from 1 to 1024, not 0"},
        {"a level that is none", "-0 OLD.PAK A.TXT", 2, "unknown option -0"},
        {"a directory holding no file", "OLD.PAK folder", 1, "nothing to archive"},
        {"unknown method", "-m deflate OLD.PAK A.TXT", 2, "unknown method deflate"},
        {"method missing", "-m", 2, "-m needs a method"},
        {"unknown option", "-x OLD.PAK A.TXT", 2, "unknown option -x"},
        {"no files", "OLD.PAK", 2, "no files given"},
        {"nothing at all", "", 2, "no archive given"},
    };
    Bytes old = {'o', 'l', 'd'};
    for (const auto& c : cases) {
        WriteWholeFile(dir / "OLD.PAK", old);
        CommandResult result = Pakmake(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << c.what << ": " << result.errors;
        EXPECT_TRUE(ReadWholeFile(dir / "OLD.PAK") == old) << c.what;
        EXPECT_FALSE(FileExistsOnHost(dir / "plain/NEW.PAK")) << c.what;
    }
    // Nothing else was left in the directory, no temporary file either.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        entries++;
    }
    EXPECT_EQ(entries, 5u);  // A.TXT, plain, folder, OLD.PAK, OUT
}

}  // namespace

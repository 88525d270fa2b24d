/*
 * Runs the installer in-process from a DIST directory under a scratch root, with its child
 * programs played by RunChild. SetUp lays out the files, archive contents and configuration
 * record, which a test may alter before Run. Run hands the environment and queued keys to the host
 * doubles and starts the installer; each child call comes back to RunChild, which records it in
 * calls_ and leaves on disk what that program would. The query methods at the end read that record
 * and the transcript.
 */
#include "tests/unit/install_scenario.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "install/package_files.h"
#include "install/install_sequence.h"
#include "launcher/command_resolution.h"
#include "platform/host/doubles/dos_model_paths.h"

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// "C:\DIST\gorax.exe" gives "GORAX.EXE". Without a separator, npos + 1 wraps to 0 and the whole
// name is kept.
std::string UpperBaseName(const std::string& dosPath) {
    std::string base = dosPath.substr(dosPath.find_last_of("\\:") + 1);
    std::transform(base.begin(), base.end(), base.begin(), ::toupper);
    return base;
}

// Writes a length byte, then the characters without a terminator. The length must fit one byte,
// and the record must already be large enough.
void PutField(std::vector<uint8_t>& record, size_t offset, const std::string& text) {
    record[offset] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), record.begin() + offset + 1);
}

}  // namespace

std::string Centred(const std::string& text) {
    // Ten characters get 34 spaces; an odd remainder rounds down, and 78 or more get none.
    size_t left = text.size() < 78 ? (78 - text.size()) / 2 : 0;
    return std::string(left, ' ') + text;
}

void InstallScenario::SetUp() {
    HostResetForTest();
    HostSetExitThrows(true);
    Clear(launcher.interpreterPath);
    Clear(launcher.interpreterArgs);
    std::filesystem::create_directories(Host("DIST"));
    // Two bytes are enough, because RunChild goes by the program's name and never reads these
    // files.
    for (const char* program : {"GORAX.EXE", "CONFIG.EXE", "COMMAND.COM"}) WriteWholeFile(Host("DIST/") + program, {'M', 'Z'});
    std::vector<std::string> packageFiles;
    for (uint8_t i = 1; i <= PackageFileCount; ++i) packageFiles.push_back(PackageFile(i));
    // Keys are in upper case because RunChild raises the archive name before looking it up.
    archives_["INSTALL.DAT"] = packageFiles;
    archives_["COMMANDS.PAK"] = {"MAIN.CMD", "FILES.CMD"};
    archives_["TEXT1.PAK"] = {"LOGON.TXT"};
    archives_["TEXT2.PAK"] = {"LOGON.TXT", "MAIN.MNU"};
    archives_["TEXT3.PAK"] = {"BYE.TXT"};
    archives_["ACP.PAK"] = {"ACP0.DAT"};
    archives_["INFO.PAK"] = {"RULES.INF"};
    environment_ = {"COMSPEC=" + Dos("DIST\\COMMAND.COM"), "PATH="};
    std::string tavero = Dos("TAVERO");
    // Only the TEXT2 path ends in a backslash, so both ways of writing a directory occur.
    SetConfigFields(tavero, tavero + "\\CMD", tavero + "\\ACP", tavero + "\\TEXT1", tavero + "\\TEXT2\\",
                    tavero + "\\TEXT3");
}

void InstallScenario::TearDown() {
    HostResetForTest();
    HostSetExitThrows(false);
    Clear(launcher.interpreterPath);
    Clear(launcher.interpreterArgs);
}

// For a second run within one test. The fields SetUp does not assign, such as shortCopies_ and
// childStatus_, keep their values, and files already extracted are not deleted here.
void InstallScenario::Restart() {
    TearDown();
    SetUp();
    calls_.clear();
    keys_.clear();
}

void InstallScenario::SetConfigFields(const std::string& info, const std::string& commands, const std::string& acp,
                                      const std::string& menu1, const std::string& menu2, const std::string& menu3) {
    // Each offset is that of the length byte, so info's text starts at 114. The menu fields lie 61
    // bytes apart, which leaves room for 60 characters in menu1 and in menu2.
    config_.assign(10000, 0);
    PutField(config_, 113, info);
    PutField(config_, 235, commands);
    PutField(config_, 601, acp);
    PutField(config_, 4704, menu1);
    PutField(config_, 4765, menu2);
    PutField(config_, 4826, menu3);
}

std::string InstallScenario::Dos(const std::string& relative) const {
    // A root of /tmp/x and "DIST" give "C:\tmp\x\DIST".
    std::string path = "C:" + root_.path() + "\\" + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

void InstallScenario::Type(const std::string& text) {
    // The unsigned type keeps characters above 127 from being sign-extended into the key's high
    // byte.
    for (unsigned char c : text) keys_.push_back(c);
}

void InstallScenario::TypeInstallDir(const std::string& text) {
    // The default's nine characters taken away from the end, then the text.
    for (int i = 0; i < 9; ++i) Key(0x0E08);
    Type(text);
    Key(0x1C0D);
}

int InstallScenario::Run(const std::string& commandTail) {
    HostSetCommandTail(commandTail);
    HostSetEnvironment(environment_);
    HostQueueKeys(keys_);
    HostSetProgramRunner([this](const std::string& dosPath, const std::string& tail, const HostRedirections& redirections,
                                uint16_t& returnCode) {
        uint16_t loadError = RunChild(dosPath, tail, redirections);
        // RunChild has just appended this call, so back() is the current one. The status is chosen
        // apart from the files, so a child can do its work and still report failure.
        returnCode = childStatus_ ? childStatus_(calls_.back()) : 0;
        return loadError;
    });
    ScopedCurrentDirectory inDist(Host("DIST"));
    int exitCode;
    try {
        exitCode = RunInstaller();
    } catch (const HostProgramExit& exit) {
        // The installer may return or end through the host's exit, which SetUp made throw; both
        // give an exit code here.
        exitCode = exit.exitCode;
    }
    // Read while inDist is still in scope, to see where the installer itself ended up.
    finalDirectory_ = std::filesystem::current_path().string();
    return exitCode;
}

uint16_t InstallScenario::RunChild(const std::string& dosPath, const std::string& tail,
                                   const HostRedirections& redirections) {
    char here[4096];
    ChildCall call{UpperBaseName(dosPath), tail, redirections.output, getcwd(here, sizeof here) ? here : ""};
    // Recorded before any work, so a call that leaves no files is still listed.
    calls_.push_back(call);
    std::vector<std::string> words = Words(tail);
    if (call.program == "GORAX.EXE" && words.size() >= 2) {
        std::string archive = words[0];
        std::transform(archive.begin(), archive.end(), archive.begin(), ::toupper);
        // Member names are appended directly, so any other target must bring its own trailing
        // backslash.
        std::string target = words[1] == "." ? ".\\" : words[1];
        for (const std::string& member : archives_[archive]) {
            std::string path = HostPathFromDos((target + member).c_str());
            // With no target directory nothing is written, yet the child still returns 0. A
            // written member holds its own name as content.
            if (std::filesystem::is_directory(std::filesystem::path(path).parent_path()))
                WriteWholeFile(path, std::vector<uint8_t>(member.begin(), member.end()));
        }
    } else if (call.program == "COMMAND.COM") {
        auto copy = std::find(words.begin(), words.end(), "COPY");
        // COPY itself, a source and a target make three words; without COPY the difference is 0.
        if (words.end() - copy >= 3) {
            std::string source = *(copy + 1), target = *(copy + 2);
            if (std::find(silentCopyFailures_.begin(), silentCopyFailures_.end(), source) != silentCopyFailures_.end()) return 0;
            auto cut = shortCopies_.find(source);
            if (cut != shortCopies_.end()) {
                std::vector<uint8_t> bytes = ReadWholeFile(HostPathFromDos(source.c_str()));
                // Only ever shortens: with a cut of 40, a file of 100 bytes becomes 40 and one of
                // 30 stays 30.
                bytes.resize(std::min(bytes.size(), cut->second));
                WriteWholeFile(HostPathFromDos(target.c_str()), bytes);
                return 0;
            }
            std::error_code failed;
            std::filesystem::copy_file(HostPathFromDos(source.c_str()), HostPathFromDos(target.c_str()),
                                       std::filesystem::copy_options::overwrite_existing, failed);
            if (failed) return 0;  // COPY reports what it likes; the file tells the truth
        }
    } else if (call.program == "CONFIG.EXE" && words.size() >= 2) {
        // Into the install directory, when there is one to write it in.
        std::string configPath = HostPathFromDos((words[1] + "\\CONFIG.1").c_str());
        if (!config_.empty() && std::filesystem::is_directory(std::filesystem::path(configPath).parent_path()))
            WriteWholeFile(configPath, config_);
        // DOS has one current directory for all programs, so a child that changes it leaves its
        // parent there too.
        if (!configLeavesDirectory_.empty()) chdir(configLeavesDirectory_.c_str());
    }
    return 0;
}

std::vector<std::string> InstallScenario::Programs() const {
    std::vector<std::string> programs;
    for (const ChildCall& call : calls_) programs.push_back(call.program);
    return programs;
}

// The pointers lead into calls_, so they hold only until another child runs or Restart clears it.
std::vector<const ChildCall*> InstallScenario::CallsOf(const std::string& program) const {
    std::vector<const ChildCall*> found;
    for (const ChildCall& call : calls_)
        if (call.program == program) found.push_back(&call);
    return found;
}

std::string InstallScenario::ExtractionTail(const std::string& archive) const {
    std::vector<std::string> tails;
    // The space after the name is compared too, so a longer name with the same beginning does not
    // match.
    for (const ChildCall* call : CallsOf("GORAX.EXE"))
        if (call->tail.compare(0, archive.size() + 1, archive + " ") == 0) tails.push_back(call->tail);
    EXPECT_EQ(tails.size(), 1u) << archive;
    return tails.size() == 1 ? tails[0] : std::string();
}

size_t InstallScenario::Count(const std::string& text) const {
    size_t count = 0;
    // Searching on from p + 1 counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t p = Transcript().find(text); p != std::string::npos; p = Transcript().find(text, p + 1)) ++count;
    return count;
}

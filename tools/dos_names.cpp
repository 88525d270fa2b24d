#include "tools/dos_names.h"

#include <map>

#include "common/shown_name.h"

namespace {

bool RefusedByDos(unsigned char c) {
    static const std::string Refused = "\"*+,:;<=>?[\\]|";
    return c <= ' ' || c == 0x7F || Refused.find(static_cast<char>(c)) != std::string::npos;
}

std::string Quoted(const std::string& text) { return "\"" + ShownName(text) + "\""; }

// The characters of `component` that DOS refuses, each once, as they are
// shown: a blank as "a blank", the others quoted.
std::string RefusedCharacters(const std::string& component) {
    std::string seen, shown;
    for (char c : component) {
        if (!RefusedByDos(static_cast<unsigned char>(c)) || seen.find(c) != std::string::npos) continue;
        seen += c;
        if (!shown.empty()) shown += ", ";
        shown += c == ' ' ? "a blank" : Quoted(std::string(1, c));
    }
    return shown;
}

// Why one component is no 8.3 name DOS keeps as it is; empty when it is one.
std::string ComponentProblem(const std::string& component) {
    std::string problems;
    auto add = [&problems](const std::string& problem) { problems += (problems.empty() ? "" : "; ") + problem; };
    std::string refused = RefusedCharacters(component);
    if (!refused.empty()) add(Quoted(component) + " holds what DOS refuses in a name: " + refused);
    size_t dot = component.find('.');
    if (dot == 0)
        add(Quoted(component) + " has nothing before its dot");
    else if (dot != std::string::npos && component.find('.', dot + 1) != std::string::npos)
        add(Quoted(component) + " has more than one dot");
    else if (dot != std::string::npos && dot + 1 == component.size())
        add(Quoted(component) + " ends in a dot");
    else if ((dot == std::string::npos ? component.size() : dot) > 8 ||
             (dot != std::string::npos && component.size() - dot - 1 > 3))
        add(Quoted(component) + " is longer than 8.3");
    return problems;
}

std::string FoldedByDos(const std::string& name) {
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

}  // namespace

std::vector<DosNameProblem> DosNameProblems(const std::vector<std::string>& names) {
    std::vector<DosNameProblem> result;
    std::map<std::string, std::string> files;        // folded name: the first member of that name
    std::map<std::string, std::string> directories;  // folded directory: the first member below it
    for (const std::string& name : names) {
        std::string problems;
        bool clash = false;
        auto add = [&problems](const std::string& problem) { problems += (problems.empty() ? "" : "; ") + problem; };
        auto addClash = [&](const std::string& problem) {
            add(problem);
            clash = true;
        };
        size_t start = 0;
        while (start <= name.size()) {
            size_t end = name.find('/', start);
            if (end == std::string::npos) end = name.size();
            std::string problem = ComponentProblem(name.substr(start, end - start));
            if (!problem.empty()) add(problem);
            if (end < name.size()) {
                std::string directory = FoldedByDos(name.substr(0, end));
                auto file = files.find(directory);
                if (file != files.end())
                    addClash("its directory " + Quoted(name.substr(0, end)) + " is the file " + Quoted(file->second) +
                        " on DOS");
                directories.emplace(directory, name);
            }
            start = end + 1;
        }
        std::string folded = FoldedByDos(name);
        auto same = files.find(folded);
        if (same != files.end())
            addClash(same->second == name ? "the same name as an earlier member"
                                     : "one name with " + Quoted(same->second) + " once DOS folds it to upper case");
        auto directory = directories.find(folded);
        if (directory != directories.end())
            addClash("the directory of " + Quoted(directory->second) + " on DOS");
        files.emplace(folded, name);
        result.push_back(DosNameProblem{problems, clash});
    }
    return result;
}

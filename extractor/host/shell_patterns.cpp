#include "extractor/host/shell_patterns.h"

#include <fnmatch.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "common/shown_name.h"
#include "extractor/extract_member.h"
#include "extractor/host/native_options.h"

namespace {

// Which patterns have selected a member so far.
std::vector<bool> patternMatched;

}  // namespace

// A member name with a zero byte in it is matched up to that byte, as the
// system would read it; the name rule refuses such a member anyway.
bool IsSelected(const CountedString& memberName) {
    const std::vector<std::string>& patterns = nativeOptions.patterns;
    if (patterns.empty()) return true;
    patternMatched.resize(patterns.size());
    int flags = nativeOptions.caseless ? FNM_CASEFOLD : 0;
    bool selected = false;
    // Once the member is selected, only the patterns that have matched
    // nothing yet are tried, so that each is known to have matched or not.
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (selected && patternMatched[i]) continue;
        if (fnmatch(patterns[i].c_str(), memberName.text, flags) == 0) {
            patternMatched[i] = true;
            selected = true;
        }
    }
    return selected;
}

bool PatternsSelect(const char* name) {
    const std::vector<std::string>& patterns = nativeOptions.patterns;
    if (patterns.empty()) return true;
    int flags = nativeOptions.caseless ? FNM_CASEFOLD : 0;
    for (const std::string& pattern : patterns)
        if (fnmatch(pattern.c_str(), name, flags) == 0) return true;
    return false;
}

bool ReportUnmatchedPatterns() {
    bool any = false;
    const std::vector<std::string>& patterns = nativeOptions.patterns;
    patternMatched.resize(patterns.size());
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (patternMatched[i]) continue;
        fprintf(stderr, "gorax: %s: no member matches\n", ShownName(patterns[i]).c_str());
        any = true;
    }
    return any;
}

// The native gorax's command line:
//   gorax [-C] [-d DIR] [--] ARCHIVE [PATTERN...]
//   gorax [-C] [--] ARCHIVE DIR/ [PATTERN...]     (the old form, for scripts)
//   gorax -l|-t [-C] [--] ARCHIVE [PATTERN...]
// Options may stand anywhere before "--"; a word after it is never one.
// With -d every word after the archive is a pattern. In the old form the
// word after the archive is the target when it holds no wildcard and ends
// in "/" or names a directory (a link to one too); every other word is a
// pattern.
#pragma once
#include <string>
#include <vector>

enum class NativeMode { Extract, List, Test };

struct NativeOptions {
    NativeMode mode = NativeMode::Extract;
    bool caseless = false;      // -C: patterns match without regard to case
    std::string archive;        // as given
    std::string target;         // as given; empty: the current directory
    bool makeTarget = false;    // -d, or the old form's final "/": made with its parents when missing
    std::vector<std::string> patterns;
};

extern NativeOptions nativeOptions;

enum class OptionsVerdict { Run, Help, Version, Unusable };
// Fills nativeOptions from the program's arguments. Unusable, with
// `problem` the line that says why (the words in it shown escaped), for a
// command line it cannot use.
OptionsVerdict ParseNativeOptions(int argc, char** argv, std::string& problem);

// True when the word holds a character a shell pattern treats specially:
// such a word is a pattern, never the target.
bool HoldsWildcard(const std::string& word);

// Names DOS cannot hold as they stand. A member name reaches DOS as a path
// of 8.3 names in upper case: a component with a longer base name or
// extension, more than one dot or nothing before its dot, a final dot, or
// a character DOS refuses in a name (a blank, a control character,
// " * + , : ; < = > ? [ \ ] | and DEL) becomes another name there or none;
// and two members become one file when DOS folds them to upper case ("a"
// and "A"), as do a file and a directory ("a" and "A/b"). Only A to Z are
// folded: how DOS folds the letters above 127 depends on its country code.
// The member-name rule (common/member_name.h) is a separate matter: what it
// refuses is never written at all.
#pragma once
#include <string>
#include <vector>

struct DosNameProblem {
    std::string why;  // "; " between the reasons; empty when DOS can hold the name
    bool clash;       // one of them: the name becomes one with an earlier one
};

// For each of the member names ("/" between components), in their order:
// why DOS cannot hold it as it stands. A name that becomes one with an
// earlier name says so (a clash: on DOS one of the two files would be
// lost); the earlier one is judged on its own.
std::vector<DosNameProblem> DosNameProblems(const std::vector<std::string>& names);

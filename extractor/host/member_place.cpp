#include "extractor/host/member_place.h"


MemberPlace PlaceOf(const char* name, size_t length) {
    MemberPlace place;
    std::string level;
    std::vector<std::string> levels;
    for (size_t i = 0; i <= length; ++i) {
        if (i < length && name[i] != '/') {
            level += name[i];
            continue;
        }
        if (!level.empty() && level != ".") levels.push_back(level);
        if (i == length && (level.empty() || level == ".")) levels.push_back("");  // names a directory
        level.clear();
    }
    place.leaf = levels.empty() ? "" : levels.back();
    for (size_t i = 0; i + 1 < levels.size(); ++i) place.directory += (i ? "/" : "") + levels[i];
    return place;
}

std::string PlaceKey(const MemberPlace& place) {
    return place.directory.empty() ? place.leaf : place.directory + "/" + place.leaf;
}

std::vector<std::string> LevelsOf(const std::string& directory) {
    std::vector<std::string> levels;
    if (directory.empty()) return levels;
    for (size_t slash = directory.find('/'); slash != std::string::npos; slash = directory.find('/', slash + 1))
        levels.push_back(directory.substr(0, slash));
    levels.push_back(directory);
    return levels;
}

std::string FoldedAscii(const std::string& text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

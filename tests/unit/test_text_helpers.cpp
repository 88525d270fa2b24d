/*
 * Checks the installer's string helpers with tables of inputs and exact results. Make turns each
 * input into the counted string a helper takes, and Text turns the answer back for comparison.
 * Most rows sit at an edge: odd spare columns, text longer than its field, zero or negative
 * widths, and the longest string that can be held.
 */
#include <gtest/gtest.h>

#include <string>

#include "install/text_helpers.h"
#include "string_helpers.h"

namespace {

const std::string Dot = "\xFA";  // code page 437: one byte, never UTF-8

TEST(TextHelpers, CentreText) {
    const std::string title = " Tavero Boardsystem Installation 1.5 by Halvik ";
    ASSERT_EQ(title.size(), 47u);
    // The spaces are worked out from the full length, before the cut to 79: 80 - 47 leaves 33, so
    // 16 go left and 17 right. For 100 characters in 200 columns each side gets 50, and the cut
    // text makes the result 179 long, not 200.
    struct Case {
        std::string text;
        uint8_t width;
        std::string expected;
    } cases[] = {
        {title, 80, std::string(16, ' ') + title + std::string(17, ' ')},
        {title, 79, std::string(16, ' ') + title + std::string(16, ' ')},
        {"", 80, std::string(80, ' ')},
        {std::string(77, 'a'), 78, std::string(77, 'a') + " "},  // the odd column goes right
        {"abcdef", 3, "abcdef"},                                  // longer than the width: no spaces
        {std::string(100, 'b'), 78, std::string(79, 'b')},        // never more than 79 of the text
        {std::string(100, 'c'), 200, std::string(50, ' ') + std::string(79, 'c') + std::string(50, ' ')},
        {"ab", 0, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        EXPECT_EQ(Text(CentreText(Make(c.text), c.width)), c.expected);
    }
}

// The width always cuts, but fills only when pad is set, so without it both functions answer the
// same. A negative width counts as 0.
TEST(TextHelpers, FitTextAndFitTextDotted) {
    struct Case {
        std::string text;
        int16_t width;
        bool pad;
        std::string spaces, dots;
    } cases[] = {
        {"abc", 5, true, "abc  ", "abc" + Dot + Dot},
        {"abc", 5, false, "abc", "abc"},
        {"abcdefghij", 4, true, "abcd", "abcd"},
        {"abcdefghij", 4, false, "abcd", "abcd"},
        {"abc", 3, true, "abc", "abc"},
        {"abc", 0, true, "", ""},
        {"abc", -2, true, "", ""},
        {"", 300, true, std::string(255, ' '), std::string(255, '\xFA')},  // kept to 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " to " + std::to_string(c.width) + (c.pad ? " padded" : ""));
        EXPECT_EQ(Text(FitText(Make(c.text), c.width, c.pad)), c.spaces);
        EXPECT_EQ(Text(FitTextDotted(Make(c.text), c.width, c.pad)), c.dots);
    }
}

// At most one backslash goes, whatever stands before it: a doubled one leaves one, and a lone root
// becomes empty.
TEST(TextHelpers, StripTrailingBackslash) {
    struct Case {
        std::string path, expected;
    } cases[] = {
        {"C:\\TAVERO\\", "C:\\TAVERO"}, {"C:\\TAVERO", "C:\\TAVERO"}, {"C:", "C:"}, {"C:\\\\", "C:\\"},
        {"\\", ""},                     {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(StripTrailingBackslash(Make(c.path))), c.expected) << c.path;
}

TEST(TextHelpers, UpperCaseTextTouchesOnlyAsciiLetters) {
    // '@' and '{' lie right beside the letter ranges, so a bound off by one would change them.
    EXPECT_EQ(Text(UpperCaseText(Make("-novesa 1.5 z@a{}"))), "-NOVESA 1.5 Z@A{}");
    // Upper-casing by code page 437 would change some of these, such as 0x81 to 0x9A.
    const std::string accented = "\x81\x82\x84\xA4\xFA\xFE";  // u, e, a with marks, n tilde, dot, square
    EXPECT_EQ(Text(UpperCaseText(Make(accented))), accented);
}

// The width is a minimum, filled from the left with the sign counted: -42 in 5 gets two spaces.
// Longer numbers stay whole, and -32768 has no positive counterpart in 16 bits.
TEST(TextHelpers, NumberToText) {
    struct Case {
        int16_t value, width;
        std::string expected;
    } cases[] = {
        {1, 0, "1"},         {3, 0, "3"},          {0, 0, "0"},        {-5, 0, "-5"},
        {42, 5, "   42"},    {-42, 5, "  -42"},    {12345, 3, "12345"}, {32767, 0, "32767"},
        {-32768, 0, "-32768"}, {7, -3, "7"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(NumberToText(c.value, c.width)), c.expected) << c.value << "/" << c.width;
}

}  // namespace

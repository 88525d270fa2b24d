/*
 * Checks the string type that keeps a length beside its text, holds at most 255 characters and has
 * a zero byte after the last one. The tests build values with Make, change them in place and
 * compare the outcome through Text, which takes in the length as well as the characters.
 * ExpectTerminated follows many of the changes, since a wrong terminator would not show in such a
 * comparison. No state is shared between the tests.
 */
#include <gtest/gtest.h>

#include "tests/unit/string_helpers.h"

#include <string>

#include "common/counted_string.h"

namespace {

// The zero byte after the text is what lets a string go to DOS unchanged.
void ExpectTerminated(const CountedString& s) { EXPECT_EQ(s.text[s.length], 0); }

// Position 0 is never a character, so the searches can answer 0 for "not found", and CharAt gives
// 0 on either side of the text.
TEST(CountedString, PositionsAreOneBased) {
    CountedString s = Make("ABC");
    EXPECT_EQ(CharAt(s, 1), 'A');
    EXPECT_EQ(CharAt(s, 3), 'C');
    EXPECT_EQ(CharAt(s, 0), 0);
    EXPECT_EQ(CharAt(s, 4), 0);
    EXPECT_EQ(FindChar(s, 'B'), 2);
    EXPECT_EQ(FindChar(s, 'Z'), 0);
    EXPECT_EQ(FindLastChar(Make("A\\B\\C"), '\\'), 4);
}

TEST(CountedString, GrowingOperationsKeepTheFirst255Characters) {
    std::string longText(300, 'x');
    CountedString s;
    Assign(s, longText.c_str());
    EXPECT_EQ(s.length, 255);
    ExpectTerminated(s);

    CountedString t = Make(std::string(250, 'a'));
    // Only 255 - 250 = 5 of the ten digits fit; the rest are dropped without an error.
    AppendText(t, "0123456789");
    EXPECT_EQ(Text(t), std::string(250, 'a') + "01234");
    ExpectTerminated(t);

    CountedString u = Make(std::string(200, 'b'));
    Append(u, Make(std::string(100, 'c')));
    EXPECT_EQ(Text(u), std::string(200, 'b') + std::string(55, 'c'));
    // The string is already full, so the character is dropped and the last one stays 'c'.
    AppendChar(u, 'd');
    EXPECT_EQ(u.length, 255);
    EXPECT_EQ(LastChar(u), 'c');
}

// A count past the end is clipped: position 4, count 10 of "HELLO" gives "LO". A position past the
// end selects nothing and deletes nothing.
TEST(CountedString, PartsDeletionAndTruncation) {
    struct Case {
        const char* text;
        uint16_t position, count;
        const char* part;
        const char* afterDelete;
    } cases[] = {
        {"HELLO", 2, 3, "ELL", "HO"},
        {"HELLO", 1, 0, "", "HELLO"},
        {"HELLO", 4, 10, "LO", "HEL"},
        {"HELLO", 6, 1, "", "HELLO"},
        {"", 1, 1, "", ""},
    };
    for (const Case& c : cases) {
        CountedString part, s = Make(c.text);
        CopyPart(part, s, c.position, c.count);
        EXPECT_EQ(Text(part), c.part) << c.text << " " << c.position;
        ExpectTerminated(part);
        DeletePart(s, c.position, c.count);
        EXPECT_EQ(Text(s), c.afterDelete) << c.text << " " << c.position;
        ExpectTerminated(s);
    }
    CountedString s = Make("HELLO");
    Truncate(s, 2);
    EXPECT_EQ(Text(s), "HE");
    ExpectTerminated(s);
}

TEST(CountedString, UpperCaseTouchesOnlyAsciiLetters) {
    // The underscore lies between the two letter ranges and the brace directly after 'z', so a
    // range wrong by one would show.
    CountedString s = Make("abz-09_\x81\xe0{}");
    UpperCase(s);
    EXPECT_EQ(Text(s), "ABZ-09_\x81\xe0{}");
}

TEST(CountedString, DecimalAndComparison) {
    CountedString s = Make("# ");
    AppendDecimal(s, 0);
    // The largest 32-bit value must keep all ten digits, and it follows the single digit of the
    // zero without a separator.
    AppendDecimal(s, 4294967295u);
    EXPECT_EQ(Text(s), "# 04294967295");
    EXPECT_TRUE(Equal(Make("AB"), Make("AB")));
    EXPECT_FALSE(Equal(Make("AB"), Make("ABC")));
    EXPECT_TRUE(EqualText(Make(".."), ".."));
    EXPECT_FALSE(EqualText(Make("."), ".."));
    EXPECT_FALSE(EqualText(Make(".."), "."));
    EXPECT_FALSE(EqualText(Make(std::string(".\0x", 3)), "."));  // a zero byte inside is text, not an end
}

}  // namespace

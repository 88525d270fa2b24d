// The 13 characters that end a program's name in COMSPEC and a file name
// after a redirection operator (not the backslash). The launcher's rule; the
// installer reads the interpreter's name out of COMSPEC by it too.
#pragma once

constexpr char NameDelimiterCharacters[] = ";,=+/\"[]|<> \t";

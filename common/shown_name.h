// How the native tools show a name that came from outside (a member's name
// from an archive, a file's name in a tree) on a terminal. A terminal takes
// control bytes and escape sequences as commands: a name holding ESC "[2J"
// would clear the screen, one holding a line feed would forge a line of its
// own. Printable text passes as it is: printable ASCII, and UTF-8 sequences
// of characters that are neither controls nor marks that turn the direction
// of the text around them; every other byte is shown as \xNN (upper-case
// hexadecimal). Host only: the DOS screen shows every byte as a glyph.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>

enum : uint8_t { ShownByteLength = 4 };  // "\xNN"

// The bytes (1 to 4) of the printable character at the start of `text`, of
// which `left` bytes are there; 0 when its first byte must be shown escaped.
uint8_t PrintableCharBytes(const uint8_t* text, size_t left);

// Writes "\xNN" and a terminating zero into `shown` (ShownByteLength + 1 bytes).
void EscapeByte(uint8_t byte, char* shown);

// The whole name as it is shown.
std::string ShownName(const char* name, size_t length);
inline std::string ShownName(const std::string& name) { return ShownName(name.data(), name.size()); }

#include "install/key_input.h"

#include "platform/console.h"

uint8_t WaitForKey() { return ConsoleReadKey(); }

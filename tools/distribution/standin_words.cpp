#include "tools/distribution/standin_words.h"

#include "platform/console.h"
#include "platform/process.h"

void CommandWord(uint8_t n, CountedString& word) {
    char tail[256];
    uint8_t length = GetCommandTail(tail);
    Clear(word);
    uint8_t index = 0;
    for (uint16_t i = 0; i < length;) {
        while (i < length && tail[i] == ' ') ++i;
        if (i == length) break;
        ++index;
        while (i < length && tail[i] != ' ') {
            if (index == n) AppendChar(word, tail[i]);
            ++i;
        }
    }
}

void ShowLine(const char* text) {
    ConsoleWriteText(text);
    ConsoleNewLine();
}

void ShowLine(const CountedString& text) {
    ConsoleWrite(text.text, text.length);
    ConsoleNewLine();
}

void WaitForKey() {
    if (ConsoleReadKey() == 0) ConsoleReadKey();
}

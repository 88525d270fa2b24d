#include "install/line_editor.h"

#include "install/console_text.h"
#include "install/key_input.h"
#include "install/text_helpers.h"
#include "platform/console.h"
#include "platform/speaker.h"

namespace {

enum : int16_t {
    TypingLimit = 75,  // a character is taken only at positions up to 75...
    InsertLimit = 80,  // ...but Insert grows the text up to 80
    LineWidth = 77,    // the editor's lines: column 77 wraps to column 1 below
};

struct Editor {
    CountedString defaultText;
    CountedString working;
    int16_t length;
    int16_t position;  // 1-based index of the character under the cursor
    uint8_t width;
};

void Beep() {
    SpeakerOn(100);
    DelayMilliseconds(10);
    SpeakerOff();
}

void CursorLeft() {
    if (ConsoleWhereX() == 1)
        ConsoleGotoXY(LineWidth, static_cast<uint8_t>(ConsoleWhereY() - 1));
    else
        ConsoleGotoXY(static_cast<uint8_t>(ConsoleWhereX() - 1), ConsoleWhereY());
}

void CursorRight() {
    if (ConsoleWhereX() >= LineWidth)
        ConsoleGotoXY(1, static_cast<uint8_t>(ConsoleWhereY() + 1));
    else
        ConsoleGotoXY(static_cast<uint8_t>(ConsoleWhereX() + 1), ConsoleWhereY());
}

// A character of the text at the cursor, shown as its glyph (control
// characters too), the cursor moving on as CursorRight does: a field that
// grows past column 77 goes on at column 1 of the next line, where the cursor
// keys expect it (the window scrolls when that line is below its bottom).
void WriteFieldChar(uint8_t character) {
    uint8_t column = ConsoleWhereX();
    ConsoleWriteGlyph(character);
    if (column >= LineWidth && ConsoleWhereX() != 1) {
        ConsoleWriteChar(13);
        ConsoleWriteChar(10);
    }
}

// The field's first cell, found from the cursor and the position under it on
// the editor's 77-column lines (on one line: the current column minus
// position plus 1).
void FieldOrigin(const Editor& editor, uint8_t& column, uint8_t& row) {
    int16_t x = static_cast<int16_t>(ConsoleWhereX() - (editor.position - 1));
    int16_t y = ConsoleWhereY();
    while (x < 1) {
        x += LineWidth;
        --y;
    }
    column = static_cast<uint8_t>(x);
    row = static_cast<uint8_t>(y < 1 ? 1 : y);
}

void Redraw(const Editor& editor, const CountedString& text) {
    uint8_t column, row;
    FieldOrigin(editor, column, row);
    ShowField(text, column, row, editor.width);
}

void Backspace(Editor& editor) {
    --editor.position;
    if (editor.position < 1) {
        editor.position = 1;
        return;
    }
    if (ConsoleWhereX() == 1) {
        uint8_t row = static_cast<uint8_t>(ConsoleWhereY() - 1);
        ConsoleGotoXY(LineWidth, row);
        ConsoleWriteGlyph(' ');
        ConsoleGotoXY(LineWidth, row);
    } else {
        ConsoleWriteChar(8);
        ConsoleWriteChar(' ');
        ConsoleGotoXY(static_cast<uint8_t>(ConsoleWhereX() - 1), ConsoleWhereY());
    }
    DeletePart(editor.working, static_cast<uint16_t>(editor.position), 1);
    editor.length = editor.working.length;
    Redraw(editor, editor.working);
}

void TypeCharacter(Editor& editor, uint8_t key) {
    if (editor.position > TypingLimit) {
        Beep();
        return;
    }
    if (editor.position > editor.length) {
        AppendChar(editor.working, static_cast<char>(key));
        ++editor.length;
    } else {
        editor.working.text[editor.position - 1] = static_cast<char>(key);
    }
    WriteFieldChar(key);
    ++editor.position;
}

void InsertSpace(Editor& editor) {
    if (editor.working.length >= InsertLimit) {
        Beep();
        return;
    }
    CountedString tail;
    CopyPart(tail, editor.working, static_cast<uint16_t>(editor.position), MaxStringLength);
    Truncate(editor.working, static_cast<uint16_t>(editor.position - 1));
    AppendChar(editor.working, ' ');
    Append(editor.working, tail);
    editor.length = editor.working.length;
    // The space and everything after it, then back onto the space.
    uint16_t written = 0;
    for (int16_t i = editor.position; i <= editor.length; ++i, ++written)
        WriteFieldChar(static_cast<uint8_t>(CharAt(editor.working, static_cast<uint16_t>(i))));
    for (uint16_t i = 0; i < written; ++i) CursorLeft();
}

void ExtendedKey(Editor& editor, uint8_t code) {
    switch (code) {
    case KeyLeft:
        if (editor.position != 1) {
            CursorLeft();
            --editor.position;
        }
        break;
    case KeyHome: {
        uint8_t column, row;
        FieldOrigin(editor, column, row);
        ConsoleGotoXY(column, row);
        editor.position = 1;
        break;
    }
    case KeyRight:
        if (editor.working.length >= editor.position) {
            CursorRight();
            ++editor.position;
        }
        break;
    case KeyEnd:
        for (int16_t i = editor.position; i <= editor.working.length; ++i) CursorRight();
        editor.position = static_cast<int16_t>(editor.working.length + 1);
        Redraw(editor, editor.working);
        break;
    case KeyInsert:
        InsertSpace(editor);
        break;
    default:  // Delete, Page Up, function keys...: nothing
        break;
    }
}

}  // namespace

EditResult EditLine(const CountedString& text, uint8_t width, bool newlineAfter) {
    ConsoleSyncCursor();
    Editor editor;
    editor.defaultText = text;
    editor.working = text;
    editor.length = text.length;
    editor.width = width;
    // The default at the cursor, then the field drawn over it from its origin;
    // the cursor stays after the last character.
    for (uint16_t i = 0; i < text.length; ++i) WriteFieldChar(static_cast<uint8_t>(text.text[i]));
    editor.position = static_cast<int16_t>(editor.length + 1);
    Redraw(editor, editor.defaultText);

    uint8_t lastKey = ' ';
    while (lastKey != KeyEnter && lastKey != KeyEscape) {
        uint8_t key = WaitForKey();
        if (key == 0) {
            // An extended key never ends editing, whatever its second code.
            ExtendedKey(editor, WaitForKey());
            continue;
        }
        lastKey = key;
        switch (key) {
        case KeyEscape:
            Redraw(editor, editor.defaultText);
            editor.working = editor.defaultText;
            break;
        case KeyEnter:
        case KeyTab:
            break;
        case KeyBackspace:
            Backspace(editor);
            break;
        default:
            TypeCharacter(editor, key);
            break;
        }
    }
    if (newlineAfter) WritePlainLine(MakeText(""));
    EditResult result;
    result.text = editor.working;
    result.key = lastKey;
    return result;
}

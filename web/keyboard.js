// The PC keyboard as the emulator takes it: a key event of the page names
// the key it came from (KeyboardEvent.code: "KeyA", "Backslash", "ShiftLeft"
// whatever the layout prints on it), and the emulator's key numbers are those
// of GLFW (printable keys their US ASCII character, the others from 256 up).
// DOSBox then makes the scan codes and the BIOS makes the characters, with
// the Shift, Ctrl and Alt state it tracks itself, as on a real PC; so the
// page passes keys, never characters.
"use strict";

const EmulatorKeys = (() => {
  const keys = {
    Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47,
    Semicolon: 59, Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93,
    Backquote: 96, IntlBackslash: 161,
    Escape: 256, Enter: 257, Tab: 258, Backspace: 259, Insert: 260, Delete: 261,
    ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265,
    PageUp: 266, PageDown: 267, Home: 268, End: 269,
    CapsLock: 280, ScrollLock: 281, NumLock: 282, PrintScreen: 283, Pause: 284,
    NumpadDecimal: 330, NumpadDivide: 331, NumpadMultiply: 332, NumpadSubtract: 333,
    NumpadAdd: 334, NumpadEnter: 335,
    ShiftLeft: 340, ControlLeft: 341, AltLeft: 342,
    ShiftRight: 344, ControlRight: 345, AltRight: 346,
  };
  for (let digit = 0; digit <= 9; ++digit) {
    keys["Digit" + digit] = 48 + digit;
    keys["Numpad" + digit] = 320 + digit;
  }
  for (let letter = 65; letter <= 90; ++letter) keys["Key" + String.fromCharCode(letter)] = letter;
  for (let f = 1; f <= 12; ++f) keys["F" + f] = 289 + f;

  // The keys that type `text` on a US keyboard, each with whether Shift is
  // held for it; null for a character no key types.
  const unshifted = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./ ";
  const shifted = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>? ";
  const codeOf = {};
  const row = ["Backquote", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8",
    "Digit9", "Digit0", "Minus", "Equal", "KeyQ", "KeyW", "KeyE", "KeyR", "KeyT", "KeyY", "KeyU", "KeyI",
    "KeyO", "KeyP", "BracketLeft", "BracketRight", "Backslash", "KeyA", "KeyS", "KeyD", "KeyF", "KeyG",
    "KeyH", "KeyJ", "KeyK", "KeyL", "Semicolon", "Quote", "KeyZ", "KeyX", "KeyC", "KeyV", "KeyB", "KeyN",
    "KeyM", "Comma", "Period", "Slash", "Space"];
  row.forEach((code, i) => {
    codeOf[shifted[i]] = { code, shift: shifted[i] !== unshifted[i] };
    codeOf[unshifted[i]] = { code, shift: false };
  });

  return {
    // The emulator's number for a key event's code; undefined for a key the
    // PC has not.
    fromCode: (code) => keys[code],
    // [{code, shift}] for each character of text.
    forText: (text) => Array.from(text, (character) => codeOf[character] || null),
  };
})();

if (typeof module !== "undefined") module.exports = EmulatorKeys;

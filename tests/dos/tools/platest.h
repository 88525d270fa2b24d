// PLATEST VERDICTS.TXT: the DOS platform layer exercised on a real DOS, one
// group of checks per file. Run from the root of a scratch drive: it makes
// files and the directory PTDIR where it stands. The console group draws a
// screen that the host checks through DOSRUN's screen dump.
#pragma once

void CheckStartupMemory();
void CheckFarMemory();
void CheckFiles();
void CheckDirectories();
void CheckMachine();
void CheckConsole();

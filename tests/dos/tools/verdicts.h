// The verdict file of a DOS test program, read by the host side:
//   ok <name>
//   fail <name> <detail>
//   info <name> <value>      a measured fact, asserted (or not) by the host
//   done                     the program got to its end
#pragma once
#include <stdint.h>

bool OpenVerdicts(const char* path);
void CloseVerdicts();  // writes "done"
uint16_t VerdictFailures();

// `detail` goes into the fail line.
void ExpectTrue(const char* name, bool condition, const char* detail = "condition false");
void ExpectEqual(const char* name, uint32_t got, uint32_t expected);
void ExpectText(const char* name, const char* got, const char* expected);
void Info(const char* name, uint32_t value);
void InfoText(const char* name, const char* value);

// The files a run's redirections name, opened so that a refused run leaves
// each of them as it was: every file is opened (a missing output file
// created) before any is changed, a file created for a run that is refused
// after all is deleted again, and ">" cuts a file that was there only once
// the whole swap-out is written and every redirection of the run is in
// place.
#pragma once
#include <stdint.h>

#include "launcher/redirections.h"
#include "platform/files.h"

enum : FileHandle { NoFile = 0xFFFF };

// Indexed by the standard handle: 0 input, 1 output, 2 error.
struct RedirectionFiles {
    FileHandle handles[3];  // NoFile when the stream is not redirected (or once closed)
    const char* names[3];   // zero-terminated, inside the slots
    bool created[3];        // made by this run
    bool toCut[3];          // ">" onto a file that was there
};

// "<" opens for reading; ">" and ">>" open for reading and writing without
// changing the file (">>" at its end), creating it only when it is missing.
// 0, or the DOS error of the first redirection that failed, in the order of
// the standard handles: then nothing is left open and nothing created.
uint16_t OpenRedirectionFiles(const RedirectionSlots& slots, RedirectionFiles& files);
// The run goes ahead: each ">" file that was there loses what it held.
uint16_t CutRedirectionFiles(RedirectionFiles& files);
// Closes the handles that are still open (a standard handle that took a
// file over keeps it).
void CloseRedirectionFiles(RedirectionFiles& files);
// The files this run created deleted (their handles closed already).
void DeleteCreatedRedirectionFiles(RedirectionFiles& files);
// The run is refused after all: the handles closed, the files this run
// created deleted.
void AbandonRedirectionFiles(RedirectionFiles& files);

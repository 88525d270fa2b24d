// File times as DOS and the archives store them: packed date and time of
// the local clock, two-second steps, years 1980 to 2107. The one packing of
// the host side (pakmake, the host platform's file dates); host only.
#pragma once
#include <stdint.h>
#include <time.h>

struct DosDateTime {
    uint16_t date;  // (year - 1980) * 512 + month * 32 + day
    uint16_t time;  // hour * 2048 + minute * 32 + seconds / 2
};

// Times before 1980 become 1 January 1980 00:00:00, times after 2107 the
// last moment of 2107: the fields cannot hold them.
DosDateTime DosDateTimeFromUnix(time_t when);

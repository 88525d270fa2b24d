#include "common/dos_date_time.h"

DosDateTime DosDateTimeFromUnix(time_t when) {
    struct tm local;
    if (localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
        return DosDateTime{static_cast<uint16_t>((0 << 9) | (1 << 5) | 1), 0};
    }
    if (local.tm_year > 207) {
        return DosDateTime{static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
                           static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
    }
    DosDateTime stamp;
    stamp.date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // tm_sec may be 60 in a leap second; 29 is the last two-second step.
    int halfSeconds = local.tm_sec / 2 > 29 ? 29 : local.tm_sec / 2;
    stamp.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | halfSeconds);
    return stamp;
}

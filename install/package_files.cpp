#include "install/package_files.h"

namespace {

const char* const PackageFiles[PackageFileCount] = {
    "TAVERO.EXE",   "TAVERO.OVR",   "TAVERO.DOC",   "MIGRATE.DOC",  "GATEWAYS.DOC", "PORTMENU.EXE", "QX.EXE",
    "CONFIG.EXE",   "RECAST.EXE",   "LOGMERGE.EXE", "PROTLINK.EXE", "LAYOUTS.EXE",  "LINEDRV.EXE",  "BLURB.EXE",
    "ACCTEDIT.EXE", "KW.EXE",       "K5.BAT",       "PEEK.BAT",     "SPILL.BAT",    "PULLNOTE.BAT", "VERIFY.BAT",
    "D1.BAT",       "DUPE.BAT",     "SHIFT.BAT",    "QSEND.BAT",    "QRECV.BAT",    "WRECV.BAT",    "WSEND.BAT",
    "VSEND.BAT",    "VRECV.BAT",    "FLOWTEXT.CFG", "IDLE1.TXT",    "IDLEHELP.TXT", "PROMPTS0.TXT", "PROMPTS1.TXT",
    "PROMPTS2.TXT", "LINES1.1",     "LINES2.1",     "LINES3.1",     "NOTICE.TXT",   "XFERDRV.EXE",  "XFERDRV.CFG",
    "PUTNOTE.BAT",  "VRECV1.BAT",   "VSEND1.BAT",   "CHANGES.150",  "RECORDS.150",  "REFORM.EXE",   "SYSTOOLS.EXE",
};

}  // namespace

const char* PackageFile(uint8_t number) { return PackageFiles[number - 1]; }

/*
 * Holds the run's one shared outcome record.
 */
#include "extractor/run_outcome.h"

// Static, so zeroed at startup: exit code 0 unless something is set.
RunOutcome runOutcome;

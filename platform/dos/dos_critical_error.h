// The failing critical-error handler itself, for the launcher's swapping
// executor, which puts it in place and takes it away around the child's
// vectors by hand.
#pragma once

#include "platform/far_memory.h"

FarPointer FailingCriticalErrorHandler();

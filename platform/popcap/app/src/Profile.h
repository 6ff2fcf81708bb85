#pragma once
// Profiler scopes of the main loop, timed by the core library's profiler.

#include <m/clock.h>

#define SEXY_PROFILE_CAT2(a, b) a##b
#define SEXY_PROFILE_CAT(a, b) SEXY_PROFILE_CAT2(a, b)
#define SEXY_PROFILE(label) ::orvex::ProfileScope SEXY_PROFILE_CAT(sexy_profile_, __LINE__)(label)

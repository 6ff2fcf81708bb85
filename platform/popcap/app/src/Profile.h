#pragma once
// Profiler scopes of the main loop. They become the core library's scoped
// timers once its profiler header is part of the build.

#if __has_include(<m/profiler.h>) && defined(SEXY_APP_USE_PROFILER)
#include <m/profiler.h>
#define SEXY_PROFILE_CAT2(a, b) a##b
#define SEXY_PROFILE_CAT(a, b) SEXY_PROFILE_CAT2(a, b)
#define SEXY_PROFILE(label) ::orvex::ProfileScope SEXY_PROFILE_CAT(sexy_profile_, __LINE__)(label)
#else
#define SEXY_PROFILE(label) static_cast<void>(label)
#endif

/*
 * Splits seconds into hours, minutes, seconds and milliseconds, rounded to the nearest
 * millisecond: 3661.5 gives 1, 1, 1 and 500.
 */
#include "orvex/popcap_game/SmallRoutines.h"

#include <cmath>

namespace orvex::popcap_game {

void split_seconds(TimeParts& parts, float seconds) {
    double ms = std::floor(static_cast<double>(seconds) * 1000.0 + 0.5);
    if (!(ms > 0)) ms = 0;                      // negative and NaN
    // Infinity ends here too; the conversion to an integer needs a value in range.
    if (ms > 2147483647.0 * 1000.0) ms = 2147483647.0 * 1000.0;
    const auto total = static_cast<std::int64_t>(ms);
    parts.hours = static_cast<std::int32_t>(total / 3600000);
    parts.minutes = static_cast<std::int32_t>(total / 60000 % 60);
    parts.seconds = static_cast<std::int32_t>(total / 1000 % 60);
    parts.milliseconds = static_cast<std::int32_t>(total % 1000);
}

} // namespace orvex::popcap_game

#pragma once

namespace Sexy {

class SliderListener {
public:
    virtual ~SliderListener() = default;
    // The player moved the thumb; value 0 to 1.
    virtual void SliderVal(int /*id*/, double /*value*/) {}
};

} // namespace Sexy

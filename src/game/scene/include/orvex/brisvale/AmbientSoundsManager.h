// The ambient sounds of a scene: playing instances that can be faded out
// together when the scene is left.
#pragma once

#include <list>

namespace orvex::brisvale {

class AmbientSoundsManager {
public:
    struct Ambient {
        int instance = 0;     // playing sound instance, 0 when none
        float fade_left = -1; // seconds of a running fade-out; below 0 when none
    };

    AmbientSoundsManager() = default;
    ~AmbientSoundsManager();

    // Adds a playing instance.
    void add_ambient(int instance);
    // Fades every ambient out over the parameter in seconds.
    void fade_out_all(float parameter);
    // Ends the fades that have run out; their instances are stopped.
    void update(float seconds);
    bool has_ambients() const { return !ambients_.empty(); }
    const std::list<Ambient>& ambients() const { return ambients_; }

private:
    std::list<Ambient> ambients_;
};

} // namespace orvex::brisvale

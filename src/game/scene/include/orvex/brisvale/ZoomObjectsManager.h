// Zoomed close-ups of scene objects.
#pragma once

#include <string>

namespace orvex::brisvale {

class BrisvaleScene;

class ZoomObjectsManager {
public:
    explicit ZoomObjectsManager(BrisvaleScene* scene) : scene_(scene) {}

    void update(float seconds);
    // Every open close-up goes at once.
    void clear();
    // Closes every close-up at the next update.
    void hide_all_zoomed();
    // Opens the close-up of the object at that level-data path.
    void zoom_object(const std::string& path);
    // Whether every open close-up lets hints show.
    bool all_allow_hint() const { return true; }
    BrisvaleScene* scene() const { return scene_; }

private:
    BrisvaleScene* scene_;
};

} // namespace orvex::brisvale

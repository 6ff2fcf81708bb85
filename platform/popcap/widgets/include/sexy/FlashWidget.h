#pragma once
// Stands in for the Flash movie widget: there is no Flash player, so a movie
// never starts; the widget draws black under its child (the logo fader).

#include <string>

#include "sexy/Widget.h"

namespace Sexy {

class FlashListener {
public:
    virtual ~FlashListener() = default;
    virtual void FlashAnimEnded(int /*id*/) {}
};

class FlashWidget : public Widget {
public:
    FlashWidget(int id, FlashListener* listener = nullptr);
    // Always false: no movie can be played.
    bool StartAnimation(const std::string& file);
    bool IsPlaying() const { return false; }
    void Draw(Graphics* g) override;
    // Holds at most one child: adding another replaces it.
    void AddWidget(Widget* widget) override;

    int mId;
    FlashListener* mListener;
};

} // namespace Sexy

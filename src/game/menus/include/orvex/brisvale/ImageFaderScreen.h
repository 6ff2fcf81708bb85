// One picture shown at full strength and faded out over a time; the screen
// then closes itself. It takes the picture's size and leaves the screen
// below undarkened.
#pragma once

#include <orvex/popcap/BasicScreen.h>
#include <orvex/popcap_game/Renderables.h>

#include <memory>

namespace Sexy {
class Image;
}

namespace orvex::popcap_game::gui {
class GameScreenSystem;
}

namespace orvex::brisvale {

class AlphaFaderImageRenderable;

class ImageFaderScreen : public popcap::BasicScreen {
public:
    ImageFaderScreen(popcap_game::gui::GameScreenSystem* system, std::shared_ptr<Sexy::Image> picture, float seconds);
    ~ImageFaderScreen() override;

    void calculate() override;
    void on_draw(Sexy::Graphics* g) override;

    const boost::shared_ptr<AlphaFaderImageRenderable>& fader() const { return fader_; }

private:
    popcap_game::gui::GameScreenSystem* system_;
    popcap_game::RenderLayers layers_;
    boost::shared_ptr<AlphaFaderImageRenderable> fader_;
};

} // namespace orvex::brisvale

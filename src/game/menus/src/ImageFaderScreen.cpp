/*
 * Shows a picture over the screen below, fades it over the given seconds and then pops the top
 * screen; calculate moves the fade on by the frame time and on_draw paints it.
 */
#include "orvex/brisvale/ImageFaderScreen.h"

#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap_game/gui/GameScreenSystem.h>

#include <sexy/Image.h>

#include <boost/make_shared.hpp>

namespace orvex::brisvale {

ImageFaderScreen::ImageFaderScreen(popcap_game::gui::GameScreenSystem* system, std::shared_ptr<Sexy::Image> picture,
                                   float seconds)
    : system_(system) {
    // Never the widget manager's faded target: the screen below stays as it is.
    control()->disable_background_fader();
    // The size has to be read before the std::move below, which leaves picture empty.
    if (picture) control()->resize({picture->GetWidth(), picture->GetHeight()});
    fader_ = boost::make_shared<AlphaFaderImageRenderable>(std::move(picture), 0, 1.0f, 0.0f, seconds, true);
    fader_->set_finish_callback([this] {
        if (screen_system()) screen_system()->pop_top();
    });
    layers_.add(fader_, 0);
}

ImageFaderScreen::~ImageFaderScreen() = default;

void ImageFaderScreen::calculate() {
    BasicScreen::calculate();
    // Without a screen system no time passes, so the fade stands still.
    layers_.update(system_ ? system_->frame_seconds() : 0.0f);
}

void ImageFaderScreen::on_draw(Sexy::Graphics* g) {
    if (g) layers_.draw(*g);
}

} // namespace orvex::brisvale

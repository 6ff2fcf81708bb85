/*
 * Fades a new screen in over the old one: a black layer darkens to about half strength while a
 * picture of the screen grows opaque on top. start() takes the picture and resets the progress,
 * is_running() moves the progress on, and draw() only reads it. Calling is_running() more than
 * once per logic step therefore speeds up the fade.
 */
#include "orvex/popcap_game/gui/FaderPushScreenEffect.h"

#include "orvex/popcap_game/gui/GameScreenSystem.h"

#include "orvex/popcap/App.h"
#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/utils.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <algorithm>

namespace orvex::popcap_game::gui {

namespace {

// The content size where it is known, else the window's.
math::Dimensions2<int> content_size(const GameScreenSystem* system) {
    const std::pair<int, int>& content = popcap::content_dimensions();
    if (content.first > 0 && content.second > 0) return {content.first, content.second};
    if (system && system->app()) return {system->app()->mWidth, system->app()->mHeight};
    return {0, 0};
}

} // namespace

FaderPushScreenEffect::FaderPushScreenEffect(popcap::BasicScreen* screen, GameScreenSystem* system,
                                             float fade_seconds)
    : popcap::PushScreenEffect(screen), system_(system), step_(system ? system->frame_seconds() : 0.0f),
      speed_(1.0f / fade_seconds) {}

FaderPushScreenEffect::~FaderPushScreenEffect() = default;

void FaderPushScreenEffect::start() {
    progress_ = 0;
    picture_.reset(screen() ? popcap::create_screen_image(screen()) : nullptr);
}

// The test also advances the fade. With a 0.01 s step and a 0.5 s fade, speed_ is 2 and each call
// adds 0.02, so it ends after about 50 calls.
bool FaderPushScreenEffect::is_running() {
    // A step that makes no progress (no logic step, a fade time of 0 or
    // below, or one not finite) ends the fade at once.
    const float advance = speed_ * step_;
    progress_ = popcap::makes_progress(advance) ? std::min(progress_ + advance, 1.0f) : 1.0f;
    return progress_ < 1.0f;
}

void FaderPushScreenEffect::draw(Sexy::Graphics* g) {
    if (!g) return;
    const math::Dimensions2<int> size = content_size(system_);
    const Sexy::Color saved = g->GetColor();
    // Black stops at half strength: progress 0.5 gives alpha 64 and progress 1 gives 128, the
    // added 0.5 rounding to the nearest integer.
    g->SetColor(Sexy::Color(0, 0, 0, static_cast<int>(progress_ * 0.5f * 255.0f + 0.5f)));
    g->FillRect(0, 0, size.width, size.height);
    g->SetColor(saved);
    if (!picture_) return;
    popcap::draw_image_alpha(picture_.get(), g, size.width / 2 - picture_->GetWidth() / 2,
                             size.height / 2 - picture_->GetHeight() / 2, progress_, 0);
}

} // namespace orvex::popcap_game::gui

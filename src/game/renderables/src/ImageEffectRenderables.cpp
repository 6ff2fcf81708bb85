/*
 * Draws the loading progress, an image flying from one point to another and a text banner. The
 * loading progress is an animation placed at the matching moment, or a plain bar when no animation
 * was found. The flying image grows as it nears its end point, then calls its callback and removes
 * itself. The banner is rendered once into an image and reused until its text, font or colour
 * changes, while the updates only move its opacity.
 */
#include "orvex/brisvale/ImageEffectRenderables.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/clock.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameFolders.h>
#include <paklib/PakInterface.h>

#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace {

float distance(math::Point2<int> a, math::Point2<int> b) {
    return std::hypot(float(b.x - a.x), float(b.y - a.y));
}

int round_away(float v) { return static_cast<int>(std::lround(v)); }

} // namespace

// The loading animation, looked up in the data folders once; empty when neither has one.
struct LoadingProgressRenderable::SharedAnimation {
    SharedAnimation() {
        // The localized folder comes first, so its animation wins over the common one. The search
        // ends at the first file that exists, whatever loading it gives.
        for (const std::string& folder : {popcap_game::localized_data_folder(), popcap_game::data_folder()}) {
            const std::string path = folder + "/loading/loading.a3d";
            if (!pak_file_exists(path.c_str())) continue;
            animation = popcap::a3d::load_animation(path);
            break;
        }
    }
    std::shared_ptr<popcap::a3d::Animation> animation;
};

// Made for the first live picture, let go with the last.
LoadingProgressRenderable::LoadingProgressRenderable() {
    ORVEX_PROFILE("LoadingProgressRenderable::ctor");
    static std::weak_ptr<const SharedAnimation> live;
    // A shared entry without an animation counts as well, so the folders are not searched again
    // while another picture holds it.
    shared_ = live.lock();
    if (shared_) return;
    shared_ = std::make_shared<const SharedAnimation>();
    live = shared_;
}

LoadingProgressRenderable::~LoadingProgressRenderable() = default;

const std::shared_ptr<popcap::a3d::Animation>& LoadingProgressRenderable::animation() const {
    return shared_->animation;
}

void LoadingProgressRenderable::on_draw(Sexy::Graphics& g) {
    if (const auto& animation = shared_->animation) {
        // Progress picks the moment shown, not elapsed time: at 0.5 a 4 s animation is drawn as it
        // stands at 2 s.
        animation->render_at(g, 0.0f, 0.0f, progress() * animation->play_time(), 1.0f,
                             Sexy::Color(255, 255, 255, 255));
        return;
    }
    const Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    const auto [content_width, content_height] = popcap::content_dimensions();
    const int width = app && app->mWidth > 0 ? app->mWidth : content_width;
    const int height = app && app->mHeight > 0 ? app->mHeight : content_height;
    const Sexy::Color kept = g.GetColor();
    g.FillRect(0, 0, width, height);
    const math::Point2<int> offset = popcap::content_offset();
    const int x = offset.x + (content_width - bar_width) / 2;
    const int y = offset.y + (content_height - bar_height) / 2;
    g.SetColor(Sexy::Color(255, 255, 255));
    g.FillRect(x, y, round_away(progress() * bar_width), bar_height);
    // The outline comes after the fill and keeps the full width, so it stays visible over the
    // filled part at any progress.
    g.SetColor(Sexy::Color(255, 0, 0));
    g.DrawRect(x, y, bar_width, bar_height);
    g.SetColor(kept);
}

ComeUpFromPointImageRenderable::ComeUpFromPointImageRenderable(popcap_game::ImagePtr image, math::Point2<int> start,
                                                               math::Point2<int> end, float speed)
    : image_(std::move(image)), start_(start), end_(end), current_(start), speed_(speed) {}

void ComeUpFromPointImageRenderable::on_update(float seconds) {
    const float total = distance(start_, end_);
    // The way already covered is worked out from the rounded current point. With 100 px in total,
    // 30 covered, a speed of 200 and a step of 0.1 s, g is 50 and the progress becomes 0.5.
    const float travelled = total - distance(current_, end_);
    const float g = speed_ * seconds + travelled;
    // Capping at the total stops the image from overshooting and makes the last progress exactly
    // 1, which the equality test below relies on.
    const float h = total < g ? total : g;
    // A flight of no length has arrived.
    progress_ = total > 0 ? h / total : 1.0f;
    current_ = {start_.x + round_away(progress_ * float(end_.x - start_.x)),
                start_.y + round_away(progress_ * float(end_.y - start_.y))};
    // Changed after the move, so the acceleration first shows in the next update.
    speed_ += acceleration_ * seconds;
    if (progress_ == 1.0f) {
        if (finish_) finish_();
        remove();
    }
}

void ComeUpFromPointImageRenderable::on_draw(Sexy::Graphics& g) {
    if (!image_) return;
    // The size follows the progress: at 0.25 an 80 x 40 image is drawn 20 x 10.
    popcap::draw_image_stretched(image_.get(), &g, current_.x, current_.y,
                                 round_away(float(image_->GetWidth()) * progress_),
                                 round_away(float(image_->GetHeight()) * progress_));
}

// ---- The camera task's banner -------------------------------------------------

FindCameraTaskRenderable::FindCameraTaskRenderable(boost::weak_ptr<BrisvaleScene> scene) : scene_(std::move(scene)) {}

FindCameraTaskRenderable::~FindCameraTaskRenderable() = default;

// Dropping the banner makes the next draw render it again; the font and colour setters do the
// same.
void FindCameraTaskRenderable::set_text(const std::wstring& text) {
    text_ = text;
    banner_.reset();
}

void FindCameraTaskRenderable::set_font(std::shared_ptr<Sexy::Font> font) {
    font_ = std::move(font);
    banner_.reset();
}

void FindCameraTaskRenderable::set_color(const Sexy::Color& colour) {
    colour_ = colour;
    banner_.reset();
}

void FindCameraTaskRenderable::on_update(float seconds) {
    const boost::shared_ptr<BrisvaleScene> scene = scene_.lock();
    if (!scene) {
        remove();
        return;
    }
    // Once finishing, the banner fades out whatever the resources or dialogs are doing, and it
    // never fades in again in the same update.
    if (finishing_) {
        alpha_ -= fade_out_rate * seconds;
        if (alpha_ <= 0) {
            alpha_ = 0;
            remove();
        }
        return;
    }
    if (alpha_ < 1) {
        const boost::shared_ptr<SceneResourcesObject> resources = get_scene_resources(*scene);
        const bool loaded = !resources || resources->all_loaded();
        // The fade-in waits for the resources and for any current dialog to go; a scene without a
        // resources object counts as loaded. A dialog opening midway only holds the opacity where
        // it is.
        if (loaded && !scene->dialog_manager().current()) alpha_ = std::min(1.0f, alpha_ + fade_in_rate * seconds);
    }
}

void FindCameraTaskRenderable::on_draw(Sexy::Graphics& g) {
    // Without a font nothing is rendered or drawn, and each draw tries again until one is set.
    if (!banner_ && font_) {
        const int width = std::max(1, popcap::content_dimensions().first);
        const int height = std::max(1, banner_height_);
        const int text_width = font_->StringWidth(text_);
        const int font_height = font_->GetHeight();
        banner_ = std::make_shared<Sexy::MemoryImage>(width, height);
        banner_->BitsChanged();
        Sexy::Graphics into(banner_.get());
        into.SetClipRect(0, 0, width, height);
        into.SetColor(Sexy::Color(0, 0, 0, 125));
        into.FillRect(0, 0, width, height);
        into.SetFont(font_.get());
        into.SetColor(colour_);
        // The text is centred both ways, with the ascent added because DrawString takes the
        // baseline. In a banner 60 high, a font of height 20 and ascent 15 gives y = 20 + 15 = 35.
        into.DrawString(text_, (width - text_width) / 2, (banner_height_ - font_height) / 2 + font_->GetAscent());
    }
    // The opacity is applied only here, so fading needs no new rendering.
    if (banner_) popcap::draw_image_alpha(banner_.get(), &g, 0, 0, alpha_);
}

} // namespace orvex::brisvale

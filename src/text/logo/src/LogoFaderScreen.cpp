/*
 * Runs a list of logos through the phases fading in, showing and fading out, split between two
 * calls. calculate subtracts the frame time from the remaining time, and on_draw works out the
 * alpha, draws the front logo and then lets Impl::advance change the phase. The drawn flag links
 * the two, so each time step needs a draw before it. When the list runs empty on_empty may add a
 * logo; if it does not, Impl::finish ends the sequence, as Impl::cancel does after a press.
 */
#include "orvex/popcap/LogoFaderScreen.h"

#include "orvex/popcap/Control.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/utils.h"

#include <orvex/popcap/a3d/Animation.h>
#include <sexy/FlashWidget.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>

#include <algorithm>
#include <list>

namespace orvex::popcap {

namespace {

math::Dimensions2<int> application_size() {
    if (Sexy::gSexyAppBase) return {Sexy::gSexyAppBase->mWidth, Sexy::gSexyAppBase->mHeight};
    return {content_dimensions().first, content_dimensions().second};
}

// At least 1 by 1 pixel, so a size of zero still gives a picture that can be filled and drawn.
std::unique_ptr<Sexy::MemoryImage> filled_image(math::Dimensions2<int> size, const Sexy::Color& color) {
    auto image = std::make_unique<Sexy::MemoryImage>(std::max(size.width, 1), std::max(size.height, 1));
    image->Fill(color.ToInt());
    return image;
}

// Rounds to the nearest byte: 0.25 gives 63.75 + 0.5, cut to 64. Nothing is clamped, so callers
// must keep alpha within 0..1.
int alpha_byte(float alpha) { return static_cast<int>(alpha * 255.0f + 0.5f); }

// Takes every select press and key press offered to it.
class CancelControl : public Control {
public:
    CancelControl(Control* parent, std::function<void()> cancel)
        : Control(parent, std::string(), std::string()), cancel_(std::move(cancel)) {}
    EventFilterResult filter_event(const events::Event& event) override {
        return dynamic_cast<const SelectPressEvent*>(&event) != nullptr ||
               dynamic_cast<const KeyPressEvent*>(&event) != nullptr;
    }
    // Returns true even when the callback did nothing, as Impl::cancel does while skipping is
    // forbidden.
    EventProcessResult process_event(const events::Event&) override {
        if (cancel_) cancel_();
        return true;
    }

private:
    std::function<void()> cancel_;
};

} // namespace

// ---- Logos ---------------------------------------------------------------------------

ImageLogoFaderObject::ImageLogoFaderObject(std::shared_ptr<Sexy::Image> image) : image_(std::move(image)) {}

// Draws straight into the destination image, which is why the translation of the graphics has no
// effect. With content of 800 x 600 in a window of 1000 x 700, the destination starts at (-100,
// -50) and measures 1000 x 700.
void ImageLogoFaderObject::draw(Sexy::Graphics* g, float alpha) {
    if (!g || !g->mDestImage || !image_) return;
    const auto [content_width, content_height] = content_dimensions();
    // The window: the application's size when the content lies centred in a
    // larger window, else the content's.
    int width = content_width, height = content_height;
    const math::Point2<int> offset = content_offset();
    if (Sexy::gSexyAppBase && (offset.x != 0 || offset.y != 0)) {
        width = Sexy::gSexyAppBase->mWidth;
        height = Sexy::gSexyAppBase->mHeight;
    }
    const Sexy::Rect destination((content_width - width) / 2, (content_height - height) / 2, width, height);
    g->mDestImage->StretchBlt(image_.get(), destination, image_->GetRect(), Sexy::Rect(0, 0, content_width, content_height),
                              Sexy::Color(255, 255, 255, alpha_byte(alpha)), Sexy::DRAWMODE_NORMAL, true);
}

A3DLogoFaderObject::A3DLogoFaderObject(std::shared_ptr<a3d::Animation> animation) {
    render_.set_animation(std::move(animation));
    const math::Point2<int> offset = content_offset();
    // The content's origin lies at the offset within the window, so the negated offset leads back
    // to the window's corner.
    render_.set_position({-static_cast<float>(offset.x), -static_cast<float>(offset.y)});
}

void A3DLogoFaderObject::update(float seconds) { render_.update(seconds); }

void A3DLogoFaderObject::draw(Sexy::Graphics* g, float) {
    if (g && !render_.is_play_over()) render_.render(*g);
}

// Read when the showing phase begins. As both fades last 0 seconds, advance passes through them
// without waiting.
float A3DLogoFaderObject::show_time() { return render_.play_time(); }

struct FlashLogoFaderObject::Impl {
    // Holds the alpha of the logo and a black picture drawn over the movie.
    class Fader : public Sexy::Widget {
    public:
        void Draw(Sexy::Graphics* g) override {
            if (!black) return;
            g->PushState();
            g->SetColorizeImages(true);
            // The black is the inverse of the logo: at alpha 0.25 it is drawn with 191 of 255. The
            // colour acts on the picture because colorizing is switched on above, and PopState
            // undoes both.
            g->SetColor(Sexy::Color(255, 255, 255, alpha_byte(1.0f - alpha)));
            g->DrawImage(black.get(), 0, 0);
            g->PopState();
        }
        float alpha = 0;
        std::unique_ptr<Sexy::MemoryImage> black;
    };

    Sexy::FlashWidget flash{0};
    Fader* fader = new Fader; // a child of the Flash widget, owned by it
    bool playing = false;

    explicit Impl(const std::string& movie) {
        const math::Dimensions2<int> size = application_size();
        flash.Resize(0, 0, size.width, size.height);
        fader->Resize(0, 0, size.width, size.height);
        fader->black = filled_image(size, Sexy::Color(0, 0, 0, 255));
        flash.AddWidget(fader);
        playing = flash.StartAnimation(movie);
    }
    ~Impl() {
        // Taken out before it is deleted, because flash is destroyed after this body and must not
        // still list a deleted child.
        flash.RemoveWidget(fader);
        delete fader;
    }
};

FlashLogoFaderObject::FlashLogoFaderObject(const std::string& movie) : impl_(std::make_unique<Impl>(movie)) {}
FlashLogoFaderObject::~FlashLogoFaderObject() = default;

void FlashLogoFaderObject::draw(Sexy::Graphics* g, float alpha) {
    if (!g) return;
    impl_->fader->alpha = alpha;
    // The movie goes first, so that the fader's black picture lies over it.
    impl_->flash.Draw(g);
    impl_->fader->Draw(g);
}

bool FlashLogoFaderObject::playing() const { return impl_->playing; }

// ---- LogoFaderScreen -----------------------------------------------------------------

struct LogoFaderScreen::Impl {
    std::list<LogoFaderObjectPtr> logos;
    std::unique_ptr<Sexy::MemoryImage> background;
    float show_time = 2.0f;
    float fade_time = 2.0f;
    // May drop below 0 by part of a frame; advance starts the next phase with its full time and
    // does not carry the difference over.
    float remaining = 0;
    // Starts as true so that the first calculate can begin a logo before anything has been drawn.
    bool drawn = true;
    int phase = 0;
    bool skippable = true;
    float frame_time = 0.032f;
    std::function<void()> finished_callback;
    bool finished = false;
    LogoFaderScreen* owner;
    // Declared before cancel_control, whose construction uses it as the parent.
    Control* root;
    std::unique_ptr<CancelControl> cancel_control;

    explicit Impl(LogoFaderScreen* screen)
        : background(filled_image(application_size(), Sexy::Color(0, 0, 0, 255))),
          owner(screen),
          root(screen->control()),
          cancel_control(std::make_unique<CancelControl>(root, [this] { cancel(); })) {}

    float fade_in_of(LogoFaderObject& logo) const {
        // A logo without its own fade-in takes the show time, not the fade time.
        const float t = logo.fade_in_time();
        return t < 0 ? show_time : t;
    }

    // The sequence ended: once, the callback, else the screen closes.
    void finish() {
        phase = 0;
        if (finished) return;
        // Set before the callback runs, so a call that comes back here from inside it returns at
        // once.
        finished = true;
        if (finished_callback) {
            // Called through a copy, so the function stays alive even if the callback replaces
            // finished_callback while it runs.
            const std::function<void()> callback = finished_callback;
            callback();
        } else {
            owner->close();
        }
    }

    // Ends the whole sequence without asking on_empty, so logos that a derived screen still holds
    // back are not shown either.
    void cancel() {
        if (!skippable || finished) return;
        logos.clear();
        finish();
    }

    // Changes the phase once the time is used up. It loops because a phase of 0 seconds is over at
    // once: after showing an a3d logo, one call passes through its fade-out and on to the next
    // logo.
    void advance() {
        while (!logos.empty() && remaining <= 0 && !finished) {
            LogoFaderObject& front = *logos.front();
            if (phase == 1) {
                phase = 2;
                const float t = front.show_time();
                remaining = t < 0 ? show_time : t;
            } else if (phase == 2) {
                phase = 3;
                const float t = front.fade_out_time();
                remaining = t < 0 ? fade_time : t;
            } else if (phase == 3) {
                // The reference front may dangle from here on, so the code below reads the list
                // again.
                logos.pop_front();
                if (logos.empty()) owner->on_empty();
                if (logos.empty()) {
                    finish();
                    return;
                }
                // A following logo starts in phase 1 directly; phase 0 occurs only before the
                // first logo and after the end.
                phase = 1;
                remaining = fade_in_of(*logos.front());
            } else {
                // Phase 0 is left by calculate; without this return the loop would spin forever.
                return;
            }
        }
    }
};

LogoFaderScreen::LogoFaderScreen() : impl_(std::make_unique<Impl>(this)) {
    const math::Dimensions2<int> size = application_size();
    control()->move({0, 0});
    control()->resize(size);
}

LogoFaderScreen::~LogoFaderScreen() = default;

void LogoFaderScreen::on_start() {
    // No loading screen is made for the resource group.
    activate_control();
    // Gets the first logo now; if none arrives, calculate asks once more before it finishes.
    if (impl_->logos.empty()) on_empty();
}

void LogoFaderScreen::on_pushed() {
    if (Sexy::gSexyAppBase) Sexy::gSexyAppBase->SetLoadingMode(true);
    BasicScreen::on_pushed();
}

void LogoFaderScreen::on_popped() {
    if (Sexy::gSexyAppBase) Sexy::gSexyAppBase->SetLoadingMode(false);
    BasicScreen::on_popped();
}

float LogoFaderScreen::frame_seconds() const {
    if (Sexy::gSexyAppBase) return static_cast<float>(Sexy::gSexyAppBase->mLastUpdateStepMs) / 1000.0f;
    return 0.01f;
}

// One step of logo time. With a fade of 2 s and frames of 0.032 s, the remaining time first falls
// below 0 on the 63rd step, and the next on_draw changes the phase.
void LogoFaderScreen::calculate() {
    Impl& m = *impl_;
    if (m.finished) return;
    m.frame_time = frame_seconds();
    if (m.logos.empty()) on_empty();
    if (m.logos.empty()) {
        m.finish();
        return;
    }
    // Time runs only after a drawn frame, so a frame that was not drawn does
    // not eat logo time.
    if (!m.drawn) return;
    m.drawn = false;
    if (m.phase == 0) {
        m.phase = 1;
        m.remaining = m.fade_in_of(*m.logos.front());
    }
    m.logos.front()->update(m.frame_time);
    m.remaining -= m.frame_time;
}

void LogoFaderScreen::on_draw(Sexy::Graphics* g) {
    Impl& m = *impl_;
    // Set before the check of g, so that time goes on even when there is nothing to draw on.
    m.drawn = true;
    if (!g) return;
    g->DrawImage(m.background.get(), 0, 0);
    if (m.phase == 0 || m.logos.empty()) return;
    float alpha = 1;
    // With a fade time of 2 and 1.5 s remaining, fading in gives 0.25 and fading out 0.75. A
    // fade-in that lasts longer than the fade time starts with a negative alpha, and the logo
    // stays undrawn until it rises above 0.
    if (m.phase == 1) alpha = (m.fade_time - m.remaining) / m.fade_time;
    else if (m.phase == 3) alpha = 1 - (m.fade_time - m.remaining) / m.fade_time;
    // An overrun fade-in would exceed 1; an overrun fade-out falls below 0 and is left out by the
    // next line.
    alpha = std::min(alpha, 1.0f);
    if (alpha > 0) m.logos.front()->draw(g, alpha);
    // Comes after drawing, so the frame just drawn still belongs to the old phase.
    m.advance();
}

void LogoFaderScreen::add_object(LogoFaderObjectPtr logo) {
    // Null is refused because calculate and advance use the front logo unchecked.
    if (logo) impl_->logos.push_back(std::move(logo));
}

bool LogoFaderScreen::has_objects() const { return !impl_->logos.empty(); }
void LogoFaderScreen::set_show_time(float seconds) { impl_->show_time = seconds; }
void LogoFaderScreen::set_fade_time(float seconds) { impl_->fade_time = seconds; }
float LogoFaderScreen::show_time() const { return impl_->show_time; }
float LogoFaderScreen::fade_time() const { return impl_->fade_time; }
void LogoFaderScreen::set_skippable(bool skippable) { impl_->skippable = skippable; }
bool LogoFaderScreen::skippable() const { return impl_->skippable; }

void LogoFaderScreen::set_background_color(const Sexy::Color& color) {
    impl_->background = filled_image(application_size(), color);
}

void LogoFaderScreen::set_finished_callback(std::function<void()> callback) {
    // An empty function brings back the default, closing the screen at the end.
    impl_->finished_callback = std::move(callback);
}

int LogoFaderScreen::phase() const { return impl_->phase; }
float LogoFaderScreen::remaining() const { return impl_->remaining; }
bool LogoFaderScreen::finished() const { return impl_->finished; }
float LogoFaderScreen::frame_time() const { return impl_->frame_time; }

} // namespace orvex::popcap

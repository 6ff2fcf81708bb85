#include "orvex/popcap/ChangeScreenEffect.h"

#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/Control.h"
#include "orvex/popcap/a3d/AnimationRender.h"
#include "orvex/popcap/resources/A3dResources.h"
#include "orvex/screens/ScreenSystem.h"

#include <m/log.h>
#include <sexy/Graphics.h>
#include <sexy/SexyAppBase.h>

namespace orvex::popcap {

class ChangeScreenEffect::Impl : public Control {
public:
    explicit Impl(screens::ScreenSystem* s) : system(s) {
        const int w = Sexy::gSexyAppBase ? Sexy::gSexyAppBase->mWidth : 1024;
        const int h = Sexy::gSexyAppBase ? Sexy::gSexyAppBase->mHeight : 768;
        resize({w, h});
    }

    void on_draw(Sexy::Graphics* g) override {
        Control::on_draw(g);
        if (enabled && phase != 0) render.render(*g);
    }

    float duration() const { return render.play_time(); }
    void log(const char* line) { ORVEX_LOG(general_info_channel()) << line << std::endl; }

    void complete_before() {
        log("ChangeScreenEffect::Impl::before_change_effect_complete()");
        phase = 2;
        if (change_callback) change_callback();
    }

    screens::ScreenSystem* system;
    int phase = 0;
    bool changed = false;
    a3d::AnimationRender render;
    bool enabled = true;
    bool play_before = true;
    bool saved_play_before = true;
    bool restore_play_before = false;
    Sexy::Color saved_colour;
    bool restore_colour = false;
    std::function<void()> change_callback;
};

ChangeScreenEffect::ChangeScreenEffect(screens::ScreenSystem* system, const std::string& animation_path)
    : ChangeScreenEffect(system, load_resource_a3d(animation_path)) {}

ChangeScreenEffect::ChangeScreenEffect(screens::ScreenSystem* system, std::shared_ptr<orvex::popcap::a3d::Animation> animation)
    : impl_(std::make_unique<Impl>(system)) {
    impl_->render.set_animation(std::move(animation));
}

ChangeScreenEffect::~ChangeScreenEffect() = default;

void ChangeScreenEffect::set_change_callback(std::function<void()> callback) {
    impl_->change_callback = std::move(callback);
}
bool ChangeScreenEffect::is_enabled() const { return impl_->enabled; }
void ChangeScreenEffect::set_enabled(bool enabled) { impl_->enabled = enabled; }
bool ChangeScreenEffect::is_running() const { return impl_->phase != 0; }
int ChangeScreenEffect::phase() const { return impl_->phase; }
Control* ChangeScreenEffect::control() const { return impl_.get(); }

float ChangeScreenEffect::progress() const {
    const float d = impl_->duration();
    switch (impl_->phase) {
    case 1: return d > 0 ? impl_->render.time() / d : 1.0f;
    case 2: return 1.0f;
    case 3: return d > 0 ? 1.0f - impl_->render.time() / d : 1.0f;
    default: return 0.0f;
    }
}

void ChangeScreenEffect::set_play_before_once(bool value, bool restore) {
    if (value == impl_->play_before) return;
    impl_->saved_play_before = impl_->play_before;
    impl_->restore_play_before = restore;
    impl_->play_before = value;
}

void ChangeScreenEffect::set_colour_once(const Sexy::Color& colour, bool restore) {
    impl_->saved_colour = impl_->render.color();
    impl_->restore_colour = restore;
    impl_->render.set_color(colour);
}

void ChangeScreenEffect::on_commands_executed() {
    if (!impl_->enabled || impl_->phase != 2) return;
    impl_->system->suspend();
    impl_->changed = true;
}

void ChangeScreenEffect::on_screen_popping(screens::Screen* screen) {
    auto* basic = dynamic_cast<BasicScreen*>(screen);
    if (basic && impl_->parent() == basic->control()) impl_->remove_from_parent();
}

bool ChangeScreenEffect::can_execute_commands() {
    if (!impl_->enabled) return true;
    if (impl_->phase != 0) return impl_->phase == 2;
    screens::ScreenSystem* s = impl_->system;
    return s->is_empty() || !s->will_change_screen() || s->stack_after_commands().empty();
}

void ChangeScreenEffect::step(float seconds) {
    Impl& m = *impl_;
    if (!m.enabled) return;
    screens::ScreenSystem* s = m.system;
    switch (m.phase) {
    case 0:
        if (s->will_change_screen() && !s->is_empty()) {
            m.log("ChangeScreenEffect::Impl::before_change_effect_start()");
            s->suspend();
            m.changed = false;
            if (m.play_before) {
                m.render.set_time(0);
                m.phase = 1;
            } else {
                m.complete_before();
            }
        }
        break;
    case 1:
        m.render.update(seconds);
        if (m.render.time() >= m.duration()) m.complete_before();
        break;
    case 2:
        if (m.changed) {
            m.log("ChangeScreenEffect::Impl::after_change_effect_start()");
            m.phase = 3;
            m.render.set_time(m.duration());
        }
        break;
    case 3: {
        float t = m.render.time() - seconds;
        if (t < 0) t = 0;
        m.render.set_time(t);
        if (t <= 0) {
            m.log("ChangeScreenEffect::Impl::after_change_effect_completed");
            s->resume();
            m.phase = 0;
            if (m.restore_play_before) {
                m.play_before = m.saved_play_before;
                m.restore_play_before = false;
            }
            if (m.restore_colour) {
                m.render.set_color(m.saved_colour);
                m.restore_colour = false;
            }
        }
        break;
    }
    default: break;
    }
    screens::ScreenPtr top = s->top();
    auto* basic = dynamic_cast<BasicScreen*>(top.get());
    if (m.enabled && m.phase != 0 && basic) {
        Control* root = basic->control();
        if (m.parent() != root) root->add_child(&m);
        const math::Point2<int> p = root->position();
        m.move({-p.x, -p.y});
    } else if (m.parent()) {
        m.remove_from_parent();
    }
}

} // namespace orvex::popcap

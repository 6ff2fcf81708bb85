#include "orvex/popcap/Control.h"

#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/a3d/AnimationRender.h"
#include "orvex/popcap/utils.h"

#include <m/clock.h>
#include <orvex/properties/Properties.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>
#include <sexy/Widget.h>
#include <sexy/WidgetManager.h>

#include <cmath>

namespace orvex::popcap {

class Control_Impl_ : public Sexy::Widget {
public:
    explicit Control_Impl_(Control* owner) : owner_(owner) {}
    ~Control_Impl_() override;

    void Update() override;
    void Draw(Sexy::Graphics* g) override;
    void MouseEnter() override {
        Sexy::Widget::MouseEnter();
        owner_->on_cursor_enter();
    }
    void MouseLeave() override {
        Sexy::Widget::MouseLeave();
        owner_->on_cursor_leave();
    }
    void MouseMove(int x, int y) override {
        Sexy::Widget::MouseMove(x, y);
        owner_->on_cursor_move(x, y);
    }
    void MouseDown(int x, int y, int button, int count) override {
        Sexy::Widget::MouseDown(x, y, button, count);
        if (button == 0 && count == 1) owner_->on_select_press(x, y);
        else if (button == 0 && count == 2) owner_->on_select_double(x, y);
        else if (button == 1 && count == 1) owner_->on_context_press(x, y);
        else if (button == 1 && count == 2) owner_->on_context_double(x, y);
    }
    void MouseUp(int x, int y, int button, int count) override {
        Sexy::Widget::MouseUp(x, y, button, count);
        if (button == 0 && count == 1) owner_->on_select_release(x, y);
        else if (button == 1 && count == 1) owner_->on_context_release(x, y);
    }
    void on_activate() override {
        if (active) return;
        active = true;
        owner_->activate();
    }
    void on_deactivate() override {
        if (!active) return;
        active = false;
        owner_->deactivate();
    }

    // Whether the control's own effect is in a transition.
    bool effect_runs() const {
        return effect && (effect->showing || effect->hiding) && !effect->is_finished();
    }

    Control* owner_;
    bool active = false;
    std::string name;
    Control* parent = nullptr;
    bool content = false;
    std::shared_ptr<Control> tooltip;
    std::shared_ptr<Sexy::MemoryImage> mask_image;
    std::shared_ptr<a3d::AnimationRender> mask_animation;
    Control::FilterHandler filter_handler;
    Control::ProcessHandler process_handler;
    std::string manager_id = lang_property_manager_id;
    std::unique_ptr<ControlPropertyHolder> holder;
    ControlVisibilityChangeEffectPtr effect;
};

namespace {

float frame_seconds(Sexy::Widget* widget) {
    if (Sexy::WidgetManager* manager = widget->GetWidgetManager()) return manager->mFrameTimeMs / 1000.0f;
    if (Sexy::gSexyAppBase) return Sexy::gSexyAppBase->mFrameTime / 1000.0f;
    return 0.0f;
}

// Detaches a child's widget from its parent's and tells the child.
void detach(Control_Impl_* impl) {
    if (Sexy::WidgetManager* manager = impl->GetWidgetManager())
        if (manager->HasWidget(impl)) manager->RemoveWidget(impl);
    if (!impl->parent) return;
    if (Sexy::WidgetContainer* parent_widget = impl->GetParent()) parent_widget->RemoveWidget(impl);
    impl->parent = nullptr;
    impl->owner_->on_removed_from_parent();
}

} // namespace

Control_Impl_::~Control_Impl_() = default;

void Control_Impl_::Update() {
    ORVEX_PROFILE("Control_Impl_::Update()");
    const float seconds = frame_seconds(this);
    if (effect_runs()) {
        ControlVisibilityChangeEffectPtr running = effect;
        running->update(seconds);
        if (running->is_finished()) {
            if (running->hiding) SetVisible(false);
            running->showing = false;
            running->hiding = false;
        }
        if (!running->updates_control()) return;
    }
    Sexy::Widget::Update();
    if (!mDisabled) owner_->on_update(seconds);
}

void Control_Impl_::Draw(Sexy::Graphics* g) {
    ORVEX_PROFILE("Control_Impl_::Draw()");
    if (effect_runs()) {
        effect->draw(g);
        if (!effect->draws_control()) return;
    }
    for (Control* up = parent; up; up = up->impl_->parent) {
        if (up->impl_->effect_runs()) {
            if (!up->impl_->effect->draws_control()) return;
            break;
        }
    }
    owner_->on_draw(g);
}

Control::Control() : impl_(new Control_Impl_(this)) {}

Control::Control(const std::string& name, const std::string& property_manager_id)
    : impl_(new Control_Impl_(this)) {
    impl_->name = name;
    impl_->manager_id = property_manager_id;
    register_properties();
}

Control::Control(Control* parent, const std::string& name, const std::string& property_manager_id)
    : Control(name, property_manager_id) {
    if (parent) parent->add_child(this);
}

Control::~Control() {
    Control_Impl_* impl = impl_;
    if (Sexy::WidgetManager* manager = impl->GetWidgetManager()) {
        if (manager->HasWidget(impl)) manager->RemoveWidget(impl);
        manager->DisableWidget(impl);
    }
    if (impl->parent) {
        if (Sexy::WidgetContainer* parent_widget = impl->GetParent()) parent_widget->RemoveWidget(impl);
        impl->parent = nullptr;
    }
    while (!impl->mWidgets.empty()) {
        Sexy::Widget* child = impl->mWidgets.front();
        if (Control* control = control_of_widget(child))
            detach(control->impl_);
        else
            impl->RemoveWidget(child);
    }
    delete impl;
    impl_ = nullptr;
}

bool Control::inside(math::Point2<int> point) {
    const math::Point2<int> origin = absolute_position();
    const int w = impl_->mWidth, h = impl_->mHeight;
    if (point.x < origin.x || point.x >= origin.x + w || point.y < origin.y || point.y >= origin.y + h)
        return false;
    const int rx = point.x - origin.x, ry = point.y - origin.y;
    if (impl_->mask_image) {
        Sexy::MemoryImage* mask = impl_->mask_image.get();
        if (rx >= mask->GetWidth() || ry >= mask->GetHeight()) return false;
        const std::uint32_t* bits = mask->GetBits();
        if (!bits || (bits[ry * mask->GetWidth() + rx] >> 24) == 0) return false;
    } else if (impl_->mask_animation) {
        const a3d::Box box = impl_->mask_animation->out_box();
        const int mw = static_cast<int>(box.right - box.left + 0.5f);
        const int mh = static_cast<int>(box.bottom - box.top + 0.5f);
        if (rx >= mw || ry >= mh) return false;
        if ((animation_pixel(*impl_->mask_animation, {rx, ry}) >> 24) == 0) return false;
    }
    return impl_->parent ? impl_->parent->inside(point) : true;
}

std::shared_ptr<Control> Control::tooltip() { return impl_->tooltip; }
bool Control::content_flag() { return impl_->content; }
EventFilterResult Control::filter_event(const events::Event&) { return false; }
EventProcessResult Control::process_event(const events::Event&) { return false; }
void Control::on_update(float) {}
void Control::on_draw(Sexy::Graphics*) {}
void Control::activate() { impl_->activate(); }
void Control::deactivate() { impl_->deactivate(); }
void Control::on_child_added() {}
void Control::on_parent_set() {}
void Control::on_removed_from_parent() {}
void Control::correct_position(math::Point2<int>&) {}
void Control::on_position_changed() {}
void Control::correct_dimensions(math::Dimensions2<int>&) {}
void Control::on_dimensions_changed() {}
void Control::on_visibility_changed() {}
void Control::on_enabled_changed() {}
void Control::on_cursor_move(int, int) {}
void Control::on_cursor_enter() {}
void Control::on_cursor_leave() {}
void Control::on_select_press(int, int) {}
void Control::on_select_release(int, int) {}
void Control::on_select_double(int, int) {}
void Control::on_context_press(int, int) {}
void Control::on_context_release(int, int) {}
void Control::on_context_double(int, int) {}

void Control::add_child(Control* child) {
    if (!child || child == this) return;
    child->remove_from_parent();
    impl_->AddWidget(child->impl_);
    child->impl_->parent = this;
    on_child_added();
    child->on_parent_set();
}

void Control::remove_from_parent() { detach(impl_); }
Control* Control::parent() const { return impl_->parent; }
Sexy::Widget* Control::widget() const { return impl_; }
const std::string& Control::name() const { return impl_->name; }
const std::string& Control::property_manager_id() const { return impl_->manager_id; }
ControlPropertyHolder* Control::property_holder() const { return impl_->holder.get(); }

math::Point2<int> Control::position() const { return {impl_->mX, impl_->mY}; }
math::Point2<int> Control::absolute_position() const {
    const Sexy::Point p = impl_->GetAbsPos();
    return {p.mX, p.mY};
}
math::Dimensions2<int> Control::dimensions() const { return {impl_->mWidth, impl_->mHeight}; }

void Control::move(math::Point2<int> requested) {
    if (requested == position()) return;
    correct_position(requested);
    if (requested == position()) return;
    impl_->Move(requested.x, requested.y);
    on_position_changed();
}

void Control::resize(math::Dimensions2<int> requested) {
    requested.width = std::max(requested.width, 0);
    requested.height = std::max(requested.height, 0);
    if (requested == dimensions()) return;
    correct_dimensions(requested);
    if (requested == dimensions()) return;
    impl_->Resize(impl_->mX, impl_->mY, requested.width, requested.height);
    on_dimensions_changed();
}

void Control::center_in_parent() {
    if (!impl_->parent) return;
    const math::Dimensions2<int> outer = impl_->parent->dimensions();
    move({(outer.width - impl_->mWidth) / 2, (outer.height - impl_->mHeight) / 2});
}

void Control::apply_skin_position(const std::string& node) {
    Skin* look = skin();
    if (!look) return;
    std::string align;
    if (!look->try_string(node, "align", align) || !look->attribute_exists(node, "position")) return;
    math::Point2<int> p = look->position(node);
    if (align == "center")
        p.x -= impl_->mWidth / 2;
    else if (align == "right")
        p.x -= impl_->mWidth;
    move(p);
}

void Control::apply_skin_position() { apply_skin_position(impl_->name); }

bool Control::is_visible() const { return impl_->mVisible; }

void Control::set_visible(bool visible) {
    if (visible == impl_->mVisible) return;
    ControlVisibilityChangeEffectPtr effect = impl_->effect;
    if (effect && !effect->is_finished()) {
        if (visible) {
            if (!effect->showing) {
                impl_->SetVisible(true);
                effect->prepare(true);
                effect->showing = true;
                effect->hiding = false;
                effect->on_started();
            }
        } else if (!effect->hiding) {
            effect->prepare(false);
            effect->showing = false;
            effect->hiding = true;
            effect->on_started();
        }
    } else {
        impl_->SetVisible(visible);
    }
    on_visibility_changed();
}

bool Control::is_enabled() const { return !impl_->mDisabled; }

void Control::set_enabled(bool enabled) {
    if (enabled == !impl_->mDisabled) return;
    impl_->SetDisabled(!enabled);
    on_enabled_changed();
}

void Control::disable() { set_enabled(false); }
void Control::set_hand_cursor(bool on) { impl_->ShowFinger(on); }
void Control::set_content_flag(bool on) { impl_->content = on; }
void Control::mark_dirty() { impl_->MarkDirty(); }

void Control::set_filter_handler(FilterHandler handler) { impl_->filter_handler = std::move(handler); }
void Control::set_process_handler(ProcessHandler handler) { impl_->process_handler = std::move(handler); }

EventFilterResult Control::filter_event_or_handler(const events::Event& event) {
    if (impl_->filter_handler) return impl_->filter_handler(event, this);
    return filter_event(event);
}

EventProcessResult Control::process_event_or_handler(const events::Event& event) {
    if (impl_->process_handler) return impl_->process_handler(event, this);
    return process_event(event);
}

void Control::set_tooltip(std::shared_ptr<Control> tooltip) { impl_->tooltip = std::move(tooltip); }

void Control::set_input_mask_image(Sexy::Image* image) { impl_->mask_image = copy_to_memory_image(image); }

void Control::set_input_mask_image(std::shared_ptr<Sexy::MemoryImage> image) { impl_->mask_image = std::move(image); }
const std::shared_ptr<Sexy::MemoryImage>& Control::input_mask_image() const { return impl_->mask_image; }
void Control::set_input_mask_animation(std::shared_ptr<a3d::AnimationRender> render) {
    impl_->mask_animation = std::move(render);
}

void Control::set_visibility_change_effect(ControlVisibilityChangeEffectPtr effect) {
    impl_->effect = std::move(effect);
    if (impl_->effect) impl_->effect->control = this;
}

const ControlVisibilityChangeEffectPtr& Control::visibility_change_effect() const { return impl_->effect; }
bool Control::is_active() const { return impl_->active; }

void Control::deactivate_once() {
    if (!impl_->active) return;
    impl_->active = false;
    deactivate();
}

void Control::activate_once() {
    if (impl_->active) return;
    impl_->active = true;
    activate();
}

bool Control::is_on_top_screen() const {
    for (Sexy::WidgetContainer* w = impl_; w; w = w->GetParent()) {
        auto* widget = dynamic_cast<Sexy::Widget*>(w);
        if (!widget) break;
        if (auto* screen_control = dynamic_cast<ScreenControl*>(control_of_widget(widget)))
            return screen_control->screen() && screen_control->screen()->is_top();
    }
    return false;
}

void Control::draw_to(Sexy::Graphics& g, int x, int y) {
    const Sexy::FlagsMod saved_mod = impl_->mWidgetFlagsMod;
    const float saved_x = g.mTransX, saved_y = g.mTransY;
    impl_->mWidgetFlagsMod.mAddFlags |= Sexy::WIDGETFLAGS_DRAW;
    impl_->mWidgetFlagsMod.mRemoveFlags &= ~Sexy::WIDGETFLAGS_DRAW;
    Sexy::ModalFlags flags;
    if (Sexy::WidgetManager* manager = impl_->GetWidgetManager()) {
        flags = manager->InitModalFlags();
    } else {
        flags.mOverFlags = flags.mUnderFlags = Sexy::WIDGETFLAGS_UPDATE | Sexy::WIDGETFLAGS_DRAW |
                                               Sexy::WIDGETFLAGS_CLIP | Sexy::WIDGETFLAGS_ALLOW_MOUSE |
                                               Sexy::WIDGETFLAGS_ALLOW_FOCUS;
    }
    activate_once();
    g.SetTranslation(static_cast<float>(x), static_cast<float>(y));
    impl_->DrawAll(&flags, &g);
    g.SetTranslation(saved_x, saved_y);
    impl_->mWidgetFlagsMod = saved_mod;
}

void Control::register_properties() {
    if (impl_->name.empty()) return;
    const std::string manager_id =
        impl_->manager_id == lang_property_manager_id ? std::string(common_property_manager_id) : impl_->manager_id;
    if (properties::PropertyManager* manager = property_manager(manager_id))
        if (properties::Properties* set = manager->find_properties(impl_->name))
            if (properties::Property* multi = set->property("multi_instances")) multi->set_flags(1);
    impl_->holder.reset();
    impl_->holder = std::make_unique<ControlPropertyHolder>(this, manager_id, impl_->name);
}

Control* control_of_widget(Sexy::Widget* widget) {
    auto* impl = dynamic_cast<Control_Impl_*>(widget);
    return impl ? impl->owner_ : nullptr;
}

std::uint32_t animation_pixel(a3d::AnimationRender& render, math::Point2<int> point) {
    const a3d::Box box = render.out_box();
    const int w = static_cast<int>(box.right - box.left + 0.5f);
    const int h = static_cast<int>(box.bottom - box.top + 0.5f);
    if (w <= 0 || h <= 0) return 0;
    const int x = ((point.x % w) + w) % w, y = ((point.y % h) + h) % h;
    Sexy::MemoryImage scratch(1, 1);
    scratch.Clear();
    Sexy::Graphics g(&scratch);
    g.SetTranslation(-box.left - static_cast<float>(x), -box.top - static_cast<float>(y));
    render.render(g);
    return scratch.GetBits()[0];
}

ControlPropertyHolder::ControlPropertyHolder(Control* control, const std::string& manager_id,
                                             const std::string& set_name)
    : BasicPropertyControlHolder<Control>(control, set_name, manager_id) {}

math::Dimensions2<int> ControlPropertyHolder::dimensions() const { return control()->dimensions(); }

bool ControlPropertyHolder::is_shown() const {
    return control()->content_flag() && control()->is_visible() && control()->is_on_top_screen();
}

} // namespace orvex::popcap

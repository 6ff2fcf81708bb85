#include "orvex/popcap/BasicScreen.h"

#include "orvex/popcap/GrmLoadingScreen.h"
#include "orvex/popcap/ScreenEffect.h"
#include "orvex/popcap/ScreenSystem.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/WebStatistics.h"
#include "orvex/popcap/a3d/AnimationRender.h"
#include "orvex/popcap/resources/A3dResources.h"
#include "orvex/popcap/utils.h"

#include <m/clock.h>
#include <m/exception.h>
#include <m/file_system.h>
#include <m/log.h>
#include <resources/GroupResourceManager.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>
#include <sexy/WidgetManager.h>
#include <sexy/BlackWidgetsFaderEffect.h>

#include <filesystem>

namespace orvex::popcap {

namespace {

constexpr int all_widget_flags = Sexy::WIDGETFLAGS_UPDATE | Sexy::WIDGETFLAGS_MARK_DIRTY | Sexy::WIDGETFLAGS_DRAW |
                                 Sexy::WIDGETFLAGS_CLIP | Sexy::WIDGETFLAGS_ALLOW_MOUSE |
                                 Sexy::WIDGETFLAGS_ALLOW_FOCUS;

math::Point2<int> minus_offset() {
    const math::Point2<int> offset = content_offset();
    return {-offset.x, -offset.y};
}

math::Point2<int> centred(math::Dimensions2<int> size) {
    const std::pair<int, int>& content = content_dimensions();
    const math::Point2<int> offset = content_offset();
    return {content.first / 2 - size.width / 2 - offset.x, content.second / 2 - size.height / 2 - offset.y};
}

Sexy::WidgetManager* manager_of(const screens::Screen* screen, Control* root) {
    if (auto* system = dynamic_cast<ScreenSystem*>(screen->screen_system()))
        if (system->widget_manager()) return system->widget_manager();
    if (root && root->widget()->GetWidgetManager()) return root->widget()->GetWidgetManager();
    return Sexy::gSexyAppBase ? Sexy::gSexyAppBase->mWidgetManager : nullptr;
}

LogChannel& screen_channel() {
    static LogChannel channel("ScreenSystem", log_info);
    return channel;
}

} // namespace

class BasicScreen_Impl_ {
public:
    explicit BasicScreen_Impl_(BasicScreen* owner, const std::string& path) : owner(owner), skin_path(path) {}
    ~BasicScreen_Impl_() {
        ORVEX_PROFILE("BasicScreen_Impl_::~BasicScreen_Impl_()");
        effect_layer.reset();
        root.reset();
        if (!skin_path.empty())
            if (Skin* look = skin()) look->unload_resources(skin_path);
    }

    void make_effect_layer() {
        root->move(minus_offset());
        effect_layer = std::make_unique<ScreenEffectControl>();
        effect_layer->move(minus_offset());
        const std::pair<int, int>& content = content_dimensions();
        effect_layer->resize({content.first, content.second});
        root->widget()->mWidgetFlagsMod = {0, all_widget_flags};
    }

    void join(ScreenEffect* effect) {
        if (Sexy::WidgetManager* wm = manager_of(owner, root.get())) wm->AddWidget(effect_layer->widget());
        effect_layer->set_effect(effect);
        effect->set_control(effect_layer.get());
    }

    void let_go(ScreenEffect*& effect) {
        if (Sexy::WidgetManager* wm = manager_of(owner, root.get()))
            if (wm->HasWidget(effect_layer->widget())) wm->RemoveWidget(effect_layer->widget());
        effect->set_active(false);
        effect->stop();
        effect = nullptr;
        effect_layer->set_effect(nullptr);
    }

    BasicScreen* owner;
    std::string skin_path;
    std::string resource_group;
    std::set<std::string> resource_groups;
    std::unique_ptr<ScreenControl> root;
    ScreenEffect* show_effect = nullptr;
    std::unique_ptr<ScreenEffectControl> effect_layer;
    ScreenEffect* hide_effect = nullptr;
    std::string log_name;
};

namespace {

void load_skin_resources(const std::string& path) {
    if (path.empty()) return;
    ORVEX_PROFILE("BasicScreen_Impl_() skin().load_resources(screen_skin_path)");
    if (Skin* look = skin()) look->load_resources(path);
}

} // namespace

BasicScreen::BasicScreen() : BasicScreen(std::string()) {}

BasicScreen::BasicScreen(const std::string& skin_path)
    : impl_(std::make_unique<BasicScreen_Impl_>(this, skin_path)) {
    load_skin_resources(skin_path);
    impl_->root = std::make_unique<ScreenControl>(skin_path, this);
    impl_->make_effect_layer();
}

BasicScreen::BasicScreen(const std::string& skin_path, ScreenControl* root)
    : impl_(std::make_unique<BasicScreen_Impl_>(this, skin_path)) {
    load_skin_resources(skin_path);
    impl_->root.reset(root);
    if (root) {
        root->set_screen(this);
        if (!skin_path.empty()) root->set_skin_path(skin_path);
    }
    control();
    impl_->make_effect_layer();
}

BasicScreen::~BasicScreen() = default;

ScreenControl* BasicScreen::control() const {
    if (!impl_->root)
        throw_logic_error(SourceLocation{"src/orvex/popcap/gui/BasicScreen", 169, "orvex::popcap::BasicScreen::control"},
                          "There is no control installed.");
    return impl_->root.get();
}

const std::string& BasicScreen::skin_path() const { return impl_->skin_path; }
const std::string& BasicScreen::resource_group() const { return impl_->resource_group; }
const std::set<std::string>& BasicScreen::resource_groups() const { return impl_->resource_groups; }
math::Dimensions2<int> BasicScreen::dimensions() const { return control()->dimensions(); }
void BasicScreen::set_visible(bool visible) { control()->set_visible(visible); }
void BasicScreen::hide() { control()->hide(); }
ScreenEffectControl* BasicScreen::effect_layer() const { return impl_->effect_layer.get(); }

void BasicScreen::set_resource_group(const std::string& name) {
    resources::GroupResourceManager* grm = resources::resource_manager();
    if (grm && is_in_system() && !impl_->resource_group.empty()) grm->pop_group();
    impl_->resource_group = name;
    if (grm && is_in_system() && !name.empty()) grm->push_group(name);
}

void BasicScreen::on_start() {
    impl_->resource_groups.clear();
    collect_resource_groups(impl_->resource_groups);
    if (!impl_->resource_groups.empty() && screen_system()) {
        if (std::shared_ptr<GrmLoadingScreen> loading = create_loading_screen()) {
            loading->set_groups(impl_->resource_groups);
            // The root's token: a screen destroyed while loading is not touched.
            loading->set_done_callback([this, alive = control()->token()] {
                if (alive.alive()) activate_control();
            });
            screen_system()->push(loading);
            return;
        }
    }
    activate_control();
}

void BasicScreen::on_stop() { control()->deactivate_once(); }

void BasicScreen::on_pushed() {
    if (impl_->resource_group.empty()) return;
    if (resources::GroupResourceManager* grm = resources::resource_manager()) grm->push_group(impl_->resource_group);
}

void BasicScreen::on_popped() {
    if (impl_->resource_group.empty()) return;
    if (resources::GroupResourceManager* grm = resources::resource_manager()) grm->pop_group();
}

void BasicScreen::on_show() {
    control()->widget()->mWidgetFlagsMod = {all_widget_flags, 0};
    if (resources::GroupResourceManager* grm = resources::resource_manager())
        for (const std::string& name : impl_->resource_groups)
            if (resources::GroupPtr group = grm->get_group(name)) group->touch();
}

void BasicScreen::on_hide() {
    if (impl_->show_effect) {
        impl_->let_go(impl_->show_effect);
        control()->set_visible(true);
    }
    control()->widget()->mWidgetFlagsMod = {0, all_widget_flags};
}

void BasicScreen::on_activate() {
    if (Sexy::gSexyAppBase && Sexy::gSexyAppBase->GetCursor() != 0) Sexy::gSexyAppBase->SetCursor(0);
    control()->set_centered(is_popup());
    if (!impl_->show_effect) log_ready();
}

void BasicScreen::set_log_name(const std::string& name) { impl_->log_name = name; }

void BasicScreen::log_ready() const {
    if (!impl_->log_name.empty()) ORVEX_LOG(screen_channel()) << "Screen ready: " << impl_->log_name << std::endl;
}

void BasicScreen::calculate() {
    if (impl_->show_effect && !impl_->show_effect->is_running()) {
        impl_->let_go(impl_->show_effect);
        control()->set_visible(true);
        on_show_effect_finished();
        if (is_active()) log_ready();
    }
    if (impl_->hide_effect && !impl_->hide_effect->is_running()) {
        impl_->let_go(impl_->hide_effect);
        on_hide_effect_finished();
        control()->set_visible(false);
        if (screen_system()) screen_system()->pop_top();
    }
}

void BasicScreen::after_attach() {
    ScreenEffect* effect = show_effect();
    if (!effect) return;
    impl_->show_effect = effect;
    impl_->join(effect);
    effect->start();
    effect->set_active(true);
    control()->set_visible(false);
}

void BasicScreen::place_on_window() {
    ScreenControl* root = control();
    root->move(is_popup() ? centred(root->dimensions()) : minus_offset());
}

void BasicScreen::activate_control() { control()->activate_once(); }

std::shared_ptr<GrmLoadingScreen> BasicScreen::create_loading_screen() { return std::make_shared<GrmLoadingScreen>(); }

void BasicScreen::collect_resource_groups(std::set<std::string>& groups) {
    if (!impl_->resource_group.empty()) groups.insert(impl_->resource_group);
}

void BasicScreen::close_with_effect(bool close_without_effect) {
    if (ScreenEffect* effect = hide_effect()) {
        impl_->hide_effect = effect;
        impl_->join(effect);
        control()->set_visible(false);
        effect->start();
        effect->set_active(true);
    } else if (close_without_effect) {
        close();
    }
}

struct ScreenControl::Impl {
    std::string skin_path;
    BasicScreen* screen = nullptr;
    std::string heatmap_group;
    std::string heatmap_location;
    bool darken_below = true;
    std::shared_ptr<Sexy::MemoryImage> background_image;
    std::shared_ptr<a3d::AnimationRender> background_animation = std::make_shared<a3d::AnimationRender>();
    std::shared_ptr<Sexy::Image> loaded_background;
    bool centered = false;
    std::shared_ptr<Control> drawer;
    bool try_drawer = true;
    FaderFactory fader_factory;
};

ScreenControl::ScreenControl(const std::string& skin_path, BasicScreen* screen)
    : Control(skin_path, lang_property_manager_id), impl_(std::make_unique<Impl>()) {
    impl_->skin_path = skin_path;
    impl_->screen = screen;
}

ScreenControl::~ScreenControl() {
    // The drawer goes first: it was placed in front of this control's widget.
    impl_->drawer.reset();
}

BasicScreen* ScreenControl::screen() const { return impl_->screen; }
void ScreenControl::set_screen(BasicScreen* screen) { impl_->screen = screen; }
const std::string& ScreenControl::skin_path() const { return impl_->skin_path; }
bool ScreenControl::is_centered() const { return impl_->centered; }
void ScreenControl::disable_background_fader() { impl_->darken_below = false; }
const std::shared_ptr<Sexy::MemoryImage>& ScreenControl::background_image() const { return impl_->background_image; }
const std::shared_ptr<Sexy::Image>& ScreenControl::loaded_background_image() const { return impl_->loaded_background; }
const std::shared_ptr<a3d::AnimationRender>& ScreenControl::background_animation() const {
    return impl_->background_animation;
}
void ScreenControl::set_fader_factory(FaderFactory factory) { impl_->fader_factory = std::move(factory); }
const std::shared_ptr<Control>& ScreenControl::inactive_screen_drawer() const { return impl_->drawer; }

void ScreenControl::set_skin_path(const std::string& path) {
    impl_->skin_path = path;
    load_background();
}

void ScreenControl::set_centered(bool centered) {
    impl_->centered = centered;
    if (centered) move(centred(dimensions()));
}

void ScreenControl::set_statistics_names(const std::string& group, const std::string& location) {
    impl_->heatmap_group = group;
    impl_->heatmap_location = location;
}

void ScreenControl::set_background_image(std::shared_ptr<Sexy::MemoryImage> image) {
    impl_->background_image = std::move(image);
    mark_dirty();
}

EventFilterResult ScreenControl::filter_event(const events::Event& event) {
    if (!impl_->heatmap_location.empty() && impl_->screen && impl_->screen->is_top())
        if (auto* press = dynamic_cast<const SelectPressEvent*>(&event)) {
            const math::Point2<int> p = press->position();
            const math::Point2<int> offset = content_offset();
            web_statistics().heatmap(impl_->heatmap_group, impl_->heatmap_location, p.x + offset.x, p.y + offset.y);
        }
    return true;
}

EventProcessResult ScreenControl::process_event(const events::Event& event) {
    BasicScreen* s = impl_->screen;
    if (!s || !s->is_active()) return false;
    const bool top = s->is_top();
    if (top && !event.processing_control()) {
        if (dynamic_cast<const SelectPressEvent*>(&event)) {
            s->on_background_press();
        } else if (auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
            if (key->key_code() == 13) s->on_enter();
            else if (key->key_code() == 27) s->on_escape();
        }
    }
    return s->is_popup() || top;
}

void ScreenControl::on_update(float seconds) {
    Control::on_update(seconds);
    if (impl_->background_animation && impl_->background_animation->has_animation())
        impl_->background_animation->update(seconds);
    if (!impl_->drawer && impl_->try_drawer && impl_->screen) {
        impl_->drawer = create_inactive_screen_drawer(impl_->screen);
        if (!impl_->drawer) impl_->try_drawer = false;
    }
}

void ScreenControl::on_draw(Sexy::Graphics* g) {
    if (Sexy::gSexyAppBase && Sexy::gSexyAppBase->mDebugOutline) {
        const Sexy::Color previous = g->GetColor();
        g->SetColor(Sexy::Color(100, 100, 100, 255));
        g->DrawRect(0, 0, dimensions().width - 1, dimensions().height - 1);
        g->SetColor(previous);
    }
    BasicScreen* s = impl_->screen;
    if (Sexy::WidgetManager* wm = widget()->GetWidgetManager(); wm && s) {
        screens::ScreenPtr top = s->screen_system() ? s->screen_system()->top() : screens::ScreenPtr();
        if (impl_->darken_below && s->is_popup() && s->is_top()) {
            if (wm->GetFaderTarget() != widget()) wm->SetFaderTarget(widget(), create_fader_effect());
        } else if (!impl_->darken_below && top && !top->is_popup() && wm->GetFaderTarget() &&
                   wm->GetFaderTarget() != widget()) {
            wm->SetFaderTarget(nullptr, nullptr);
        }
    }
    if (impl_->background_animation && impl_->background_animation->has_animation()) {
        impl_->background_animation->render(*g);
    } else if (Sexy::Image* image = impl_->background_image ? impl_->background_image.get()
                                                             : impl_->loaded_background.get()) {
        const math::Dimensions2<int> size = dimensions();
        if (image->GetWidth() == size.width && image->GetHeight() == size.height)
            g->DrawImage(image, 0, 0);
        else
            g->DrawImage(image, Sexy::Rect(0, 0, size.width, size.height), image->GetRect());
    }
    if (s) s->on_draw(g);
}

void ScreenControl::activate() {
    Control::activate();
    load_background();
}

void ScreenControl::on_cursor_move(int x, int y) {
    if (impl_->screen) impl_->screen->on_cursor_move(x, y);
}

ScreenControl::FaderFactory& default_fader_factory() {
    static ScreenControl::FaderFactory factory = [] { return std::make_shared<Sexy::BlackWidgetsFaderEffect>(); };
    return factory;
}

std::shared_ptr<Sexy::WidgetsFaderEffect> ScreenControl::create_fader_effect() {
    if (impl_->fader_factory) return impl_->fader_factory();
    return default_fader_factory() ? default_fader_factory()() : nullptr;
}

void ScreenControl::load_background() {
    const std::string& p = impl_->skin_path;
    Skin* look = skin();
    if (p.empty() || !look) return;
    const std::string a = p + "/background-image";
    const std::string b = p + "/backgroundA3D-image";
    const std::string a3d_path = look->string(b, "path", "");
    impl_->background_animation = look->animation_render(b);
    if (!impl_->background_animation) impl_->background_animation = std::make_shared<a3d::AnimationRender>();
    if (!impl_->background_animation->has_animation()) {
        auto set_image = [this](std::shared_ptr<Sexy::Image> image) {
            impl_->loaded_background = image;
            impl_->background_image = std::dynamic_pointer_cast<Sexy::MemoryImage>(image);
        };
        std::error_code error;
        if (look->value_exist(b + "/@path") && !a3d_path.empty()) {
            if (std::filesystem::is_regular_file(a3d_path, error)) {
                if (a3d_path.size() >= 4 && a3d_path.compare(a3d_path.size() - 4, 4, ".a3d") == 0)
                    impl_->background_animation->set_animation(load_resource_a3d(a3d_path));
                else
                    set_image(look->get_image(a3d_path));
            } else if (std::filesystem::is_regular_file(a3d_path + ".a3d", error)) {
                impl_->background_animation->set_animation(load_resource_a3d(a3d_path + ".a3d"));
            } else {
                set_image(look->get_image(a3d_path));
            }
        } else if (!impl_->loaded_background && !impl_->background_image) {
            std::string a_path;
            if (look->try_string(a, "path", a_path) && !a_path.empty())
                set_image(look->node_image(a));
            else
                set_image(look->find_image(p + "/background"));
        }
    }
    Sexy::Image* image = impl_->background_image ? impl_->background_image.get() : impl_->loaded_background.get();
    if (dimensions() == math::Dimensions2<int>(0, 0) && image) resize({image->GetWidth(), image->GetHeight()});
}

InactiveScreenDrawer::InactiveScreenDrawer(BasicScreen* screen)
    : Control(std::string(), lang_property_manager_id), screen_(screen) {
    Sexy::Widget* root = screen->control()->widget();
    if (Sexy::WidgetManager* wm = root->GetWidgetManager()) {
        wm->AddWidget(widget());
        wm->PutInfront(widget(), root);
    }
}

InactiveScreenDrawer_BlackAndWhite::InactiveScreenDrawer_BlackAndWhite(BasicScreen* screen, const std::string& node)
    : InactiveScreenDrawer(screen) {
    if (Skin* look = common_skin() ? common_skin() : skin())
        fade_in_time_ = look->float_variator_(node, "alpha_inc_time", true, 1.0f);
}

void InactiveScreenDrawer_BlackAndWhite::on_update(float seconds) {
    InactiveScreenDrawer::on_update(seconds);
    BasicScreen* s = screen();
    if (!s->is_in_system() || !s->is_shown() || s->is_top()) {
        picture_.reset();
        return;
    }
    if (!picture_) {
        ORVEX_PROFILE("m_screen_image_black_and_white creation");
        picture_.reset(create_screen_image(s));
        convert_to_grey(picture_.get());
        alpha_ = 0;
    }
    alpha_ += fade_in_time_ > 0 ? seconds * 255.0f / fade_in_time_ : 255.0f;
    if (alpha_ > 255.0f) alpha_ = 255.0f;
}

void InactiveScreenDrawer_BlackAndWhite::on_draw(Sexy::Graphics* g) {
    InactiveScreenDrawer::on_draw(g);
    if (!picture_) return;
    const Sexy::Color colour = g->GetColor();
    const bool colourise = g->GetColorizeImages();
    g->SetColor(Sexy::Color(255, 255, 255, static_cast<int>(alpha_)));
    g->SetColorizeImages(true);
    g->DrawImage(picture_.get(), 0, 0);
    g->SetColor(colour);
    g->SetColorizeImages(colourise);
}

std::shared_ptr<Control> create_inactive_screen_drawer(BasicScreen* screen) {
    Skin* look = common_skin() ? common_skin() : skin();
    if (!screen || !look) return {};
    const std::string node = screen->skin_path() + "/InactiveScreenDrawer" + "/BlackAndWhite";
    if (!look->attribute_exists(node, "enabled") || !look->boolean(node, "enabled", false)) return {};
    auto drawer = std::make_shared<InactiveScreenDrawer_BlackAndWhite>(screen, node);
    drawer->move(screen->control()->position());
    drawer->resize(screen->control()->dimensions());
    return drawer;
}

void convert_to_grey(Sexy::MemoryImage* image) {
    ORVEX_PROFILE("convert_to_grey");
    if (!image) return;
    std::uint32_t* bits = image->GetBits();
    if (!bits) return;
    const int count = image->GetWidth() * image->GetHeight();
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = bits[i];
        const double r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
        const auto grey = static_cast<std::uint32_t>(gr * 0.6 + r * 0.3 + b * 0.1);
        bits[i] = (p & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }
    image->BitsChanged();
}

Sexy::MemoryImage* create_screen_image(BasicScreen* screen) {
    ORVEX_PROFILE("create_screen_image");
    ScreenControl* root = screen->control();
    const math::Dimensions2<int> size = root->dimensions();
    auto* image = new Sexy::MemoryImage(std::max(size.width, 1), std::max(size.height, 1));
    image->Clear();
    const bool visible = root->is_visible();
    root->widget()->SetVisible(true);
    Sexy::Graphics g(image);
    g.SetLinearBlend(false);
    root->draw_to(g, 0, 0);
    root->widget()->SetVisible(visible);
    return image;
}

std::shared_ptr<Sexy::Image> create_screen_rt_image(BasicScreen* screen) {
    ScreenControl* root = screen->control();
    std::shared_ptr<Sexy::MemoryImage> image = create_rt_image(1024, 1024);
    const bool visible = root->is_visible();
    root->widget()->SetVisible(true);
    image->begin_draw();
    {
        Sexy::Graphics g(image.get());
        g.SetLinearBlend(true);
        root->draw_to(g, root->position().x, root->position().y);
    }
    image->end_draw();
    root->widget()->SetVisible(visible);
    return image;
}

} // namespace orvex::popcap

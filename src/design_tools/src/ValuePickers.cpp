#include "orvex/brisvale/ValuePickers.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/text.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/utils.h>
#include <orvex/properties/Properties.h>
#include <orvex/properties/ValueText.h>

#include <sexy/Graphics.h>
#include <sexy/SexyAppBase.h>
#include <sexy/SysFont.h>
#include <sexy/WidgetManager.h>
#include <win/user.h>

#include <algorithm>
#include <climits>

namespace orvex::brisvale {

namespace {

constexpr int enter_key = 13;
constexpr int escape_key = 27;
constexpr int picker_font_size = 12;

std::shared_ptr<Sexy::SysFont> picker_font() { return popcap::sys_font_cache().font("Courier New", picker_font_size); }

// White at alpha 100 over the window, the mode's title centred in black.
void draw_mode_title(Sexy::Graphics& g, Sexy::Font* font, math::Dimensions2<int> size, const std::wstring& title) {
    g.SetColor(Sexy::Color(255, 255, 255, 100));
    g.FillRect(0, 0, size.width, size.height);
    if (!font) return;
    g.SetColor(Sexy::Color(0, 0, 0, 255));
    g.DrawString(title, (size.width - font->StringWidth(title)) / 2, (size.height - font->GetHeight()) / 2 + font->GetAscent());
}

// Black text on a white box whose top-left corner is at (x, top).
void draw_label(Sexy::Graphics& g, Sexy::Font& font, const std::wstring& text, int x, int top) {
    g.SetColor(Sexy::Color(255, 255, 255, 255));
    g.FillRect(x, top, font.StringWidth(text), font.GetHeight());
    g.SetColor(Sexy::Color(0, 0, 0, 255));
    g.DrawString(text, x, top + font.GetAscent());
}

} // namespace

popcap::EventFilterResult PickerControl::filter_event(const popcap::events::Event&) { return true; }

void PickerSession::begin(const std::shared_ptr<PickerControl>& picker) {
    end();
    picker_ = picker;
    Sexy::SexyAppBase* app = popcap::app_base();
    picker_->move({0, 0});
    picker_->resize(app ? math::Dimensions2<int>{app->mWidth, app->mHeight} : popcap::application_dimensions());
    if (app && app->mWidgetManager) {
        app->mWidgetManager->AddWidget(picker_->widget());
        app->mWidgetManager->SetFocus(picker_->widget());
    }
    if (app) {
        saved_custom_cursors_ = app->mCustomCursorsEnabled;
        app->SetCursor(Sexy::CURSOR_POINTER);
        app->EnableCustomCursors(false);
    }
}

void PickerSession::end() {
    if (!picker_) return;
    Sexy::SexyAppBase* app = popcap::app_base();
    if (app && app->mWidgetManager) app->mWidgetManager->RemoveWidget(picker_->widget());
    picker_.reset();
    if (app) app->EnableCustomCursors(saved_custom_cursors_);
}

bool PickerSession::focus_game_window() const {
    if (Sexy::SexyAppBase* app = popcap::app_base()) SetFocus(app->mHWnd);
    return !picker_ || picker_->cancelled();
}

std::shared_ptr<SelectMaterialObjectPropertyValueSelecter> SelectMaterialObjectPropertyValueSelecter::create(
    bool multiple) {
    return std::make_shared<SelectMaterialObjectPropertyValueSelecter>(multiple);
}

SelectMaterialObjectPropertyValueSelecter::~SelectMaterialObjectPropertyValueSelecter() { end_select(); }

std::shared_ptr<SelectMaterialObjectPropertyValueSelecter::ObjectSelecterControl>
SelectMaterialObjectPropertyValueSelecter::picker() const {
    return std::static_pointer_cast<ObjectSelecterControl>(session_.picker());
}

void SelectMaterialObjectPropertyValueSelecter::begin_select(const std::string& value) {
    const auto scene = selecters_current_scene();
    if (!scene) return;
    if (popcap::PopCapVisualHoldersManager::is_shown()) popcap::PopCapVisualHoldersManager::instance()->hide();
    session_.begin(std::make_shared<ObjectSelecterControl>(value, *scene, multiple_));
}

void SelectMaterialObjectPropertyValueSelecter::end_select() { session_.end(); }

bool SelectMaterialObjectPropertyValueSelecter::is_selected() { return session_.is_selected(); }

std::string SelectMaterialObjectPropertyValueSelecter::selected_value() { return session_.selected_value(); }

bool SelectMaterialObjectPropertyValueSelecter::focus_game_window() { return session_.focus_game_window(); }

SelectMaterialObjectPropertyValueSelecter::ObjectSelecterControl::ObjectSelecterControl(const std::string& value,
                                                                                        const BrisvaleScene& scene,
                                                                                        bool multiple)
    : name_(value), multiple_(multiple) {
    std::vector<boost::shared_ptr<MaterialSceneObject>> objects;
    for (const auto& object : scene.objects())
        if (auto material = boost::dynamic_pointer_cast<MaterialSceneObject>(object)) objects.push_back(material);
    const auto layer = [](const MaterialSceneObject& object) {
        const auto* owner = dynamic_cast<const BrisvaleScene*>(object.scene());
        return owner ? owner->layer_index() : 0;
    };
    std::stable_sort(objects.begin(), objects.end(), [&](const auto& a, const auto& b) {
        if (layer(*a) != layer(*b)) return layer(*a) > layer(*b);
        return a->deep_level() > b->deep_level();
    });
    candidates_.assign(objects.begin(), objects.end());
    for (const std::string& name : properties::split_list(value))
        if (auto object = find_scene_object_by_name(scene, name)) chosen_.insert(object);
}

SelectMaterialObjectPropertyValueSelecter::ObjectSelecterControl::~ObjectSelecterControl() { unhover(); }

void SelectMaterialObjectPropertyValueSelecter::ObjectSelecterControl::hover(
    const boost::shared_ptr<MaterialSceneObject>& object) {
    if (object == hovered_.lock()) return;
    unhover();
    if (const auto& picture = object->renderable()) {
        const int width = picture->dimensions().width;
        if (width > 0) picture->set_scale(float(width + 6) / float(width));
        const math::Point2<int> at = object->position();
        picture->set_position({at.x - 3, at.y - 3});
        picture->set_depth(INT_MAX);
    }
    hovered_ = object;
}

void SelectMaterialObjectPropertyValueSelecter::ObjectSelecterControl::unhover() {
    if (const auto object = hovered_.lock())
        if (const auto& picture = object->renderable()) {
            picture->set_scale(1.0f);
            picture->set_position(object->position());
            picture->set_depth(object->deep_level());
        }
    hovered_.reset();
}

popcap::EventProcessResult SelectMaterialObjectPropertyValueSelecter::ObjectSelecterControl::process_event(
    const popcap::events::Event& event) {
    // A finished or cancelled pick keeps its choice until it is ended.
    if (cancelled_ || finished_) return true;
    if (const auto* moved = dynamic_cast<const popcap::PositionEvent*>(&event)) {
        boost::shared_ptr<MaterialSceneObject> found;
        for (auto it = candidates_.begin(); it != candidates_.end();) {
            const auto object = it->lock();
            if (!object || !object->scene()) {
                it = candidates_.erase(it);
                continue;
            }
            if (!found && object->is_visible() && object->renderable() &&
                object->renderable()->inside(moved->position()))
                found = object;
            ++it;
        }
        if (found)
            hover(found);
        else
            unhover();
    } else if (dynamic_cast<const popcap::SelectPressEvent*>(&event)) {
        if (const auto object = hovered_.lock()) {
            if (!multiple_) {
                // One value: the click replaces what the text named.
                chosen_.clear();
                chosen_.insert(object);
                finished_ = true;
                unhover();
            } else if (!chosen_.erase(object)) {
                chosen_.insert(object);
            }
        }
    } else if (const auto* key = dynamic_cast<const popcap::KeyPressEvent*>(&event)) {
        if (key->key_code() == escape_key)
            cancelled_ = true;
        else if (key->key_code() == enter_key && multiple_)
            finished_ = true;
    }
    return true;
}

std::string SelectMaterialObjectPropertyValueSelecter::ObjectSelecterControl::result() const {
    std::vector<std::string> names;
    for (const ObjectRef& chosen : chosen_)
        if (const auto object = chosen.lock()) names.push_back(object->name());
    return join_list(names);
}

void SelectMaterialObjectPropertyValueSelecter::ObjectSelecterControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    const auto font = picker_font();
    g->SetFont(font.get());
    const auto hovered = hovered_.lock();
    g->SetColor(Sexy::Color(255, 255, 255, 255));
    for (const ObjectRef& chosen : chosen_) {
        const auto object = chosen.lock();
        if (!object || object == hovered) continue;
        const math::Point2<int> at = object->position();
        const math::Dimensions2<int> size = object->dimensions();
        g->DrawRect(at.x, at.y, size.width, size.height);
    }
    if (hovered) {
        const math::Point2<int> at = hovered->position();
        const math::Dimensions2<int> size = hovered->dimensions();
        g->SetColor(Sexy::Color(0, 255, 0, 255));
        g->DrawRect(at.x, at.y, size.width, size.height);
        if (font) draw_label(*g, *font, widen(hovered->name()), at.x, at.y - font->GetHeight());
    } else {
        draw_mode_title(*g, font.get(), dimensions(), L"Select Object Mode");
    }
}

} // namespace orvex::brisvale

namespace orvex::popcap {

std::shared_ptr<PositionOnWindowPropertyValueSelecter> PositionOnWindowPropertyValueSelecter::create(
    OriginFunction origin, const std::string& set_path, bool holder_flag) {
    return std::make_shared<PositionOnWindowPropertyValueSelecter>(std::move(origin), math::Point2<int>{}, set_path,
                                                                   holder_flag);
}

std::shared_ptr<PositionOnWindowPropertyValueSelecter> PositionOnWindowPropertyValueSelecter::create(
    math::Point2<int> origin, const std::string& set_path, bool holder_flag) {
    return std::make_shared<PositionOnWindowPropertyValueSelecter>(OriginFunction(), origin, set_path, holder_flag);
}

PositionOnWindowPropertyValueSelecter::PositionOnWindowPropertyValueSelecter(OriginFunction origin,
                                                                             math::Point2<int> fixed_origin,
                                                                             std::string set_path, bool holder_flag)
    : origin_(origin ? std::move(origin) : OriginFunction([fixed_origin] { return fixed_origin; })),
      set_path_(std::move(set_path)), holder_flag_(holder_flag) {}

PositionOnWindowPropertyValueSelecter::~PositionOnWindowPropertyValueSelecter() { end_select(); }

math::Point2<int> PositionOnWindowPropertyValueSelecter::origin() const { return origin_(); }

std::shared_ptr<PositionOnWindowPropertyValueSelecter::ObjectSelecterControl>
PositionOnWindowPropertyValueSelecter::picker() const {
    return std::static_pointer_cast<ObjectSelecterControl>(session_.picker());
}

void PositionOnWindowPropertyValueSelecter::begin_select(const std::string& value) {
    session_.begin(std::make_shared<ObjectSelecterControl>(value, origin_, set_path_, holder_flag_));
}

void PositionOnWindowPropertyValueSelecter::end_select() { session_.end(); }

bool PositionOnWindowPropertyValueSelecter::is_selected() { return session_.is_selected(); }

std::string PositionOnWindowPropertyValueSelecter::selected_value() { return session_.selected_value(); }

bool PositionOnWindowPropertyValueSelecter::focus_game_window() { return session_.focus_game_window(); }

PositionOnWindowPropertyValueSelecter::ObjectSelecterControl::ObjectSelecterControl(const std::string& value,
                                                                                    OriginFunction origin,
                                                                                    const std::string& set_path,
                                                                                    bool holder_flag)
    : origin_(std::move(origin)) {
    std::pair<int, int> start{0, 0};
    properties::string_to_point(value, start);
    start_ = point_ = {start.first, start.second};
    if (set_path.empty()) return;
    preview_ = std::make_unique<PopCapPropertyHolder>(set_path, holder_flag);
    if (properties::Properties* set = preview_->properties())
        if (properties::Property* position = set->property("position")) previewed_before_ = position->value();
}

PositionOnWindowPropertyValueSelecter::ObjectSelecterControl::~ObjectSelecterControl() {
    if (finished_ || !preview_) return;
    properties::Properties* set = preview_->properties();
    if (!set) return;
    // A "position" the preview added goes again.
    if (!previewed_before_) {
        set->remove_property("position");
        return;
    }
    if (properties::Property* position = set->property("position"); position && position->value() != *previewed_before_)
        position->set_value(*previewed_before_);
}

std::string PositionOnWindowPropertyValueSelecter::ObjectSelecterControl::relative_text() const {
    const math::Point2<int> origin = origin_ ? origin_() : math::Point2<int>{};
    return properties::point_to_string(point_.x - origin.x, point_.y - origin.y);
}

EventProcessResult PositionOnWindowPropertyValueSelecter::ObjectSelecterControl::process_event(
    const events::Event& event) {
    // A pick that is over keeps its point and preview until it is ended.
    if (cancelled_ || finished_) return true;
    if (const auto* moved = dynamic_cast<const PositionEvent*>(&event)) {
        point_ = moved->position();
        if (preview_) {
            const std::string text = relative_text();
            properties::Properties* set = preview_->properties();
            if (properties::Property* position = set ? set->property("position") : nullptr)
                position->set_value(text);
            else
                preview_->property("position", text);
        }
    } else if (dynamic_cast<const SelectPressEvent*>(&event)) {
        result_ = relative_text();
        finished_ = true;
    } else if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
        if (key->key_code() == brisvale::escape_key) cancelled_ = true;
    }
    return true;
}

void PositionOnWindowPropertyValueSelecter::ObjectSelecterControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    const auto font = brisvale::picker_font();
    g->SetFont(font.get());
    const math::Dimensions2<int> size = dimensions();
    brisvale::draw_mode_title(*g, font.get(), size, L"Select Position Mode");
    if (font) {
        const std::wstring text = widen(relative_text());
        const int width = font->StringWidth(text);
        const int left = std::max(0, std::min(point_.x - width / 2, size.width - width));
        int baseline = point_.y - 10;
        if (baseline - font->GetAscent() < 0) baseline = point_.y + font->GetAscent() + 10;
        brisvale::draw_label(*g, *font, text, left, baseline - font->GetAscent());
    }
    const math::Point2<int> origin = origin_ ? origin_() : math::Point2<int>{};
    const auto cross = [g](int x, int y) {
        g->DrawLine(x - 5, y - 5, x + 5, y + 5);
        g->DrawLine(x - 5, y + 5, x + 5, y - 5);
    };
    g->SetColor(Sexy::Color(0, 0, 0, 255));
    cross(start_.x + origin.x, start_.y + origin.y);
    g->SetColor(Sexy::Color(255, 0, 0, 255));
    cross(point_.x, point_.y);
}

std::shared_ptr<SkinTextPropertyValueSelecter> SkinTextPropertyValueSelecter::create(ChangeFunction change) {
    return std::make_shared<SkinTextPropertyValueSelecter>(std::move(change));
}

const std::string& SkinTextPropertyValueSelecter::text(const std::string& key) {
    Skin* texts = skin();
    buffer_ = texts ? narrow(texts->text(key)) : std::string();
    return buffer_;
}

void SkinTextPropertyValueSelecter::set_text(const std::string& key, const std::string& text, bool keep_store) {
    std::wstring wide = widen(text);
    for (std::size_t at = wide.find(L"\r\n"); at != std::wstring::npos; at = wide.find(L"\r\n", at + 2))
        wide.replace(at, 2, L"\\n");
    if (!keep_store)
        if (Skin* texts = skin()) {
            texts->set_text(key, wide);
            texts->flush_texts();
        }
    if (change_) change_(wide);
}

} // namespace orvex::popcap

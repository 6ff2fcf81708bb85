#include "orvex/popcap/EditBox.h"

#include "orvex/popcap/Skin.h"
#include "WidgetRegistry.h"

#include <sexy/EditListener.h>
#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/WidgetContainer.h>

namespace orvex::popcap {

namespace impl {

// Forwards the framework's edit reports to the box of the id.
class EBListener : public Sexy::EditListener {
public:
    void EditWidgetText(int id, const std::wstring& text) override;
    bool AllowKey(int id, Sexy::KeyCode key) override;
    bool AllowChar(int id, wchar_t ch) override;
    bool AllowText(int id, const std::wstring& text) override;
};

} // namespace impl

namespace {

using Registry = impl::WidgetRegistry<EditBox, impl::EBListener>;

} // namespace

EditBox* find_edit_box(int id) { return Registry::instance().find(id); }

namespace impl {

void EBListener::EditWidgetText(int id, const std::wstring&) {
    if (EditBox* box = find_edit_box(id)) box->fire_enter();
}

bool EBListener::AllowKey(int id, Sexy::KeyCode key) {
    EditBox* box = find_edit_box(id);
    return box && box->allow_key(key);
}

bool EBListener::AllowChar(int id, wchar_t ch) {
    EditBox* box = find_edit_box(id);
    return box && box->allow_char(ch);
}

bool EBListener::AllowText(int id, const std::wstring& text) {
    EditBox* box = find_edit_box(id);
    return box && box->allow_text(text);
}

} // namespace impl

struct EditBox::Impl {
    std::string name;
    std::shared_ptr<Sexy::Image> background;
    EnterHandler on_enter;
    ChangeHandler on_change;
    std::wstring last_text;
    CharFilter filter;
    Sexy::WidgetContainer* container = nullptr;
};

EditBox::EditBox(Sexy::WidgetContainer* container, const std::string& name)
    : Sexy::EditWidget(Registry::instance().add(this), Registry::instance().listener()),
      impl_(std::make_unique<Impl>()) {
    impl_->name = name;
    impl_->container = container;
    try {
        build_look();
    } catch (...) {
        Registry::instance().remove(mId);
        throw;
    }
    if (container) container->AddWidget(this);
}

EditBox::EditBox(Sexy::WidgetContainer* container)
    : Sexy::EditWidget(Registry::instance().add(this), Registry::instance().listener()),
      impl_(std::make_unique<Impl>()) {
    impl_->container = container;
    if (container) container->AddWidget(this);
}

EditBox::~EditBox() {
    Registry::instance().remove(mId);
    if (impl_->container && impl_->container->HasWidget(this)) impl_->container->RemoveWidget(this);
}

void EditBox::build_look() {
    Skin* look = skin();
    if (!look) return;
    const std::string& node = impl_->name;
    const math::Point2<int> position = look->position(node);
    const math::Dimensions2<int> size = look->dimensions(node);
    Resize(position.x, position.y, size.width, size.height);
    set_font(look->find_font(node + "/font"));
    impl_->background = look->find_image(node);
    mColors[COLOR_BKG] = Sexy::Color(0, 0, 0, 0);
    mColors[COLOR_OUTLINE] = Sexy::Color(0, 0, 0, 0);
    auto colour = [&](const char* child, int entry) {
        const std::string path = node + child;
        if (look->attribute_exists(path, "color")) mColors[entry] = look->color(path);
    };
    if (!impl_->background) {
        colour("/background", COLOR_BKG);
        colour("/border", COLOR_OUTLINE);
    }
    colour("/text", COLOR_TEXT);
    colour("/hilite", COLOR_HILITE);
    colour("/hilite_text", COLOR_HILITE_TEXT);
}

void EditBox::Update() {
    Sexy::EditWidget::Update();
    if (mString == impl_->last_text) return;
    impl_->last_text = mString;
    if (impl_->on_change) impl_->on_change();
}

void EditBox::Draw(Sexy::Graphics* g) {
    if (impl_->background) g->DrawImage(impl_->background.get(), 0, 0);
    Sexy::EditWidget::Draw(g);
}

void EditBox::KeyChar(wchar_t ch) { Sexy::EditWidget::KeyChar(ch); }

bool EditBox::allow_key(int) { return true; }
bool EditBox::allow_char(wchar_t ch) { return impl_->filter ? impl_->filter(ch) : true; }
bool EditBox::allow_text(const std::wstring&) { return true; }

const std::string& EditBox::name() const { return impl_->name; }
void EditBox::set_text(const std::wstring& text) { SetText(text, true); }
void EditBox::set_font(std::shared_ptr<Sexy::Font> font) { SetFont(std::move(font)); }
void EditBox::set_background(std::shared_ptr<Sexy::Image> image) { impl_->background = std::move(image); }
const std::shared_ptr<Sexy::Image>& EditBox::background() const { return impl_->background; }
void EditBox::set_on_enter(EnterHandler handler) { impl_->on_enter = std::move(handler); }
void EditBox::set_on_change(ChangeHandler handler) { impl_->on_change = std::move(handler); }
void EditBox::set_char_filter(CharFilter filter) { impl_->filter = std::move(filter); }

void EditBox::fire_enter() {
    if (impl_->on_enter) impl_->on_enter(mString);
}

} // namespace orvex::popcap

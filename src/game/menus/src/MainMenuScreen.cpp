#include "orvex/brisvale/MainMenuScreen.h"

#include "orvex/popcap/Control.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/TextSpotProp.h"
#include "orvex/popcap_game/gui/StringPushButtonProp.h"

#include <m/log.h>

#include "sexy/Color.h"
#include "sexy/Graphics.h"
#include "sexy/SexyAppBase.h"
#include "sexy/SysFont.h"
#include "sexy/Widget.h"

#include <optional>

namespace orvex::brisvale {

using popcap_game::gui::StringPushButtonProp;

// The game's title over the whole content, placed and coloured by the skin's
// "title" node, with the Escape hint below it.
class MainMenuScreen::Title : public popcap::Control {
public:
    explicit Title(const MainMenuScreen& menu) : menu_(menu) {
        const std::string node = std::string(skin_path_name) + "/title";
        int size = 40;
        if (popcap::Skin* look = popcap::skin()) {
            size = look->int_variator(node, "font_size", 40);
            if (look->attribute_exists(node, "color")) colour_ = look->color(node);
            if (look->attribute_exists(node, "position")) at_ = look->position(node);
        }
        title_font_ = std::make_unique<Sexy::SysFont>("DejaVu Sans", size, true);
        hint_font_ = std::make_unique<Sexy::SysFont>("DejaVu Sans", 16);
    }

    void on_draw(Sexy::Graphics* g) override {
        if (!g) return;
        const math::Point2<int> at = at_ ? *at_ : math::Point2<int>{dimensions().width / 2, dimensions().height / 2};
        const std::wstring text = menu_.title();
        g->SetFont(title_font_.get());
        g->SetColor(colour_);
        g->DrawString(text, at.x - title_font_->StringWidth(text) / 2, at.y);
        const std::wstring hint = L"Esc: quit";
        g->SetFont(hint_font_.get());
        g->SetColor(Sexy::Color(170, 180, 200));
        g->DrawString(hint, at.x - hint_font_->StringWidth(hint) / 2, at.y + 80);
    }

private:
    const MainMenuScreen& menu_;
    Sexy::Color colour_{240, 232, 210};
    std::optional<math::Point2<int>> at_;
    std::unique_ptr<Sexy::SysFont> title_font_;
    std::unique_ptr<Sexy::SysFont> hint_font_;
};

MainMenuScreen::MainMenuScreen(popcap_game::gui::GameScreenSystem* system, Sexy::SexyAppBase* app)
    : BaseMainMenuScreen(system), app_(app) {
    // The skin's resources of the menu (the button style's font).
    if (popcap::Skin* look = popcap::skin()) {
        try {
            look->load_resources(skin_path_name);
            skin_loaded_ = true;
        } catch (const std::exception& error) {
            ORVEX_LOG(general_error_channel()) << "main menu: " << error.what() << std::endl;
        }
    }
    if (app_ && control()->dimensions() == math::Dimensions2<int>(0, 0)) {
        control()->resize({app_->mWidth, app_->mHeight});
        content().resize(control()->dimensions());
        background()->resize(control()->dimensions());
    }
}

MainMenuScreen::~MainMenuScreen() {
    quit_.reset();
    title_.reset();
    if (popcap::Skin* look = popcap::skin(); look && skin_loaded_) look->unload_resources(skin_path_name);
}

void MainMenuScreen::set_intro(const std::string& path) {
    // The logo folder is never empty, so the logos always show before the intro.
    set_show_logo(true);
    intro_ = path;
    if (!path.empty()) start_intro(path);
}

// Built once the menu's groups have loaded: the title, and the "quit" button
// styled by the menu button style and centred in its skin frame.
void MainMenuScreen::build_content(popcap::Control& content) {
    quit_.reset();
    title_.reset();
    title_ = std::make_unique<Title>(*this);
    title_->resize(content.dimensions());
    content.add_child(title_.get());
    quit_ = std::make_unique<StringPushButtonProp>(&content, std::string(skin_path_name) + "/quit",
                                                   StringPushButtonProp::menu_style, popcap::lang_property_manager_id);
    quit_->set_font_loader(std::make_shared<popcap::UniversalFontLoader>());
    quit_->set_on_click([this] { leave(); });
}

std::wstring MainMenuScreen::title() const { return app_ ? app_->mTitle : std::wstring(); }

Sexy::Widget* MainMenuScreen::widget() const { return control()->widget(); }

void MainMenuScreen::on_escape() { leave(); }

void MainMenuScreen::leave() { close(); }

} // namespace orvex::brisvale

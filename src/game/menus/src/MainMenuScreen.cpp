#include "orvex/brisvale/MainMenuScreen.h"

#include "orvex/popcap/Skin.h"
#include "orvex/popcap/StringPushButton.h"

#include <m/log.h>

#include "sexy/Color.h"
#include "sexy/Graphics.h"
#include "sexy/SexyAppBase.h"
#include "sexy/SysFont.h"
#include "sexy/Widget.h"

namespace orvex::brisvale {

MainMenuScreen::MainMenuScreen(screens::ScreenSystem*, Sexy::SexyAppBase* app)
    : popcap::BasicScreen(skin_path_name), app_(app) {
    int size = 40;
    if (popcap::Skin* look = popcap::skin()) size = look->int_variator(skin_path_name, "title_font_size", 40);
    title_font_ = std::make_unique<Sexy::SysFont>("DejaVu Sans", size, true);
    hint_font_ = std::make_unique<Sexy::SysFont>("DejaVu Sans", 16);
    if (app_ && control()->dimensions() == math::Dimensions2<int>(0, 0))
        control()->resize({app_->mWidth, app_->mHeight});
    make_quit_button();
}

MainMenuScreen::~MainMenuScreen() = default;

// Placed by the skin's "quit" node, styled by its "button" node and labelled
// by "quit/@label" of the language texts.
void MainMenuScreen::make_quit_button() {
    popcap::Skin* look = popcap::skin();
    if (!look) return;
    const std::string style = std::string(skin_path_name) + "/button";
    if (!look->find_font(style + "/font")) {
        ORVEX_LOG(general_error_channel()) << "main menu: no font " << style << "/font, no quit button" << std::endl;
        return;
    }
    quit_ = std::make_unique<popcap::StringPushButton>(control(), std::string(skin_path_name) + "/quit", style);
    quit_->set_on_click([this] { leave(); });
}

std::wstring MainMenuScreen::title() const { return app_ ? app_->mTitle : std::wstring(); }

Sexy::Widget* MainMenuScreen::widget() const { return control()->widget(); }

void MainMenuScreen::on_escape() { leave(); }

void MainMenuScreen::leave() { close(); }

void MainMenuScreen::on_draw(Sexy::Graphics* g) {
    const math::Dimensions2<int> size = control()->dimensions();
    Sexy::Color colour(240, 232, 210);
    math::Point2<int> at{size.width / 2, size.height / 2};
    if (popcap::Skin* look = popcap::skin()) {
        const std::string node = std::string(skin_path_name) + "/title";
        if (look->attribute_exists(node, "color")) colour = look->color(node);
        if (look->attribute_exists(node, "position")) at = look->position(node);
    }
    const std::wstring text = title();
    g->SetFont(title_font_.get());
    g->SetColor(colour);
    g->DrawString(text, at.x - title_font_->StringWidth(text) / 2, at.y);
    const std::wstring hint = L"Esc: quit";
    g->SetFont(hint_font_.get());
    g->SetColor(Sexy::Color(170, 180, 200));
    g->DrawString(hint, at.x - hint_font_->StringWidth(hint) / 2, at.y + 80);
}

} // namespace orvex::brisvale

#include "orvex/brisvale/MainMenuScreen.h"

#include "orvex/popcap/Skin.h"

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
}

MainMenuScreen::~MainMenuScreen() = default;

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

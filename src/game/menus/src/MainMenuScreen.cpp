#include "orvex/brisvale/MainMenuScreen.h"

#include "sexy/Color.h"
#include "sexy/Graphics.h"
#include "sexy/KeyCodes.h"
#include "sexy/SexyAppBase.h"
#include "sexy/SysFont.h"
#include "sexy/Widget.h"
#include "sexy/WidgetManager.h"

namespace orvex::brisvale {

class MainMenuWidget : public Sexy::Widget {
public:
    explicit MainMenuWidget(MainMenuScreen* screen) : screen_(screen) {
        mWantsFocus = true;
        title_font_ = std::make_unique<Sexy::SysFont>("DejaVu Sans", 40, true);
        hint_font_ = std::make_unique<Sexy::SysFont>("DejaVu Sans", 16);
    }

    void Draw(Sexy::Graphics* g) override {
        g->SetColor(Sexy::Color(28, 44, 72));
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(Sexy::Color(214, 176, 92));
        g->FillRect(0, mHeight / 2 + 40, mWidth, 3);
        const std::wstring title = screen_->title();
        g->SetFont(title_font_.get());
        g->SetColor(Sexy::Color(240, 232, 210));
        g->DrawString(title, (mWidth - title_font_->StringWidth(title)) / 2, mHeight / 2);
        const std::wstring hint = L"Esc: quit";
        g->SetFont(hint_font_.get());
        g->SetColor(Sexy::Color(170, 180, 200));
        g->DrawString(hint, (mWidth - hint_font_->StringWidth(hint)) / 2, mHeight / 2 + 80);
    }

    void KeyDown(Sexy::KeyCode key) override {
        if (key == Sexy::KEYCODE_ESCAPE) screen_->leave();
    }

private:
    MainMenuScreen* screen_;
    std::unique_ptr<Sexy::SysFont> title_font_;
    std::unique_ptr<Sexy::SysFont> hint_font_;
};

MainMenuScreen::MainMenuScreen(popcap::screens::ScreenSystem* system, Sexy::SexyAppBase* app)
    : system_(system), app_(app) {}

MainMenuScreen::~MainMenuScreen() { on_popped(); }

std::wstring MainMenuScreen::title() const { return app_ ? app_->mTitle : std::wstring(); }

Sexy::Widget* MainMenuScreen::widget() const { return widget_.get(); }

void MainMenuScreen::on_pushed() {
    if (!app_ || !app_->mWidgetManager || widget_) return;
    widget_ = std::make_unique<MainMenuWidget>(this);
    widget_->Resize(0, 0, app_->mWidth, app_->mHeight);
    app_->mWidgetManager->AddWidget(widget_.get());
    app_->mWidgetManager->SetFocus(widget_.get());
    widget_->MarkDirty();
}

void MainMenuScreen::on_popped() {
    if (!widget_) return;
    if (app_ && app_->mWidgetManager) app_->mWidgetManager->RemoveWidget(widget_.get());
    widget_.reset();
}

void MainMenuScreen::leave() {
    if (system_) system_->pop(this);
}

} // namespace orvex::brisvale

// Opens a 1024 x 768 window that shows the software screen: a few widgets,
// one following the mouse and one that a click recolours. Closing the window
// ends the program. "-record", "-play" and "-demofile=<name>" work as in
// the game; "-frames=<n>" quits after n updates (for headless runs).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sexy/Graphics.h"
#include "sexy/SexyAppBase.h"
#include "sexy/WidgetManager.h"

namespace {

class Backdrop : public Sexy::Widget {
public:
    void Draw(Sexy::Graphics* g) override {
        for (int y = 0; y < mHeight; y += 8) {
            // Integer steps from dark to lighter blue: with a height of 768, y = 384 gives green
            // 30 + 50 = 80 and blue 60 + 60 = 120.
            g->SetColor(Sexy::Color(20, 30 + y * 100 / mHeight, 60 + y * 120 / mHeight));
            g->FillRect(0, y, mWidth, 8);
        }
    }
};

class Tile : public Sexy::Widget {
public:
    Tile() { mDoFinger = true; }
    void Draw(Sexy::Graphics* g) override {
        g->SetColor(mColor);
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(Sexy::Color(255, 255, 255));
        // One less than the size keeps the right and bottom edges of the outline inside the tile.
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
    void MouseDown(int, int, int button, int) override {
        mColor = button == 0 ? Sexy::Color(220, 80, 60) : Sexy::Color(60, 200, 90);
    }
    Sexy::Color mColor{70, 90, 200};
};

class Follower : public Sexy::Widget {
public:
    // The square sits under the cursor and above the tiles, so it must be invisible to the mouse
    // or it would take their clicks.
    explicit Follower(Sexy::SexyAppBase* app) : mApp(app) { mMouseVisible = false; }
    void Update() override {
        Sexy::Widget::Update();
        Sexy::Point p = mApp->GetCursorPos();
        // Centres the square on the cursor: at 16 x 16, a cursor at (400, 300) puts the corner at
        // (392, 292).
        Move(p.mX - mWidth / 2, p.mY - mHeight / 2);
        // A limit of 0 means run until the window is closed.
        if (mLimit > 0 && mApp->mUpdateCount >= mLimit) mApp->Shutdown();
    }
    void Draw(Sexy::Graphics* g) override {
        g->SetColor(Sexy::Color(255, 220, 60));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    Sexy::SexyAppBase* mApp;
    int mLimit = 0;
};

class ExampleApp : public Sexy::SexyAppBase {
public:
    ExampleApp() {
        mProdName = "window_example";
        mProductVersion = "1.0";
        SetTitle(L"Brisvale \u2014 software screen");
    }
};

} // namespace

int main(int argc, char** argv) {
    ExampleApp app;
    app.ParseCommandLine(argc, argv);
    int frames = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Skips the 8 characters of the prefix; a value that isn't a number becomes 0, so no limit
        // applies.
        if (arg.rfind("-frames=", 0) == 0) frames = std::atoi(arg.c_str() + 8);
    }
    app.Init();
    Backdrop backdrop;
    backdrop.Resize(0, 0, app.mWidth, app.mHeight);
    Tile tiles[3];
    // Left edges fall at 120, 400 and 680, leaving gaps of 60 between tiles.
    for (int i = 0; i < 3; ++i) tiles[i].Resize(120 + i * 280, 300, 220, 160);
    Follower follower(&app);
    follower.Resize(0, 0, 16, 16);
    follower.mLimit = frames;
    // Later widgets lie on top, so the backdrop goes in first and the follower last.
    app.mWidgetManager->AddWidget(&backdrop);
    for (Tile& t : tiles) app.mWidgetManager->AddWidget(&t);
    app.mWidgetManager->AddWidget(&follower);
    app.Start();
    std::printf("window_example: %d updates, %d frames drawn, GL %s\n", app.mUpdateCount, app.mDrawCount,
                app.HasGL() ? "yes" : "no");
    // The widgets are locals destroyed before app, so the manager has to let go of them while they
    // still exist.
    app.mWidgetManager->RemoveAllWidgets();
    return 0;
}

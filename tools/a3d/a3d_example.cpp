// a3d_example: plays the demo's walker with the spark hanging from its
// "position" point, on screen and into a memory image saved as
// "a3d_example.png". Reads the animations from packages/data.pak beside the
// program. "-frames=<n>" quits after n updates (for headless runs).
#include <orvex/popcap/a3d/AnimationRender.h>
#include <orvex/popcap/resources/ImageResources.h>

#include <d3d/framework/ImageFiles.h>
#include <paklib/PakFileHooks.h>
#include <paklib/PakInterface.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>
#include <sexy/WidgetManager.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace a3d = orvex::popcap::a3d;

// Holds the two running animations as a widget: Update advances them by a fixed step, Draw paints
// them and adds up what render reports.
class Stage : public Sexy::Widget {
public:
    Stage(Sexy::SexyAppBase* app, a3d::AnimationPtr walker, a3d::AnimationPtr spark, int limit)
        : app_(app), limit_(limit) {
        walker_.set_animation(std::move(walker));
        walker_.set_position({512, 500});
        walker_.set_scale(2);
        spark_.set_animation(std::move(spark));
        // The spark keeps to the walker through its address, so a Stage must stay where it was
        // built. Members are destroyed in reverse order, which means spark_ goes before the
        // walker_ it hangs from; keep them declared in this order.
        spark_.attach(&walker_, "position");
    }
    void Update() override {
        Sexy::Widget::Update();
        // Each update adds 0.01, so 100 updates advance both animations by 1. The walker moves
        // first because the spark depends on it.
        walker_.update(0.01f);
        spark_.update(0.01f);
        MarkDirty();
        // A limit of 0 means no limit, and the program runs until it is closed. With 300, the
        // update that finds the count at 300 or more asks the app to shut down.
        if (limit_ > 0 && app_->mUpdateCount >= limit_)
            app_->Shutdown();
    }
    void Draw(Sexy::Graphics* g) override {
        g->SetColor(Sexy::Color(30, 40, 70));
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(Sexy::Color(60, 90, 60));
        // The ground begins at y 500, the height the walker is placed at, so both numbers have to
        // change together.
        g->FillRect(0, 500, mWidth, mHeight - 500);
        // A running total over every Draw call, not the figure for one frame; main prints it at
        // the end.
        drawn_ += walker_.render(*g);
        drawn_ += spark_.render(*g);
    }
    int drawn() const { return drawn_; }

private:
    Sexy::SexyAppBase* app_;
    int limit_;
    a3d::AnimationRender walker_;
    a3d::AnimationRender spark_;
    int drawn_ = 0;
};

class ExampleApp : public Sexy::SexyAppBase {
public:
    ExampleApp() {
        mProdName = "a3d_example";
        mProductVersion = "1.0";
        SetTitle(L"Brisvale \u2014 a3d animations");
    }
};

// The walker at one time drawn off screen; the number of pixels it covered.
int draw_into_memory_image(const a3d::AnimationPtr& walker, const std::string& path) {
    Sexy::MemoryImage image(256, 160);
    Sexy::Graphics g(&image);
    a3d::AnimationRender instance;
    instance.set_animation(walker);
    instance.set_position({128, 150});
    // A fixed time gives the same pose on each run, independent of the animation on screen.
    instance.set_time(1.0f);
    instance.render(g);
    int covered = 0;
    // The top byte of a pixel is its alpha: 0x80FFFFFF shifts down to 0x80 and counts, 0x00FFFFFF
    // shifts to 0 and does not.
    for (int i = 0; i < image.mWidth * image.mHeight; ++i)
        covered += (image.GetBits()[i] >> 24) != 0;
    ImageLib::write_image_png(image, path);
    return covered;
}

} // namespace

int main(int argc, char** argv) {
    int frames = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The prefix is 8 characters long, so "-frames=300" is read from the "3". Text that is not
        // a number gives 0, which means no limit.
        if (arg.rfind("-frames=", 0) == 0)
            frames = std::atoi(arg.c_str() + 8);
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[0]).parent_path();
    // Declared before the app so that it outlives it, as locals are destroyed in reverse order.
    paklib::PakInterface packages;
    if (!packages.add_pak_file((folder / "packages" / "data.pak").string())) {
        std::fprintf(stderr, "a3d_example: cannot read %s\n", (folder / "packages" / "data.pak").c_str());
        return 1;
    }
    paklib::install_pak_file_hooks();
    Sexy::SexyAppBase::sLoadImage = [](const std::string& path, bool commit) -> std::shared_ptr<Sexy::Image> {
        return Sexy::decode_memory_image(path, commit);
    };
    ExampleApp app;
    app.ParseCommandLine(argc, argv);
    app.Init();
    a3d::AnimationPtr walker = a3d::load_animation("data/animations/walker/walker.a3d", 0);
    a3d::AnimationPtr spark = a3d::load_animation("data/animations/spark/spark.a3d", 0);
    if (!walker || !spark) {
        std::fprintf(stderr, "a3d_example: the demo animations do not load\n");
        return 1;
    }
    const int covered = draw_into_memory_image(walker, "a3d_example.png");
    Stage stage(&app, walker, spark, frames);
    stage.Resize(0, 0, app.mWidth, app.mHeight);
    app.mWidgetManager->AddWidget(&stage);
    app.Start();
    // The stage lives on main's stack and is destroyed before the app, so the widget manager has
    // to let go of it first.
    app.mWidgetManager->RemoveAllWidgets();
    std::printf("a3d_example: %d updates, %d triangles drawn on screen, %d pixels in a3d_example.png\n",
                app.mUpdateCount, stage.drawn(), covered);
    return 0;
}

/*
 * Follows file drags through the drop service to rectangular screen areas that write each call
 * into a shared log. The service picks an area by its rectangle and by whether it accepts files,
 * keeps it as the current one, and turns later moves into over, leave and enter calls. It stores
 * the file names at the enter and hands them on until the drag ends. Most tests run without a
 * window and give points directly; the last one uses a hidden SDL window to check the change from
 * screen to client coordinates and the focus.
 */
#include "orvex/popcap/DropService.h"

#include <win/user.h>

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

using namespace orvex;
using namespace orvex::popcap;

namespace {

// A screen area recording what it is told.
class Area : public DropListener {
public:
    // Several areas share one log, so it shows the order of calls across areas; the log must
    // outlive them.
    Area(std::string name, int x, int y, int w, int h, bool accepts, std::vector<std::string>& log)
        : name_(std::move(name)), at_(x, y), size_(w, h), accepts_(accepts), log_(log) {}
    math::Point2<int> position() const override { return at_; }
    math::Dimensions2<int> dimensions() const override { return size_; }
    void drag_enter(math::Point2<int> p, const std::vector<std::string>& files) override {
        log_.push_back(name_ + " enter " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + join(files));
    }
    void drag_over(math::Point2<int> p) override {
        log_.push_back(name_ + " over " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void drag_leave() override { log_.push_back(name_ + " leave"); }
    void drop(math::Point2<int>, const std::vector<std::string>& files) override {
        log_.push_back(name_ + " drop " + join(files));
    }
    bool accepts_files() const override {
        // The question is logged too, so a test can tell an area that refused from one never
        // asked. The log is a reference, which lets this const method add to it.
        log_.push_back(name_ + " asked");
        return accepts_;
    }

private:
    // Joins the names with "|", as in "a.png|b.png"; no files give an empty text.
    static std::string join(const std::vector<std::string>& files) {
        std::string text;
        for (const std::string& f : files) text += (text.empty() ? "" : "|") + f;
        return text;
    }
    std::string name_;
    math::Point2<int> at_;
    math::Dimensions2<int> size_;
    bool accepts_;
    std::vector<std::string>& log_;
};

// Leaves out the acceptance questions, whose number depends on how the service searches, so that
// only the enter, over, leave and drop calls are compared.
std::vector<std::string> without_questions(const std::vector<std::string>& log) {
    std::vector<std::string> calls;
    for (const std::string& line : log)
        if (line.find(" asked") == std::string::npos) calls.push_back(line);
    return calls;
}

} // namespace

TEST(DropService, NothingInstallsItAndInstallingMakesOne) {
    EXPECT_EQ(DropService::instance(), nullptr);
    DropService::install(nullptr);
    DropService* first = DropService::instance();
    ASSERT_NE(first, nullptr);
    // A second install keeps the existing service, so pointers to it stay valid until uninstall.
    DropService::install(nullptr);
    EXPECT_EQ(DropService::instance(), first);
    DropService::uninstall();
    EXPECT_EQ(DropService::instance(), nullptr);
}

TEST(DropService, DragsAreRoutedByRectangleAndAcceptance) {
    std::vector<std::string> log;
    // Covers both other areas and is added first, so it comes first at each point but refuses; the
    // search has to go on past it.
    Area refusing("refusing", 0, 0, 100, 100, false, log);
    Area left("left", 0, 0, 50, 100, true, log);
    Area right("right", 50, 0, 50, 100, true, log);
    DropService service(nullptr);
    service.add_listener(&refusing);
    service.add_listener(&left);
    service.add_listener(&right);

    service.drag_enter({10, 10}, {"a.png", "b.png"});
    EXPECT_TRUE(service.in_drag());
    EXPECT_EQ(service.current(), &left) << "the first accepting listener under the point";
    service.drag_over({20, 10});
    service.drag_over({60, 10}); // into another: leave, then enter with the stored names
    // The move to x = 60 leaves the left area, which spans 0 to 50, and gives the right one an
    // enter but no over call.
    EXPECT_EQ(without_questions(log), (std::vector<std::string>{"left enter 10,10 a.png|b.png", "left over 20,10",
                                                                "left leave", "right enter 60,10 a.png|b.png"}));
    log.clear();
    // The drop goes to the first listener under the point without asking again.
    service.drop({60, 10});
    // The unfiltered log is compared, so no area was asked. The refusing area gets the drop
    // because it was added first and covers 60,10; the right area, current until now, hears
    // neither a drop nor a leave.
    EXPECT_EQ(log, (std::vector<std::string>{"refusing drop a.png|b.png"}));
    EXPECT_FALSE(service.in_drag());
    EXPECT_EQ(service.current(), nullptr);
}

TEST(DropService, AListenerRemovedMidDragHearsNothingMore) {
    std::vector<std::string> log;
    Area left("left", 0, 0, 50, 100, true, log);
    Area right("right", 50, 0, 50, 100, true, log);
    DropService service(nullptr);
    service.add_listener(&left);
    service.add_listener(&right);
    service.drag_enter({10, 10}, {"a.png"});
    // The current area is removed in the middle of the drag: it gets no leave call, and the drag
    // goes on without a current area.
    service.remove_listener(&left);
    EXPECT_EQ(service.current(), nullptr);
    service.drag_over({20, 10});
    // The names from the first enter are still stored, so the right area receives "a.png" although
    // the drag began elsewhere.
    service.drag_over({70, 10});
    service.drag_leave();
    EXPECT_EQ(without_questions(log),
              (std::vector<std::string>{"left enter 10,10 a.png", "right enter 70,10 a.png", "right leave"}));
    log.clear();
    service.drop({70, 10});
    // A drop after the leave still finds the area under the point, but with an empty list, hence
    // nothing after "drop ".
    EXPECT_EQ(log, (std::vector<std::string>{"right drop "})) << "the names went with the leave";
}

TEST(DropService, ADragWithoutFilesReachesNoListener) {
    std::vector<std::string> log;
    Area area("area", 0, 0, 50, 50, true, log);
    DropService service(nullptr);
    service.add_listener(&area);
    service.drag_enter({10, 10}, {});
    // Not even the acceptance question is logged, yet the drag counts as running.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(service.in_drag());
}

namespace {
SDL_Window* drop_window = nullptr;
// Ignores the handle and gives the test's window for each one, so the test can use a made-up HWND.
SDL_Window* resolve_drop_window(HWND) { return drop_window; }
} // namespace

TEST(DropService, ScreenPointsReachListenersInClientCoordinatesAndTheWindowTakesTheFocus) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    drop_window = SDL_CreateWindow("drop", 100, 50, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(drop_window, nullptr);
    win::set_window_resolver(&resolve_drop_window);
    HWND window = reinterpret_cast<HWND>(1);
    int x = 0, y = 0;
    // The position is read back because the window system may place the window elsewhere than
    // asked; the points below are relative to it.
    SDL_GetWindowPosition(drop_window, &x, &y);
    std::vector<std::string> log;
    Area left("left", 0, 0, 50, 100, true, log);
    Area right("right", 50, 0, 50, 100, true, log);
    {
        DropService service(window);
        service.add_listener(&left);
        service.add_listener(&right);
        // Clears the focus first, so that finding it on the window later shows that the drag put
        // it there.
        SetFocus(nullptr);
        // With the window at 100,50 this is the screen point 110,70, which must arrive as 10,20.
        service.drag_enter({x + 10, y + 20}, {"a.png"});
        EXPECT_EQ(service.current(), &left);
        service.drag_over({x + 60, y + 20});
        EXPECT_EQ(GetFocus(), window);
        service.drop({x + 70, y + 30});
        // The areas are taken out before the service is destroyed at the end of the block.
        service.remove_listener(&left);
        service.remove_listener(&right);
    }
    // Compared after the service is gone, so a call made during its destruction would show up too.
    EXPECT_EQ(without_questions(log), (std::vector<std::string>{"left enter 10,20 a.png", "left leave",
                                                                "right enter 60,20 a.png", "right drop a.png"}));
    SetFocus(nullptr);
    // The resolver is reset before the window is destroyed, so no handle can resolve to a dead SDL
    // window.
    win::set_window_resolver(nullptr);
    SDL_DestroyWindow(drop_window);
    drop_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

/*
 * Keeps a loading bar on screen while groups of resources load, and closes once the bar has filled
 * and the manager reports that loading is done. Each calculate() runs on_start() if that has not
 * happened yet, then update() moves shown_ towards the manager's progress at a rate set by
 * fill_time_. Drawing only reads this state, and closed_ makes closing a one-time step.
 */
#include "orvex/popcap/GrmLoadingScreen.h"

#include "orvex/popcap/utils.h"

#include <resources/GroupResourceManager.h>
#include <sexy/Graphics.h>
#include <sexy/SexyAppBase.h>

#include <algorithm>

namespace orvex::popcap {

namespace {

void app_size(int& width, int& height) {
    width = Sexy::gSexyAppBase ? Sexy::gSexyAppBase->mWidth : 1024;
    height = Sexy::gSexyAppBase ? Sexy::gSexyAppBase->mHeight : 768;
}

} // namespace

GrmLoadingScreen::GrmLoadingScreen() {
    int width = 0, height = 0;
    app_size(width, height);
    control()->resize({width, height});
}

GrmLoadingScreen::~GrmLoadingScreen() = default;

float GrmLoadingScreen::frame_seconds() const {
    if (Sexy::gSexyAppBase) return static_cast<float>(Sexy::gSexyAppBase->mLastUpdateStepMs) / 1000.0f;
    return 0.01f;
}

resources::GroupResourceManager* GrmLoadingScreen::manager() const { return resources::resource_manager(); }

void GrmLoadingScreen::on_start() {
    BasicScreen::on_start();
    started_ = true;
    resources::GroupResourceManager* grm = manager();
    if (!grm) {
        close_screen();
        return;
    }
    for (const std::string& name : groups_) grm->wait_group(name);
    resources::WaitStatistics statistics;
    grm->wait_statistics(&statistics);
    // With nothing to wait for, the screen closes before on_wait_started() is called.
    if (!statistics.has_jobs) {
        close_screen();
        return;
    }
    fill_time_ = std::max(static_cast<float>(statistics.expected_ms) / 1000.0f, min_fill_time);
    on_wait_started(fill_time_, statistics.resource_count);
}

void GrmLoadingScreen::on_pushed() {
    if (Sexy::gSexyAppBase) Sexy::gSexyAppBase->SetLoadingMode(true);
    BasicScreen::on_pushed();
}

void GrmLoadingScreen::on_popped() {
    if (Sexy::gSexyAppBase) Sexy::gSexyAppBase->SetLoadingMode(false);
    BasicScreen::on_popped();
}

void GrmLoadingScreen::calculate() {
    BasicScreen::calculate();
    if (closed_) return;
    if (!started_) {
        on_start();
        // on_start() may have closed the screen, in which case update() must not run.
        if (closed_) return;
    }
    update();
}

void GrmLoadingScreen::update() {
    resources::GroupResourceManager* grm = manager();
    if (!grm || closed_) return;
    const float seconds = frame_seconds();
    const float real = grm->progress();
    // When real progress is over 20% ahead, the bar speeds up: with shown_ 0.5 and real 0.7, 0.7 >
    // 0.6, so a fill time of 2.2 s becomes 2.0 s.
    if (real > shown_ * 1.2f) fill_time_ = std::max(fill_time_ / 1.1f, min_fill_time);
    if (shown_ < real) shown_ += seconds / fill_time_;
    // The bar may not run ahead of real progress; hitting that limit lengthens the fill time by a
    // tenth, so it then advances more slowly.
    if (shown_ > real) {
        shown_ = real;
        fill_time_ *= 1.1f;
    }
    on_progress(shown_);
    if (shown_ > 0.9999f && grm->is_loaded()) close_screen();
}

void GrmLoadingScreen::on_draw(Sexy::Graphics* g) {
    if (g) draw(*g);
}

void GrmLoadingScreen::draw(Sexy::Graphics& g) {
    int width = 0, height = 0;
    app_size(width, height);
    const int x = content_offset().x;
    resources::GroupResourceManager* grm = manager();
    const float real = grm ? grm->progress() : 1.0f;
    g.SetColor(Sexy::Color(0, 0, 0, 255));
    g.FillRect(x, 0, width, height);
    g.SetColor(Sexy::Color(255, 255, 255, 255));
    g.FillRect(x, 0, static_cast<int>(static_cast<float>(width) * shown_ + 0.5f), 10);
    g.SetColor(Sexy::Color(255, 0, 0, 255));
    g.FillRect(x, 10, static_cast<int>(static_cast<float>(width) * real + 0.5f), 20);
}

void GrmLoadingScreen::close_screen() {
    if (closed_) return;
    closed_ = true;
    close_with_effect(true);
    if (done_callback_) {
        // The local copy keeps the callable alive even if the callback replaces done_callback_;
        // closed_ is already set, so a nested call returns at once.
        const DoneCallback callback = done_callback_;
        callback();
    }
}

} // namespace orvex::popcap

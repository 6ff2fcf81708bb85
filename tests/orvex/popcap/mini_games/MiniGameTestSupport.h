// Helpers of the board tests: a fake host callback that records flags,
// cursors and sounds (its on_event always processes, as the game's does),
// fake resources over pictures built in code, a widget manager with the
// screen system for scripted cursor input, and software drawing.
#pragma once

#include "../gui/GuiTestSupport.h"

#include <orvex/popcap/mini_games/BaseMiniGameControl.h>
#include <orvex/popcap/Skin.h>

#include <m/stream.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace minigametest {

namespace mg = orvex::popcap::mini_games;

class FakeResources : public mg::BaseMiniGameResources {
public:
    mg::ImagePtr common_image(const std::string& name) override { return find(common, name); }
    std::shared_ptr<Sexy::Font> font(const std::string&) override { return nullptr; }
    mg::ImagePtr image(const std::string& name) override {
        asked.push_back(name);
        return find(images, name);
    }
    orvex::popcap::a3d::AnimationPtr animation(const std::string& name) override {
        const auto it = animations.find(name);
        return it == animations.end() ? nullptr : it->second;
    }

    std::map<std::string, mg::ImagePtr> images, common;
    std::map<std::string, orvex::popcap::a3d::AnimationPtr> animations;
    std::vector<std::string> asked;

private:
    static mg::ImagePtr find(const std::map<std::string, mg::ImagePtr>& map, const std::string& name) {
        const auto it = map.find(name);
        return it == map.end() ? nullptr : it->second;
    }
};

class FakeCallback : public mg::BaseMiniGameCallback {
public:
    FakeCallback(orvex::popcap::PopCapPropertyHolder* holder, std::shared_ptr<FakeResources> resources)
        : holder_(holder), resources_(std::move(resources)) {}

    void set_complete(bool value) override {
        complete = value;
        log.push_back(std::string("complete ") + (value ? "true" : "false"));
    }
    void set_leave(bool value) override {
        leave = value;
        log.push_back(std::string("leave ") + (value ? "true" : "false"));
    }
    void set_ready(bool value) override {
        ready = value;
        log.push_back(std::string("ready ") + (value ? "true" : "false"));
    }
    void set_cursor(const std::string& name) override {
        cursors.push_back(name);
        log.push_back("cursor " + name);
    }
    void play_sound(const std::string& name) override {
        sounds.push_back(name);
        log.push_back("sound " + name);
    }
    const mg::BaseMiniGameResourcesPtr& resources() override { return resources_; }
    orvex::popcap::PopCapPropertyHolder* properties() override { return holder_; }
    std::string name() override { return game_name; }
    bool is_complete() override { return complete; }
    bool is_leave() override { return leave; }
    bool is_ready() override { return ready; }
    bool is_design_mode() override { return design_mode; }
    orvex::popcap::EventProcessResult on_event(const orvex::popcap::events::Event& event) override {
        events.push_back(event.processing_control() != nullptr);
        return true;
    }

    // The log since the last take, emptied.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    // The cursors sent, runs of one name kept once.
    std::vector<std::string> cursor_changes() const {
        std::vector<std::string> out;
        for (const std::string& c : cursors)
            if (out.empty() || out.back() != c) out.push_back(c);
        return out;
    }

    bool complete = false, leave = false, ready = false, design_mode = false;
    std::string game_name = "mg";
    std::vector<std::string> log, cursors, sounds;
    // Per event handed to on_event: whether another control had processed it.
    std::vector<bool> events;

private:
    orvex::popcap::PopCapPropertyHolder* holder_;
    mg::BaseMiniGameResourcesPtr resources_;
};

// A picture of one colour.
inline std::shared_ptr<Sexy::MemoryImage> picture(int width, int height, std::uint32_t argb) {
    auto image = std::make_shared<Sexy::MemoryImage>(width, height);
    image->Fill(argb);
    return image;
}

inline std::uint32_t pixel(const Sexy::MemoryImage& image, int x, int y) {
    return const_cast<Sexy::MemoryImage&>(image).GetBits()[y * image.GetWidth() + x];
}

// The board tests' fixture: property managers over "common.xml" in a scratch
// folder, the mini-game's set "root/mini_games/mg", fake resources and
// callback, the screen system over an 800 x 600 application content.
class BoardTest : public guitest::SkinTest {
protected:
    static constexpr const char* set = "root/mini_games/mg";

    void SetUp() override {
        guitest::SkinTest::SetUp();
        orvex::popcap::set_content_dimensions(800, 600);
        screen.manager.mWidth = 800;
        screen.manager.mHeight = 600;
    }
    void TearDown() override {
        callback.reset();
        holder.reset();
        orvex::popcap::set_content_dimensions(1024, 768);
        guitest::SkinTest::TearDown();
    }

    // The managers over the common body; then the holder, resources and callback.
    void configure(const std::string& common_body) {
        use_property_managers(common_body, "");
        holder = std::make_unique<orvex::popcap::PopCapPropertyHolder>(set, orvex::popcap::common_property_manager_id);
        callback = std::make_shared<FakeCallback>(holder.get(), resources);
    }
    // A property of the mini-game's sets as text; empty when missing.
    std::string value(const std::string& suffix, const std::string& name) {
        orvex::properties::Property* p = property_of(orvex::popcap::common_property_manager_id, set + suffix, name);
        return p ? p->value() : std::string();
    }
    // Sets a property of the mini-game's sets as a designer would.
    void edit(const std::string& suffix, const std::string& name, const std::string& text) {
        orvex::popcap::PopCapPropertyHolder h(set + suffix, orvex::popcap::common_property_manager_id);
        orvex::properties::Property* p = h.find_or_create_property(name, text);
        ASSERT_NE(p, nullptr);
        p->set_value(text);
    }
    // A board over the record, set up as a host does and attached.
    template <class Board>
    std::unique_ptr<Board> open_board(typename Board::SaveableDataPtr record) {
        auto board = std::make_unique<Board>();
        board->set_saveable_data(std::move(record));
        board->set_callback(callback);
        attach(*board);
        return board;
    }
    // The board joins the widget manager, so scripted input reaches it; a
    // board leaves it when it is destroyed.
    void attach(orvex::popcap::Control& board) { screen.manager.AddWidget(board.widget()); }
    // One frame of the given length.
    void frame(int milliseconds) {
        screen.manager.mFrameTimeMs = milliseconds;
        screen.manager.UpdateFrame();
    }
    void frames(int count, int milliseconds) {
        for (int i = 0; i < count; ++i) frame(milliseconds);
    }
    // The board drawn in software into a fresh opaque black picture.
    std::shared_ptr<Sexy::MemoryImage> draw(orvex::popcap::Control& board, int width = 800, int height = 600) {
        auto target = picture(width, height, 0xFF000000u);
        Sexy::Graphics g(target.get());
        board.draw_to(g, board.position().x, board.position().y);
        return target;
    }

    std::shared_ptr<FakeResources> resources = std::make_shared<FakeResources>();
    std::unique_ptr<orvex::popcap::PopCapPropertyHolder> holder;
    std::shared_ptr<FakeCallback> callback;
    guitest::Screen screen;
};

// Writes through an object stream (headerless) and reads back.
template <class Record>
std::string record_bytes(const Record& record) {
    std::stringbuf buffer;
    {
        orvex::io::OStream os(&buffer);
        record.write(os);
    }
    return buffer.str();
}

template <class Record>
bool read_record(const std::string& bytes, Record& record) {
    std::stringbuf buffer(bytes);
    orvex::io::IStream is(&buffer);
    return record.read(is) && !is.fail();
}

// Little-endian bytes of a u32 and of a text, for golden records.
inline std::string u32(std::uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
inline std::string text(const std::string& s) { return u32(static_cast<std::uint32_t>(s.size())) + s; }

// A control above a board's children that processes every cursor event.
class Cover : public orvex::popcap::Control {
public:
    explicit Cover(orvex::popcap::Control& board) {
        resize(board.dimensions());
        board.add_child(this);
    }
    ~Cover() override { remove_from_parent(); }
    orvex::popcap::EventFilterResult filter_event(const orvex::popcap::events::Event& event) override {
        return dynamic_cast<const orvex::popcap::events::CursorEvent*>(&event) != nullptr;
    }
    orvex::popcap::EventProcessResult process_event(const orvex::popcap::events::Event&) override { return true; }
};

} // namespace minigametest

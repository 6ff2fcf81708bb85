// The scene's resource group on the application's group resource manager,
// run without its threads: the test drives the ruler and the loads.
#include "orvex/popcap_game/logic/Objects.h"

#include <resources/GroupResourceManager.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvex::popcap_game::logic {
namespace {

namespace res = orvex::resources;

class CountedResource : public res::Resource {
public:
    using Resource::Resource;
    std::uint32_t size() const override { return 100; }
    bool is_empty() const override { return false; }
};

class CountingLoader : public res::ResourceLoader {
public:
    res::ResourcePtr load(const std::string& path, const std::string& data) override {
        paths.push_back(path);
        return std::make_shared<CountedResource>(path, data);
    }
    std::vector<std::string> paths;
};

// Runs a hook when its game joins a session.
template <class Base>
class Hooked : public Base {
public:
    explicit Hooked(std::function<void()> hook) : hook_(std::move(hook)) {}
    void write(io::OStream&) const override {}
    void read(io::IStream&) override {}
    void on_game_attached() override { hook_(); }

private:
    std::function<void()> hook_;
};

class SceneGroups : public ::testing::Test {
protected:
    void SetUp() override {
        grm.add_loader("t", loader);
        grm.start("", "", 0, false);
        res::set_resource_manager(&grm);
    }
    void TearDown() override {
        res::set_resource_manager(nullptr);
        set_resource_group_stack(default_resource_group_stack());
    }
    // Loads and lets go at once, as an object that only warms the cache.
    std::function<void()> loads(const std::string& path) {
        return [this, path] { grm.load("t", path, ""); };
    }
    std::string current_group() const {
        const res::GroupPtr group = grm.current_group();
        return group ? group->name() : "(none)";
    }
    std::vector<std::string> recorded(const std::string& group) {
        std::vector<std::string> paths;
        for (const res::ResourceDesc& d : grm.get_group(group)->resources())
            paths.push_back(d.path);
        return paths;
    }

    res::GroupResourceManager grm;
    std::shared_ptr<CountingLoader> loader = std::make_shared<CountingLoader>();
};

TEST_F(SceneGroups, WhatTheObjectsLoadWhenTheGameJoinsBelongsToTheScenesGroup) {
    EXPECT_EQ(resource_group_stack(), default_resource_group_stack()); // installed from the start
    BaseGameSession session;
    auto game = boost::make_shared<BaseGame>();
    auto scene = boost::make_shared<BaseScene>("hall");
    scene->add_object(boost::make_shared<Hooked<BaseSceneObject>>(loads("hall/door.png")));
    scene->add_object(boost::make_shared<Hooked<BaseSceneObject>>(loads("hall/key.png")));
    game->add_object(boost::make_shared<Hooked<BaseGameObject>>(loads("hud.png")));
    game->add_object(scene);

    session.attach_game(game, 0);
    EXPECT_EQ(recorded("hall"), (std::vector<std::string>{"hall/door.png", "hall/key.png"}));
    EXPECT_EQ(current_group(), ""); // popped back to the base group
    EXPECT_EQ(recorded(""), (std::vector<std::string>{"hud.png"}));

    // The recorded group is what the manager brings back: once released and
    // cleaned out of memory, asking for it again queues and loads its files.
    grm.release_group("hall");
    for (int level = 0; level <= res::GroupResourceManager::max_level; ++level)
        grm.set_memory_threshold(level, 0);
    grm.ruler_round();
    EXPECT_FALSE(grm.is_group_loaded("hall"));
    loader->paths.clear();
    grm.set_group_level("hall", 1);
    grm.ruler_round();
    while (grm.load_step()) {
    }
    EXPECT_EQ(loader->paths, (std::vector<std::string>{"hall/door.png", "hall/key.png"}));
    EXPECT_TRUE(grm.is_group_loaded("hall"));
    session.detach_game();
}

TEST_F(SceneGroups, GroupIsPoppedWhenAnObjectThrows) {
    BaseGameSession session;
    auto game = boost::make_shared<BaseGame>();
    auto scene = boost::make_shared<BaseScene>("cellar");
    scene->add_object(boost::make_shared<Hooked<BaseSceneObject>>([] { throw std::runtime_error("broken"); }));
    game->add_object(scene);
    EXPECT_THROW(session.attach_game(game, 0), std::runtime_error);
    EXPECT_EQ(current_group(), "");
}

TEST_F(SceneGroups, APopGoesToTheManagerItsPushWentTo) {
    GroupResourceManagerStack stack; // follows the application's manager
    res::set_resource_manager(nullptr);
    stack.push_group("early"); // nowhere to push
    res::set_resource_manager(&grm);
    grm.push_group("menu");
    stack.pop_group(); // must not pop the menu's group
    EXPECT_EQ(current_group(), "menu");
    stack.push_group("hall");
    EXPECT_EQ(current_group(), "hall");
    stack.pop_group();
    EXPECT_EQ(current_group(), "menu");
    stack.pop_group(); // more pops than pushes change nothing
    EXPECT_EQ(current_group(), "menu");

    res::GroupResourceManager other;
    other.start("", "", 0, false);
    GroupResourceManagerStack fixed(&other);
    fixed.push_group("own");
    EXPECT_EQ(other.current_group()->name(), "own");
    EXPECT_EQ(current_group(), "menu");
    fixed.pop_group();
    other.stop();
}

} // namespace
} // namespace orvex::popcap_game::logic

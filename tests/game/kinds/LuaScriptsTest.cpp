// Lua script objects started by the scene's actions: a logging script class
// told about the scene's life and the mouse, its state saved through the
// object stream, names that can never become code, failures logged once,
// and the three tables that move and turn scene objects.
#include "KindsTestSupport.h"

#include "orvex/brisvale/LuaScriptWrapper.h"
#include "orvex/brisvale/LuaState.h"
#include "orvex/brisvale/ScriptSceneObject.h"

#include <paklib/PakInterface.h>
#include <paklib/PakWriter.h>
#include <resources/GroupResourceManager.h>
#include <win/user.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace {

using namespace kinds_test;

// Logger writes each callback into the global table log but merely counts updates, as those would
// flood it. Counted sets its count in on_create, so a start or save that comes first meets nil and
// fails. Faulty raises errors in on_update and save, Broken while it is being constructed.
const char* const logger_class = R"(
log = {}
class 'Logger' (LuaScriptWrapper)
function Logger:__init() LuaScriptWrapper.__init(self) self.ticks = 0 table.insert(log, 'new') end
function Logger:on_create() table.insert(log, 'create ' .. self:script_name() .. ' ' .. self:param(1)) end
function Logger:on_start() table.insert(log, 'start') end
function Logger:on_stop() table.insert(log, 'stop') end
function Logger:on_update(dt) self.ticks = self.ticks + 1 end
function Logger:on_mouse_move() table.insert(log, 'move') end
function Logger:on_lb_down() table.insert(log, 'down') end
function Logger:on_lb_up() table.insert(log, 'up') end
function Logger:save(s) s:write_int(self.ticks) s:write_string('kept') end
function Logger:load(s) self.ticks = s:read_int() table.insert(log, 'load ' .. self.ticks .. ' ' .. s:read_string()) end
class 'Faulty' (LuaScriptWrapper)
function Faulty:__init() LuaScriptWrapper.__init(self) end
function Faulty:on_update(dt) error('tick failed') end
function Faulty:save(s) error('no save') end
class 'Counted' (LuaScriptWrapper)
function Counted:__init() LuaScriptWrapper.__init(self) end
function Counted:on_create() self.count = 5 table.insert(log, 'create') end
function Counted:on_start() table.insert(log, 'start ' .. self.count) end
function Counted:save(s) s:write_int(self.count) end
function Counted:load(s) self.count = s:read_int() table.insert(log, 'load ' .. self.count) end
class 'Broken' (LuaScriptWrapper)
function Broken:__init() error('cannot build') end
)";

// Fixture with one Lua state for each test, holding the classes above, and a hall with one
// picture, "arrow". Tests read what the scripts heard through log(), which also empties the table.
class LuaScripts : public KindsFixture {
protected:
    void SetUp() override {
        KindsFixture::SetUp();
        // Calls posted to the main thread need to know which thread that is; here it is the one
        // running the test.
        win::set_main_thread();
        write_png("data/objects/hall/arrow.png", 20, 20, 0xFFFFFFFF);
        lua_ = bv::lua_state();
        ASSERT_EQ(luaL_dostring(lua_, logger_class), 0) << lua_tostring(lua_, -1);
    }
    // The scene goes first, because its script objects hold references into the Lua state. Closing
    // the state before them would leave those references pointing at nothing.
    void TearDown() override {
        KindsFixture::TearDown();
        bv::close_lua_state();
    }
    void open() { open_hall("<arrow/>"); }
    // Goes through the action as the game does, then looks the object up by name. find() returns
    // the first match, so with two objects of one name it can't reach the second.
    boost::shared_ptr<bv::LuaScriptSceneObject> start(const std::string& name, const std::string& param = "") {
        dispatch("start_script", {{"name", name}, {"param_1", param}});
        return find<bv::LuaScriptSceneObject>(name);
    }
    // Returns what was logged since the last call and empties the table, so each check sees just
    // its own events. If the Lua call fails it leaves one error message in place of the result,
    // and the single pop still balances the stack.
    std::string log() {
        luaL_dostring(lua_, "return table.concat(log, ', ')");
        std::string text = lua_tostring(lua_, -1) ? lua_tostring(lua_, -1) : "<none>";
        lua_pop(lua_, 1);
        luaL_dostring(lua_, "log = {}");
        return text;
    }
    lua_State* lua_ = nullptr;
};

TEST_F(LuaScripts, TheScriptHearsTheScenesLifeAndTheMouseOnce) {
    open();
    const auto script = start("Logger", "p1");
    ASSERT_TRUE(script);
    update();
    // The param passed to start() arrives as param(1). The update itself was heard too, but Logger
    // only counts those.
    EXPECT_EQ(log(), "new, create Logger p1, start");
    ASSERT_TRUE(script->started());
    EXPECT_TRUE(script->initialised());

    const auto handler = scene_->input_handler();
    handler->set_position({5, 5}, false);
    handler->on_select_press(false);
    handler->on_select_release(false);
    EXPECT_EQ(log(), "move, down, up");

    // Detach and attach again: the same instance stops and starts again.
    const auto instance = script->script();
    detach(scene_);
    EXPECT_EQ(log(), "stop");
    EXPECT_FALSE(script->started());
    // Called directly on the object, past the input handler, so it is the object itself that must
    // hold the press back while it isn't started.
    script->on_lb_down({1, 1});
    EXPECT_EQ(log(), "") << "presses wait for the start";
    attach(scene_);
    update();
    // There is no second "new" or "create": attaching again repeats only the start.
    EXPECT_EQ(log(), "start");
    EXPECT_EQ(script->script(), instance);
}

TEST_F(LuaScripts, TwoObjectsOfOneNameShareTheCreatorButNotTheInstance) {
    open();
    const auto first = start("Logger");
    // Made directly, since find() would return the first object of this name again.
    const auto second = boost::make_shared<bv::LuaScriptSceneObject>("Logger");
    scene_->add_object(second);
    update();
    ASSERT_TRUE(first->script() && second->script());
    EXPECT_NE(first->script(), second->script());
    EXPECT_EQ(bv::lua_creator_names().count("Logger"), 1u);
    // The creator is a global function named after the class and is looked up like any other Lua
    // value; the pop afterwards takes it off the stack again.
    lua_getglobal(lua_, "self_generated_function_create_script_Logger");
    EXPECT_TRUE(lua_iscfunction(lua_, -1)) << "the creator is a C closure, never compiled text";
    lua_pop(lua_, 1);
}

TEST_F(LuaScripts, SaveAndLoadKeepTheScriptsStateAndCreateNothingTwice) {
    open();
    const auto script = start("Logger", "p1");
    update();
    // Two updates make ticks 2, the number the loaded copy is expected to report.
    update();
    // Throws away the lines so far, so the next check sees what loading alone does.
    log();
    const std::string bytes = saved_bytes(*script);

    bv::LuaScriptSceneObject copy;
    ASSERT_TRUE(read_bytes(copy, bytes));
    EXPECT_EQ(log(), "new, load 2 kept") << "the script is made at once and reads its state";
    EXPECT_EQ(copy.name(), "Logger");
    EXPECT_EQ(copy.param(1), "p1");
    EXPECT_TRUE(copy.initialised());
    EXPECT_FALSE(copy.started());

    // Version 0: the script counts as initialised, no parameters, no state.
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    {
        // Writes an old record by hand, field by field in the order the reader expects. The three
        // zero counts are empty tables, so no object references follow them.
        orvex::io::OStream os(&buf);
        orvex::io::write_version(os, 0);
        bv::ScriptSceneObject().write(os);
        os.write_string("Logger");
        orvex::io::write_bool(os, false);
        for (int table = 0; table < 3; ++table) orvex::io::write_value(os, std::uint32_t(0));
        orvex::io::write_bool(os, false);
    }
    auto old = boost::make_shared<bv::LuaScriptSceneObject>();
    ASSERT_TRUE(read_bytes(*old, buf.str()));
    EXPECT_TRUE(old->initialised());
    EXPECT_EQ(old->param(1), "");
    // The old object is put into the scene to see how it goes on: it starts without on_create and
    // without a "load" line, as the record held no state.
    scene_->add_object(old);
    update();
    EXPECT_EQ(log(), "new, start") << "no on_create for an initialised script";
}

TEST_F(LuaScripts, ASaveBeforeTheScriptIsCreatedLoadsToAFreshStart) {
    // Saved while the scene's resources still load: the script exists but its
    // on_create has not run, so there is no state of its own to save.
    open();
    orvex::resources::GroupResourceManager loading;
    orvex::resources::set_resource_manager(&loading);
    // Marks the hall's group as still loading. The script object is then constructed, but its
    // on_create has to wait for the group.
    loading.wait_group("hall");
    const auto script = start("Counted");
    // Put back before the local manager goes out of scope; otherwise the global pointer would
    // outlive it.
    orvex::resources::set_resource_manager(nullptr);
    ASSERT_TRUE(script && script->script());
    ASSERT_FALSE(script->initialised());
    log();
    std::string bytes;
    {
        std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
        orvex::io::OStream os(&buf);
        script->write(os);
        // Counted:save would try to write a count that is still nil and raise an error. The stream
        // stays good because save isn't called on a script without on_create behind it.
        ASSERT_FALSE(os.fail()) << "the save is kept";
        bytes = buf.str();
    }
    EXPECT_EQ(log(), "");

    auto copy = boost::make_shared<bv::LuaScriptSceneObject>();
    ASSERT_TRUE(read_bytes(*copy, bytes));
    EXPECT_FALSE(copy->initialised());
    // The original leaves first, so the lines logged next come from the copy alone.
    scene_->remove_object(script.get());
    log();
    scene_->add_object(copy);
    update();
    // The 5 is set in on_create, so "start 5" shows it ran before on_start, and there is no "load"
    // line because the record carried no state.
    EXPECT_EQ(log(), "create, start 5") << "as the never-saved script starts";
    EXPECT_TRUE(copy->started());
}

TEST_F(LuaScripts, RefusedNamesLeaveAnInertObjectAndALogLine) {
    open();
    // In order: text that holds code, a dotted path, a keyword, a leading digit, the name of an
    // existing global, a class whose constructor raises an error, and a class that doesn't exist.
    for (const char* name : {"a() os.exit() --", "x.y", "end", "9lives", "print", "Broken", "Missing"}) {
        const auto script = boost::make_shared<bv::LuaScriptSceneObject>(name);
        scene_->add_object(script);
        update();
        EXPECT_FALSE(script->script()) << name;
        // Exactly one failure each, although an update follows too: a refused script isn't tried
        // again every frame.
        ASSERT_EQ(script->failures().size(), 1u) << name;
        EXPECT_NE(script->failures()[0].find(std::string("\"") + name + "\""), std::string::npos)
            << script->failures()[0];
        // Without a script behind it, the object has to ignore a press.
        script->on_lb_down({1, 1});
        scene_->remove_object(script.get());
    }
    EXPECT_FALSE(bv::valid_script_name(""));
    // The limit is 64 characters: 65 are refused and 64 accepted, and the empty name is refused as
    // well.
    EXPECT_FALSE(bv::valid_script_name(std::string(65, 'a')));
    EXPECT_TRUE(bv::valid_script_name(std::string(64, 'a')));
    EXPECT_TRUE(bv::valid_script_name("_Lamp2"));
    EXPECT_EQ(bv::lua_creator_names().count("x.y"), 0u) << "a refused name reaches no Lua";
    lua_getglobal(lua_, "print");
    EXPECT_TRUE(lua_isfunction(lua_, -1)) << "print survived";
    lua_pop(lua_, 1);
}

TEST_F(LuaScripts, AFailingUpdateIsLoggedOnceAndAFailingSaveFailsTheStream) {
    open();
    const auto script = start("Faulty");
    // on_update raises an error each time, yet the failure list grows by one entry only.
    for (int i = 0; i < 100; ++i) update();
    ASSERT_EQ(script->failures().size(), 1u);
    EXPECT_NE(script->failures()[0].find("on_update"), std::string::npos);
    EXPECT_NE(script->failures()[0].find("tick failed"), std::string::npos);

    // Written by hand because this save is meant to fail, and the state of the stream is what gets
    // checked.
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    script->write(os);
    EXPECT_TRUE(os.fail()) << "the game keeps its previous save";
    // Each failed call leaves an error value on the Lua stack. If they weren't popped, the stack
    // would grow with every update.
    EXPECT_EQ(lua_gettop(lua_), 0) << "the error values are popped";
}

TEST_F(LuaScripts, ALoadThatCannotReadTheStateFailsTheStream) {
    open();
    const auto script = start("Logger");
    update();
    std::string bytes = saved_bytes(*script);
    bv::LuaScriptSceneObject copy;
    // Three bytes short, the record ends before its last fields are complete. The read has to
    // report that instead of returning a half filled object.
    EXPECT_FALSE(read_bytes(copy, bytes.substr(0, bytes.size() - 3)));
}

TEST_F(LuaScripts, AnAttachOnAnotherThreadRunsItsLuaOnTheMainThread) {
    open();
    const auto script = boost::make_shared<bv::LuaScriptSceneObject>("Logger");
    // Detached first, so that attaching the scene on the other thread is what would create the
    // script.
    detach(scene_);
    scene_->add_object(script);
    std::thread loader([this] { attach(scene_); });
    // Joined at once, so the two threads never work on the scene at the same time.
    loader.join();
    EXPECT_FALSE(script->script()) << "no Lua ran on the loading thread";
    EXPECT_EQ(log(), "");
    update(); // the resources are found loaded before the posted call runs
    // Exactly one call was posted from the loading thread, and running it here creates the script.
    EXPECT_EQ(win::run_main_thread_calls(), 1);
    // The parameter is empty, so the line from on_create ends in a space before the comma.
    EXPECT_EQ(log(), "new, create Logger , start");
    EXPECT_TRUE(script->started());
}

TEST_F(LuaScripts, AnObjectDroppedOnAnotherThreadLetsGoOfItsScriptOnTheMainThread) {
    // The table alive has weak keys, so it lists scripts without keeping them alive. count()
    // collects twice because an object with a finalizer is only freed in the cycle after the one
    // that ran it, and then counts what is left.
    ASSERT_EQ(luaL_dostring(lua_, "alive = setmetatable({}, {__mode = 'k'}) "
                                  "function Logger:on_create() alive[self] = true end "
                                  "function count() collectgarbage() collectgarbage() local n = 0 "
                                  "for _ in pairs(alive) do n = n + 1 end return n end"),
              0);
    // Runs the count in Lua and pops the result. It touches the state, so it must be called from
    // the main thread.
    const auto lives = [this] {
        luaL_dostring(lua_, "return count()");
        const int n = int(lua_tointeger(lua_, -1));
        lua_pop(lua_, 1);
        return n;
    };
    open();
    auto script = start("Logger");
    update();
    scene_->remove_object(script.get());
    ASSERT_EQ(lives(), 1);
    // With the object out of the scene, this pointer is its last owner. The reset on the other
    // thread is therefore what destroys it.
    ASSERT_EQ(script.use_count(), 1);
    std::thread loader([&script] { script.reset(); });
    loader.join();
    EXPECT_EQ(lives(), 1) << "the worker touched no Lua reference";
    // The destructor only posted the release of the Lua reference; this runs it, and the next
    // collection can free the script.
    win::run_main_thread_calls();
    EXPECT_EQ(lives(), 0);
}

TEST_F(LuaScripts, TablesTurnAndMoveObjects) {
    open();
    const auto script = start("Logger");
    update();
    const auto arrow = find<bv::RenderableSceneObject>("arrow");
    ASSERT_TRUE(arrow);
    // With the arrow at (100, 100) and the centre at (10, 10), the turning point is (110, 110) on
    // the screen. The angles below are measured around it.
    arrow->set_position({100, 100});
    const float pi = 3.14159265f;

    // Base angle 0, centre (10, 10), reference straight above the centre.
    ASSERT_TRUE(script->turn_to_cursor("arrow", {10, 10}, {110, 50}, 0.0f, true));
    // Straight above the turning point, like the reference (110, 50), so the angle is the base
    // angle, 0. The distance from the centre has no influence.
    script->on_mouse_move({110, 20});
    EXPECT_NEAR(arrow->angle(), 0.0f, 1e-5f);
    script->on_mouse_move({200, 110});
    EXPECT_NEAR(arrow->angle(), pi / 2, 1e-5f);
    // To the left the angle is 3 pi / 2 and not -pi / 2, unlike the headings of the grass cutter,
    // which run from -pi to pi.
    script->on_mouse_move({20, 110});
    EXPECT_NEAR(arrow->angle(), 3 * pi / 2, 1e-5f) << "kept within 0 .. 2 pi";
    EXPECT_TRUE(arrow->angle_changed());
    // Takes the arrow out of the tables, so the turning doesn't mix with the following tested
    // next.
    script->release_object("arrow");

    ASSERT_TRUE(script->follow_cursor("arrow", {-5, 3}, false));
    script->on_mouse_move({50, 60});
    // The cursor at (50, 60) plus the offset (-5, 3) gives (45, 63).
    EXPECT_EQ(arrow->position(), (Point{45, 63}));
    // The last argument of follow_cursor was false, so the move is not recorded as a change,
    // whereas the turn above asked for it with true.
    EXPECT_FALSE(arrow->position_changed());
    script->release_object("arrow");
    EXPECT_FALSE(script->follow_cursor("nobody", {0, 0}, false));

    // 1 rad/s over 0.5 s steps: 0.5, 1.0, then stops at 1.2 and is erased.
    arrow->set_rotation(0.0f, {0, 0});
    ASSERT_TRUE(script->turn_to_angle("arrow", 1.2f, 1.0f, {0, 0}, false));
    // A third full step would reach 1.5, past the target, so it is cut to 1.2.
    const float expected[] = {0.5f, 1.0f, 1.2f};
    for (float angle : expected) {
        update(0.5f);
        EXPECT_NEAR(arrow->angle(), angle, 1e-5f);
    }
    EXPECT_TRUE(script->turning_to_angle().empty());
    // The arrow already stands at 1.2, so there is nothing left to turn. The entry must still be
    // removed rather than stay in the table.
    script->turn_to_angle("arrow", 1.2f, 1.0f, {0, 0}, false);
    update();
    EXPECT_TRUE(script->turning_to_angle().empty()) << "an entry at its target goes at the next update";
}

TEST_F(LuaScripts, AnglesAndSpeedsThatCannotBeTurnedToNeitherHangNorStay) {
    open();
    const auto script = start("Logger");
    update();
    const auto arrow = find<bv::RenderableSceneObject>("arrow");
    ASSERT_TRUE(arrow);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // A huge base angle is brought into 0 .. 2 pi at once.
    for (float base : {-1e30f, 1e30f, 4e6f}) {
        ASSERT_TRUE(script->turn_to_cursor("arrow", {0, 0}, {0, -10}, base, false)) << base;
        script->on_mouse_move({0, -50});
        EXPECT_GE(arrow->angle(), 0.0f) << base;
        EXPECT_LE(arrow->angle(), 6.2831855f) << base;
    }
    // Values that are not finite are refused by the services...
    EXPECT_FALSE(script->turn_to_cursor("arrow", {0, 0}, {0, -10}, -inf, false));
    EXPECT_FALSE(script->turn_to_cursor("arrow", {nan, 0}, {0, -10}, 0.0f, false));
    EXPECT_FALSE(script->turn_to_angle("arrow", nan, 1.0f, {0, 0}, false));
    EXPECT_FALSE(script->turn_to_angle("arrow", 1.0f, nan, {0, 0}, false));
    EXPECT_FALSE(script->failures().empty()) << "and logged";

    // ... and dropped from a damaged save, which still reads.
    script->release_object("arrow");
    // 0.75 and 1.5 are chosen to be found again in the bytes: each differs from the other floats
    // passed here, so the first match is the intended field.
    script->turn_to_cursor("arrow", {0, 0}, {0, -10}, 0.75f, false);
    script->turn_to_angle("arrow", 1.0f, 1.5f, {0, 0}, false);
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    {
        orvex::io::OStream os(&buf);
        // The arrow goes first, so that the references inside the script's tables resolve to it
        // when the stream is read back.
        orvex::io::write_shared(os, arrow);
        orvex::io::write_shared(os, boost::static_pointer_cast<logic::BaseSceneObject>(script));
    }
    const auto bytes_of = [](float f) { return std::string(reinterpret_cast<const char*>(&f), sizeof f); };
    std::string bytes = buf.str();
    // The base angle becomes minus infinity and the speed NaN. Both replacements are four bytes
    // long, so the rest of the record stays in place and still reads.
    for (auto [kept, damage] : {std::pair{0.75f, -inf}, std::pair{1.5f, nan}}) {
        const std::size_t at = bytes.find(bytes_of(kept));
        ASSERT_NE(at, std::string::npos) << kept;
        bytes.replace(at, sizeof(float), bytes_of(damage));
    }
    std::stringbuf damaged(bytes, std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&damaged);
    boost::shared_ptr<bv::RenderableSceneObject> arrow_copy;
    boost::shared_ptr<bv::LuaScriptSceneObject> copy;
    orvex::io::read_shared(is, arrow_copy);
    orvex::io::read_shared(is, copy);
    ASSERT_FALSE(is.fail());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->turning_to_cursor().empty()) << "an infinite base angle is dropped";
    EXPECT_TRUE(copy->turning_to_angle().empty()) << "a speed that is no number is dropped";
    // Called directly, as the copy is in no scene; a leftover entry would spoil the angle of the
    // arrow's copy here.
    copy->on_update(0.5f);
    EXPECT_TRUE(std::isfinite(arrow_copy->angle()));
}

TEST_F(LuaScripts, TablesAndTheFinishedFlagRoundTrip) {
    open();
    const auto script = start("Logger");
    update();
    // Every number in the three entries is different, so two fields swapped between writing and
    // reading would show.
    script->follow_cursor("arrow", {1, 2}, true);
    script->turn_to_cursor("arrow", {3, 4}, {5, 6}, 0.5f, false);
    script->turn_to_angle("arrow", 2.0f, 0.25f, {7, 8}, true);
    const auto arrow = find<bv::RenderableSceneObject>("arrow");
    // The object references resolve to the objects written in the same stream.
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    {
        orvex::io::OStream os(&buf);
        orvex::io::write_shared(os, arrow);
        orvex::io::write_shared(os, boost::static_pointer_cast<logic::BaseSceneObject>(script));
    }
    orvex::io::IStream is(&buf);
    boost::shared_ptr<bv::RenderableSceneObject> arrow_copy;
    boost::shared_ptr<bv::LuaScriptSceneObject> copy;
    orvex::io::read_shared(is, arrow_copy);
    orvex::io::read_shared(is, copy);
    ASSERT_FALSE(is.fail());
    ASSERT_TRUE(copy && arrow_copy);
    // The tables are keyed by object pointer, and the key has to be the arrow read from the
    // stream, not the one still in the scene.
    ASSERT_EQ(copy->following().count(arrow_copy.get()), 1u);
    EXPECT_EQ(copy->following().at(arrow_copy.get()).offset, (Point{1, 2}));
    EXPECT_TRUE(copy->following().at(arrow_copy.get()).mark_changed);
    EXPECT_FLOAT_EQ(copy->turning_to_cursor().at(arrow_copy.get()).base_angle, 0.5f);
    EXPECT_FLOAT_EQ(copy->turning_to_cursor().at(arrow_copy.get()).reference.y, 6.0f);
    EXPECT_FLOAT_EQ(copy->turning_to_angle().at(arrow_copy.get()).speed, 0.25f);
    EXPECT_FLOAT_EQ(copy->turning_to_angle().at(arrow_copy.get()).center.x, 7.0f);

    // A finished script leaves the scene at the next update and saves no state.
    script->set_finished();
    update();
    EXPECT_FALSE(find<bv::LuaScriptSceneObject>("Logger"));
    EXPECT_FALSE(script->script());
    const std::string finished = saved_bytes(*script);
    // The last byte says whether a script state follows; with the script gone it is 0.
    EXPECT_EQ(finished.back(), '\0');
    bv::LuaScriptSceneObject reread;
    ASSERT_TRUE(read_bytes(reread, finished));
    EXPECT_TRUE(reread.finished());
    // Asked for directly, since the object would otherwise not try: the finished flag read from
    // the record has to be enough to refuse.
    reread.create_script();
    EXPECT_FALSE(reread.script()) << "a finished script is never made again";
}

TEST_F(LuaScripts, DesignModeAddsTheDebugDrawing) {
    // Design mode is on before the script starts, because the debug drawing is attached to the
    // object as it starts.
    set_design_mode(true);
    // Adds the method to the existing class before an object of it is made.
    ASSERT_EQ(luaL_dostring(lua_, "function Logger:on_debug_draw(g) g:set_color(255, 0, 0, 255) "
                                  "g:fill_rect(1, 1, 2, 2) table.insert(log, 'draw') end"),
              0);
    open();
    const auto script = start("Logger");
    update();
    ASSERT_TRUE(script->debug_renderable());
    ASSERT_GE(screen_.layer_count(), 1u);
    const auto& layer = screen_.layer(0).renderables;
    // The screen receives it through the same action as other pictures, in the first layer.
    EXPECT_NE(std::find(layer.begin(), layer.end(), script->debug_renderable()), layer.end());
    log();
    Sexy::MemoryImage canvas;
    canvas.Create(4, 4);
    Sexy::Graphics g(&canvas);
    // Narrower than the 4 pixel canvas, so a clip rectangle reset to the full picture by the
    // drawing would be noticed.
    g.SetClipRect(0, 0, 3, 3);
    script->debug_renderable()->draw(g);
    EXPECT_EQ(log(), "draw");
    // Row 1, column 1 is the first pixel of the rectangle at (1, 1), filled in opaque red.
    EXPECT_EQ(canvas.GetBits()[1 * 4 + 1], 0xFFFF0000u);
    EXPECT_EQ(g.GetClipRect().mWidth, 3) << "the clip rectangle is restored";
    // Held in a pointer of its own, so the flag can still be read after the detach.
    const auto renderable = script->debug_renderable();
    detach(scene_);
    EXPECT_TRUE(renderable->is_removed());
}

} // namespace

namespace {

// The name is the path inside the package, and the text is copied byte for byte.
paklib::PakSource packaged(const std::string& name, const std::string& text) {
    paklib::PakSource source;
    source.name = name;
    source.data.assign(text.begin(), text.end());
    return source;
}

// A new state runs the scripts folder of the packages, in name order, before
// any script object asks for its class; a script only beside the program,
// or outside the folder, is not run, and a failing one is skipped.
TEST_F(LuaScripts, ANewStateRunsThePackagedScriptsAndNoLooseOnes) {
    // The state made in SetUp has already run its scripts, so it is closed and a new one is made
    // once the package is there. Until then lua_ must not be used.
    bv::close_lua_state();
    std::string error;
    // b.lua is written ahead of a.lua, so the order "ab" can only come from sorting by name and
    // not from the order in the package.
    ASSERT_TRUE(paklib::write_package(
        "scripts.pak",
        {packaged("xml/scripts/b.lua", "order = (order or '') .. 'b'\n"
                                       "class 'Packaged' (LuaScriptWrapper)\n"
                                       "function Packaged:__init() LuaScriptWrapper.__init(self) end\n"
                                       "function Packaged:on_start() order = order .. ' started' end\n"),
         packaged("xml/scripts/a.lua", "order = (order or '') .. 'a'\n"),
         packaged("xml/scripts/broken.lua", "this is not lua"),
         packaged("xml/other.lua", "other = true\n")},
        paklib::scramble_key(), &error))
        << error;
    write_file("xml/scripts/loose.lua", "loose = true\n");
    paklib::PakInterface packages;
    // The package interface makes itself the current one when constructed, and the new Lua state
    // finds the scripts through it.
    ASSERT_EQ(paklib::pak_interface(), &packages);
    ASSERT_TRUE(packages.add_pak_file("scripts.pak"));
    lua_ = bv::lua_state();
    const auto global = [this](const char* name) {
        lua_getglobal(lua_, name);
        // A global that is not a string or number has no text, as with the boolean true, and is
        // reported as "set" rather than read through a null pointer.
        const std::string text = lua_isnil(lua_, -1) ? "<nil>" : lua_tostring(lua_, -1) ? lua_tostring(lua_, -1) : "set";
        lua_pop(lua_, 1);
        return text;
    };
    EXPECT_EQ(global("order"), "ab");
    EXPECT_EQ(global("loose"), "<nil>");
    EXPECT_EQ(global("other"), "<nil>");
    open();
    // The class exists only through b.lua, so an object that starts proves the package scripts had
    // run before it asked.
    ASSERT_TRUE(start("Packaged"));
    update();
    EXPECT_EQ(global("order"), "ab started");
}

// A script larger than a script can be (1 MiB) is not run, whatever it
// holds; the scripts after it still are.
TEST_F(LuaScripts, AnOversizedPackagedScriptIsNotRun) {
    bv::close_lua_state();
    std::string big = "big = true\n";
    // The first line has 11 characters and 1048566 dashes follow, which makes 1048577 bytes, one
    // more than 1 MiB. The dashes form a Lua comment, so the script would be valid and set big if
    // it were run.
    big.append((1u << 20) - big.size() + 1, '-');
    std::string error;
    ASSERT_TRUE(paklib::write_package("scripts.pak",
                                      {packaged("xml/scripts/a.lua", big), packaged("xml/scripts/b.lua", "after = true\n"),
                                       packaged("xml/scripts/c.lua", "fits = true\n" + std::string(1000, '-'))},
                                      paklib::scramble_key(), &error))
        << error;
    paklib::PakInterface packages;
    ASSERT_TRUE(packages.add_pak_file("scripts.pak"));
    lua_ = bv::lua_state();
    // Tells whether a global exists at all. nil stands for a script that wasn't run, because each
    // of the three scripts sets its own global to true.
    const auto set = [this](const char* name) {
        lua_getglobal(lua_, name);
        const bool value = !lua_isnil(lua_, -1);
        lua_pop(lua_, 1);
        return value;
    };
    EXPECT_FALSE(set("big"));
    EXPECT_TRUE(set("after"));
    // This script also ends in a row of dashes and does run, so it is the size and not the dashes
    // that keeps the first one out.
    EXPECT_TRUE(set("fits"));
}

} // namespace

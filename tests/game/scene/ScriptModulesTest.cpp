// Script modules: unloaded and required again in order through the Lua C
// API, errors handed to on_error, names that can never become code; the
// script wrapper's sounds and its record.
#include "orvex/brisvale/LuaSceneWrapper.h"
#include "orvex/brisvale/LuaState.h"

#include "stream_test_support.h"

#include <m/stream.h>

#include <gtest/gtest.h>
#include <lua.hpp>

namespace bv = orvex::brisvale;

namespace {

// Runs ScriptModules against a live Lua state in which package.preload holds two tiny modules,
// each adding its letter to the global order when its loader runs. That string therefore shows
// which modules ran and in what sequence. Each fixture test fills modules and on_error, calls
// require_all or reload, then reads the global back, and several also check that the Lua stack is
// as high as before. The wrapper test at the end needs no Lua state.
class Modules : public ::testing::Test {
protected:
    void SetUp() override {
        lua_ = bv::lua_state();
        // require runs a preload loader once and keeps the result in package.loaded, so a letter
        // can appear twice only after an unload.
        run("order = ''; package.preload['a'] = function() order = order .. 'a' return true end;"
            "package.preload['b'] = function() order = order .. 'b' return true end");
        modules_.modules.clear();
        modules_.on_error = {};
    }
    void TearDown() override { bv::close_lua_state(); }
    // A failed ASSERT leaves only this helper; the calling test is marked failed but goes on.
    void run(const char* code) { ASSERT_EQ(luaL_dostring(lua_, code), 0); }
    std::string global(const char* name) {
        lua_getglobal(lua_, name);
        const char* text = lua_tostring(lua_, -1);
        // Copied before the pop, since Lua may free the text once it is off the stack.
        std::string value = text ? text : "<nil>";
        lua_pop(lua_, 1);
        return value;
    }
    lua_State* lua_ = nullptr;
    bv::ScriptModules modules_;
};

TEST_F(Modules, AnEmptyListRunsNothing) {
    run("require('a')");
    const int top = lua_gettop(lua_);
    EXPECT_TRUE(modules_.reload());
    EXPECT_EQ(global("order"), "a");
    EXPECT_EQ(lua_gettop(lua_), top);
}

TEST_F(Modules, ModulesAreUnloadedAndRequiredInOrder) {
    modules_.modules = {"a", "b"};
    const int top = lua_gettop(lua_);
    EXPECT_TRUE(modules_.require_all());
    EXPECT_EQ(global("order"), "ab");
    EXPECT_TRUE(modules_.require_all()); // still loaded: nothing runs
    EXPECT_EQ(global("order"), "ab");
    EXPECT_TRUE(modules_.reload());
    EXPECT_EQ(global("order"), "abab");
    EXPECT_EQ(lua_gettop(lua_), top);
}

TEST_F(Modules, OnErrorDecidesWhetherTheNextModuleLoads) {
    std::vector<std::string> failed;
    modules_.modules = {"missing", "a"};
    modules_.on_error = [&failed](const std::string& name) {
        failed.push_back(name);
        return false;
    };
    const int top = lua_gettop(lua_);
    // The handler returns false for "missing", so the pass stops before "a" and order stays empty.
    EXPECT_FALSE(modules_.require_all());
    EXPECT_EQ(global("order"), "");
    EXPECT_EQ(lua_gettop(lua_), top);
    modules_.on_error = [&failed](const std::string& name) {
        failed.push_back(name);
        return true;
    };
    EXPECT_TRUE(modules_.require_all());
    EXPECT_EQ(global("order"), "a");
    // One entry for each pass: the one that stopped and the one that went on.
    EXPECT_EQ(failed, (std::vector<std::string>{"missing", "missing"}));
    modules_.on_error = {};
    // With no handler set, a module that can't be found doesn't make the result false.
    EXPECT_TRUE(modules_.require_all());
    EXPECT_EQ(lua_gettop(lua_), top);
}

TEST_F(Modules, ANameNeverBecomesCode) {
    run("hacked = 'no'");
    std::vector<std::string> failed;
    const std::string require_breakout = "x') hacked = 'yes' --";
    // Pasted into package.loaded['...'] this would close the index and run the assignment; the
    // name above does the same to require('...').
    const std::string unload_breakout = "a'] = nil hacked = 'yes' --";
    modules_.modules = {unload_breakout, require_breakout};
    modules_.on_error = [&failed](const std::string& name) {
        failed.push_back(name);
        return true;
    };
    EXPECT_TRUE(modules_.reload());
    EXPECT_EQ(global("hacked"), "no");
    EXPECT_EQ(failed, (std::vector<std::string>{unload_breakout, require_breakout}));
}

TEST(ScriptWrapper, SoundsAreForgottenAndTheRecordIsOneWord) {
    bv::LuaSceneWrapper wrapper(nullptr);
    wrapper.add_sound(0);
    wrapper.add_sound(7);
    const auto entry = wrapper.sounds().back();
    wrapper.stop_sounds();
    EXPECT_TRUE(wrapper.sounds().empty());
    EXPECT_EQ(entry->instance, 0);

    const std::string bytes =
        orvex::test::write_stream([&](orvex::io::OStream& os) { bv::write_script_wrapper_state(os, wrapper); });
    // The size of an empty stream is taken off, leaving the record's own four bytes.
    EXPECT_EQ(bytes.size(), orvex::test::write_stream([](orvex::io::OStream&) {}).size() + 4);
    const std::string other = orvex::test::write_stream([](orvex::io::OStream& os) {
        orvex::io::write_value(os, std::uint32_t(77));
        orvex::io::write_value(os, std::uint32_t(5));
    });
    orvex::test::OpenedInput in(other);
    bv::read_script_wrapper_state(in.is, wrapper);
    std::uint32_t next = 0;
    orvex::io::read_value(in.is, next);
    // Reading 5 here proves that the reader consumed exactly the word 77.
    EXPECT_EQ(next, 5u);
}

} // namespace

// The bridge to the Lua debug window library, against a test library built
// from the public header: loaded once, the entry asked at every show and
// hide, nothing given to the window, and released detached before freed.
#include "luadebug/LuaDebugScript.h"

#include "orvex/lua_debug_wnd/DebugLuaWndCallback.h"

#include "../kit/DeveloperLibraryHook.h"

#include <gtest/gtest.h>

using orvex::lua_debug_wnd::DebugLuaWndCallback;
using Log = std::vector<std::string>;

namespace {

// TearDown runs before the members are destroyed, so the bridge is released while the script that
// logs the release is still there.
class LuaWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The bridge is a single shared object, so one left by an earlier test is dropped before
        // this hook scripts the library.
        DebugLuaWndCallback::release();
        hook_.script("LuaDebug", &script_, &script_.log);
    }
    void TearDown() override { DebugLuaWndCallback::release(); }

    devlib_test::Hook hook_;
    devlib_test::LuaDebugScript script_;
};

TEST_F(LuaWindow, ShowAndHideLoadOnceAndAskTheEntryEachTime) {
    DebugLuaWndCallback& window = DebugLuaWndCallback::instance();
    EXPECT_EQ(&DebugLuaWndCallback::instance(), &window);
    EXPECT_TRUE(script_.log.empty()) << "nothing loads before the first use";
    window.show();
    EXPECT_TRUE(window.is_shown());
    window.hide();
    EXPECT_FALSE(window.is_shown());
    window.show();
    EXPECT_EQ(hook_.loads("LuaDebug"), 1);
    // The first use asks the entry twice, once to hand over the callback and once to show; each
    // later call asks once more.
    EXPECT_EQ(script_.log, (Log{"lua_debug_interface", "set_callback", "lua_debug_interface", "show",
                                "lua_debug_interface", "hide", "lua_debug_interface", "show"}));

    ASSERT_EQ(script_.callback, &window);
    EXPECT_EQ(script_.callback->debug_target(), nullptr);
    EXPECT_TRUE(script_.callback->debug_entries().empty());

    script_.log.clear();
    DebugLuaWndCallback::release();
    EXPECT_EQ(script_.log, (Log{"lua_debug_interface", "set_callback null", "free"}));
    EXPECT_FALSE(DebugLuaWndCallback::instance().is_shown()) << "a new bridge after the release";
}

TEST_F(LuaWindow, WithoutAWindowShowingLeavesItHidden) {
    // From here the entry answers null, so there is no window to take a callback or a show.
    script_.answer_null = true;
    DebugLuaWndCallback& window = DebugLuaWndCallback::instance();
    window.show();
    EXPECT_FALSE(window.is_shown());
    window.show();
    // Two shows make three questions: the first show asks for the callback and for the window, the
    // second only for the window.
    EXPECT_EQ(script_.log, (Log{"lua_debug_interface", "lua_debug_interface", "lua_debug_interface"}));
    DebugLuaWndCallback::release();
    EXPECT_EQ(script_.log.back(), "free");
}

TEST_F(LuaWindow, WithoutExternalLibrariesOrTheExportNothingHappens) {
    // The loop ends with external libraries enabled.
    for (const bool external : {false, true}) {
        SCOPED_TRACE(external);
        devlib_test::Hook hook;
        devlib_test::LuaDebugScript script;
        hook.script("LuaDebug", &script, &script.log);
        hook.hide("lua_debug_interface");
        win::set_external_libraries_enabled(external);
        DebugLuaWndCallback& window = DebugLuaWndCallback::instance();
        window.show();
        window.show();
        EXPECT_FALSE(window.is_shown());
        // With the export hidden the library is still loaded, but once for both shows; with
        // external libraries off it is not loaded at all.
        EXPECT_EQ(hook.loads("LuaDebug"), external ? 1 : 0);
        // Released inside the loop, so "free" reaches this round's script and the next round
        // starts with a new bridge.
        DebugLuaWndCallback::release();
        EXPECT_EQ(script.log, external ? Log{"free"} : Log{});
    }
}

} // namespace

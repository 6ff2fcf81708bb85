// The scene as the scripts see it: the argument of the scene's Lua
// functions and the owner of the sounds scripts start; and the list of
// script modules that a scene restart requires again.
#pragma once

#include <boost/weak_ptr.hpp>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::popcap_game::logic {
class BaseSceneObject;
}

namespace orvex::brisvale {

class BrisvaleScene;

class LuaSceneWrapper {
public:
    // A sound a script started; 0: none.
    struct SoundEntry {
        int instance = 0;
    };

    explicit LuaSceneWrapper(BrisvaleScene* scene) : scene_(scene) {}
    LuaSceneWrapper(const LuaSceneWrapper&) = delete;
    LuaSceneWrapper& operator=(const LuaSceneWrapper&) = delete;
    // Stops the sounds first.
    ~LuaSceneWrapper();

    // Keeps a sound a script started.
    void add_sound(int instance);
    // The scripts' sounds fade out (stopping at the end) and are forgotten.
    void stop_sounds();
    // Called before mouse events go to the script objects.
    void on_mouse_event() {}
    BrisvaleScene* scene() const { return scene_; }
    const std::list<std::shared_ptr<SoundEntry>>& sounds() const { return sounds_; }
    std::vector<boost::weak_ptr<popcap_game::logic::BaseSceneObject>>& watched_objects() { return watched_; }

private:
    BrisvaleScene* scene_;
    std::list<std::shared_ptr<SoundEntry>> sounds_;
    std::vector<boost::weak_ptr<popcap_game::logic::BaseSceneObject>> watched_;
};

// u32 0; reading skips one u32.
void write_script_wrapper_state(io::OStream& os, const LuaSceneWrapper& wrapper);
void read_script_wrapper_state(io::IStream& is, LuaSceneWrapper& wrapper);

// Lua modules that can be unloaded and required again in the process-wide
// Lua state. Names are passed to Lua as strings, never as code.
class ScriptModules {
public:
    // Told the name of a module that failed; true: go on with the next.
    std::function<bool(const std::string&)> on_error;
    std::list<std::string> modules;

    // Clears every module's entry of package.loaded.
    void unload();
    // Requires every module in order; false when on_error stopped it.
    bool require_all();
    bool reload() {
        unload();
        return require_all();
    }
};

ScriptModules& script_modules();

} // namespace orvex::brisvale

// The scene as the scripts see it: the argument of the scene's Lua
// functions and the owner of the sounds scripts start.
#pragma once

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::brisvale {

class BrisvaleScene;

class LuaSceneWrapper {
public:
    explicit LuaSceneWrapper(BrisvaleScene* scene) : scene_(scene) {}
    LuaSceneWrapper(const LuaSceneWrapper&) = delete;
    LuaSceneWrapper& operator=(const LuaSceneWrapper&) = delete;

    // The sounds started by scripts fade out.
    void stop_sounds() {}
    // Called before mouse events go to the script objects.
    void on_mouse_event() {}
    BrisvaleScene* scene() const { return scene_; }

private:
    BrisvaleScene* scene_;
};

// u32 0.
void write_script_wrapper_state(io::OStream& os, const LuaSceneWrapper& wrapper);
void read_script_wrapper_state(io::IStream& is, LuaSceneWrapper& wrapper);

} // namespace orvex::brisvale

// One playing instance of a shared a3d animation: its clock, its place on
// the screen (position, uniform scale, mirroring, rotation about a pivot,
// attachment to a named point of another instance), its colour, texture
// substitutions and the sounds its clock starts and stops.
#pragma once

#include "orvex/popcap/a3d/Animation.h"

#include <m/geometry.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap::a3d {

// The sound service the instances use; the default one is the application's
// (orvex::popcap sounds).
class AnimationSoundService {
public:
    virtual ~AnimationSoundService() = default;
    // A playing instance id, 0 when nothing plays.
    virtual int play(int sound_id, bool looping) = 0;
    virtual void fade_in(int instance, double speed) = 0;
    virtual void fade_out(int instance, bool stop, double speed) = 0;
    virtual void stop(int instance) = 0;
    virtual void set_position(int instance, float seconds) = 0;
    // Seconds; 0 without a sound.
    virtual float length(int sound_id) = 0;
};
// Null restores the default service.
void set_animation_sound_service(std::shared_ptr<AnimationSoundService> service);
std::shared_ptr<AnimationSoundService> animation_sound_service();

class AnimationRender {
public:
    static constexpr double sound_fade_speed = 0.008;

    AnimationRender() = default;
    AnimationRender(const AnimationRender&) = delete;
    AnimationRender& operator=(const AnimationRender&) = delete;
    // Fades out the sounds it started.
    ~AnimationRender();

    void set_animation(AnimationPtr animation) { animation_ = std::move(animation); }
    const AnimationPtr& animation() const { return animation_; }
    bool has_animation() const { return animation_ != nullptr; }

    float time() const { return time_; }
    // Advances the clock (it never wraps) and starts and stops the sounds
    // whose times it passed.
    void update(float seconds);
    // Jumps to a time: stops every sound and resumes those playing then.
    void set_time(float time);
    void stop_sounds(double fade_speed);

    void set_position(FloatPoint position) { position_ = position; }
    FloatPoint position() const { return position_; }
    void set_scale(float scale) { scale_ = scale; }
    float scale() const { return scale_; }
    void set_color(const Sexy::Color& colour) { colour_ = colour; }
    const Sexy::Color& color() const { return colour_; }
    // Radians about the pivot, which lies in the instance's scaled space.
    void set_rotation(float angle, FloatPoint pivot) {
        rotation_ = angle;
        pivot_ = pivot;
    }
    float rotation() const { return rotation_; }
    FloatPoint pivot() const { return pivot_; }
    void set_mirrored(bool mirrored) { mirrored_ = mirrored; }
    bool is_mirrored() const { return mirrored_; }
    void set_sounds_enabled(bool enabled) { sounds_enabled_ = enabled; }
    bool sounds_enabled() const { return sounds_enabled_; }
    // Hangs this instance from the named transformation of the parent's
    // animation (null parent: free again).
    void attach(const AnimationRender* parent, std::string name) {
        parent_ = parent;
        attach_name_ = std::move(name);
    }
    const AnimationRender* parent() const { return parent_; }
    const std::string& attach_name() const { return attach_name_; }
    void set_draw_mode(int mode) { draw_mode_ = mode; }
    int draw_mode() const { return draw_mode_; }
    void set_blend_filter(int mode) { blend_filter_ = mode; }
    int blend_filter() const { return blend_filter_; }
    // A texture drawn in place of the diffuse maps of that name (null removes
    // the substitution); applied for each draw only.
    void set_texture_override(const std::string& name, std::shared_ptr<Sexy::Image> texture);

    float play_time() const;
    bool is_play_over() const;
    bool is_looped() const;

    // Scale (mirrored: x negated), rotation about the pivot, position, then
    // the attachment chain.
    void get_transformation(math::Matrix4& out) const;
    // The triangles drawn; 0 without an animation.
    int render(Sexy::Graphics& g);
    // The screen box at the current time; the zero box without an animation.
    Box out_box() const;
    // The object under a screen point, or null.
    Object* hit_test(float x, float y) const;
    Object* hit_test(FloatPoint p) const { return hit_test(p.x, p.y); }
    // The colour at a point relative to the position; 0 without an animation.
    std::uint32_t get_pixel(math::Point2<int> point) const;

    // Sounds this instance started: the entry and the playing instance id.
    struct PlayingSound {
        std::weak_ptr<Animation::SoundInfo> sound;
        int instance = 0;
    };
    const std::vector<PlayingSound>& playing_sounds() const { return playing_sounds_; }

private:
    // An attachment whose name is missing hides the instance.
    bool attachment_missing() const;

    float time_ = 0.0f;
    FloatPoint position_{};
    float scale_ = 1.0f;
    Sexy::Color colour_{255, 255, 255, 255};
    bool mirrored_ = false;
    bool sounds_enabled_ = true;
    AnimationPtr animation_;
    const AnimationRender* parent_ = nullptr;
    std::string attach_name_;
    int draw_mode_ = -1;
    int blend_filter_ = -1;
    float rotation_ = 0.0f;
    FloatPoint pivot_{};
    std::vector<PlayingSound> playing_sounds_;
    std::map<std::string, std::shared_ptr<Sexy::Image>> texture_overrides_;
};

} // namespace orvex::popcap::a3d

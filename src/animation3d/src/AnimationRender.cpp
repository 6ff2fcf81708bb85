/*
 * Plays and draws one instance of an animation whose model may be shared with other instances.
 * update moves the clock forward and starts or stops the sounds whose times it passes, while
 * set_time jumps and restarts the sounds that would be under way. render, out_box and hit_test
 * share the matrix of get_transformation, which follows the chain of parents, and first check with
 * attachment_missing that the chain is complete. Sounds go through one process-wide service that
 * can be replaced.
 */
#include "orvex/popcap/a3d/AnimationRender.h"

#include <orvex/popcap/resources/Sounds.h>

#include <m/clock.h>

#include <sexy/SexyAppBase.h>
#include <win/crt.h>

#include <cmath>
#include <mutex>

namespace orvex::popcap::a3d {

namespace {

class ApplicationSounds : public AnimationSoundService {
public:
    int play(int sound_id, bool looping) override { return play_sound(sound_id, looping); }
    void fade_in(int instance, double speed) override { fade_in_sound(instance, speed); }
    void fade_out(int instance, bool stop, double speed) override { fade_out_sound(instance, stop, speed); }
    void stop(int instance) override { stop_sound(instance); }
    void set_position(int instance, float seconds) override { set_sound_position(instance, seconds); }
    float length(int sound_id) override { return sound_length(sound_id); }
};

// The lock guards the pointer, not the calls made on the service, which run after it is released.
struct SoundServiceSlot {
    std::mutex lock;
    std::shared_ptr<AnimationSoundService> service;
};

SoundServiceSlot& sound_service_slot() {
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static SoundServiceSlot slot;
    return slot;
}

} // namespace

// Returns a shared pointer, so a service that is replaced meanwhile lives on until the caller has
// finished with it. The default service is created on the first request that finds the slot empty.
std::shared_ptr<AnimationSoundService> animation_sound_service() {
    SoundServiceSlot& slot = sound_service_slot();
    std::lock_guard lock(slot.lock);
    if (!slot.service)
        slot.service = std::make_shared<ApplicationSounds>();
    return slot.service;
}

namespace {

// The application's generator, the runtime's without an application.
unsigned application_random() {
    return static_cast<unsigned>(Sexy::gSexyAppBase ? Sexy::gSexyAppBase->Rand() : win::crt::rand());
}

} // namespace

// Passing null brings back the default service at the next request. Sounds already started keep
// their instance numbers, which later calls hand to the new service.
void set_animation_sound_service(std::shared_ptr<AnimationSoundService> service) {
    SoundServiceSlot& slot = sound_service_slot();
    std::lock_guard lock(slot.lock);
    slot.service = std::move(service);
}

AnimationRender::~AnimationRender() { stop_sounds(sound_fade_speed); }

// A null texture removes the override, so the map holds real pictures and render can rely on that.
void AnimationRender::set_texture_override(const std::string& name, std::shared_ptr<Sexy::Image> texture) {
    if (texture)
        texture_overrides_[name] = std::move(texture);
    else
        texture_overrides_.erase(name);
}

float AnimationRender::play_time() const { return animation_ ? animation_->play_time() : 0.0f; }

// No animation counts as over. Looping is not considered: time_ keeps growing past the play time,
// so ask is_looped as well.
bool AnimationRender::is_play_over() const { return !animation_ || animation_->play_time() < time_; }

bool AnimationRender::is_looped() const { return animation_ && animation_->is_looped(); }

// Advances the clock and handles the sound starts and stops that fall in the step. The clock moves
// even without an animation and is not wrapped; wrapping affects the sound windows alone.
void AnimationRender::update(float seconds) {
    ORVEX_PROFILE("AnimationRender::update()");
    const float old = time_;
    time_ = old + seconds;
    if (!animation_)
        return;
    float first_begin = old, first_end = time_;
    float second_begin = old, second_end = time_;
    const float play = animation_->loop_sounds ? animation_->play_time() : 0.0f;
    // When looping sounds pass the end, the step is seen from both sides. With play time 10, a
    // step of 1 from 9.5 gives the windows 9.5 to 10.5 and -0.5 to 0.5, so sounds at 9.8 and at
    // 0.2 both start. Away from the end the two windows agree.
    if (play > 0.0f && play < time_) {
        first_begin = std::fmod(old, play);
        first_end = first_begin + seconds;
        second_end = std::fmod(time_, play);
        second_begin = second_end - seconds;
    }
    auto in_windows = [&](float t) {
        // The windows include their begin but not their end, so a start time on the border of two
        // steps fires in one of them.
        return (first_begin <= t && t < first_end) || (second_begin <= t && t < second_end);
    };
    const std::shared_ptr<AnimationSoundService> service = animation_sound_service();
    for (const Animation::SoundInfoPtr& sound : animation_->sounds) {
        if (!in_windows(sound->start))
            continue;
        // A looping sound that this instance has already started must not be laid over itself when
        // its start comes round again. Entries are held weakly, so one whose sound information is
        // gone is passed over.
        bool looping_already = false;
        for (const PlayingSound& playing : playing_sounds_) {
            const auto entry = playing.sound.lock();
            if (entry && entry->name == sound->name && entry->start == sound->start && entry->loop) {
                looping_already = true;
                break;
            }
        }
        // The empty test also protects the remainder below from a division by zero.
        if (looping_already || sound->sounds.empty())
            continue;
        const SoundPtr& variant = sound->sounds[application_random() % sound->sounds.size()];
        const int instance = service->play(variant ? variant->id() : -1, sound->loop);
        if (sound->fade_in)
            service->fade_in(instance, sound_fade_speed);
        playing_sounds_.push_back({sound, instance});
    }
    // Runs after the starts, so a sound that starts and stops within one step is stopped too. A
    // stop of 0 means that the sound has no stop time.
    for (const PlayingSound& playing : playing_sounds_) {
        const auto entry = playing.sound.lock();
        if (entry && entry->stop != 0.0f && in_windows(entry->stop))
            service->stop(playing.instance);
    }
}

// A jump: current sounds are cut without a fade, then those that began before the new time and
// still last are started part-way and faded in.
void AnimationRender::set_time(float time) {
    time_ = time;
    stop_sounds(0.0);
    if (!animation_ || !sounds_enabled_)
        return;
    const std::shared_ptr<AnimationSoundService> service = animation_sound_service();
    for (const Animation::SoundInfoPtr& sound : animation_->sounds) {
        // A sound that starts exactly at this time is left out, because the window of the next
        // update begins here and will start it.
        if (!(sound->start < time) || sound->sounds.empty())
            continue;
        const auto count = static_cast<unsigned>(sound->sounds.size());
        const SoundPtr& variant = sound->sounds[static_cast<unsigned>(win::crt::rand()) % count];
        // The variant is chosen before the test because variants can differ in length.
        const int id = variant ? variant->id() : -1;
        const float length = service->length(id);
        // With start 2 and length 3, a jump to 4 plays from position 2, while a jump to 5 finds
        // the sound finished and skips it unless it loops.
        if (!(time < sound->start + length) && !sound->loop)
            continue;
        const int instance = service->play(id, sound->loop);
        service->set_position(instance, time - sound->start);
        service->fade_in(instance, sound_fade_speed);
        playing_sounds_.push_back({sound, instance});
    }
}

// A speed above 0 fades the sounds out and any other value stops them at once. The list is emptied
// either way, so fading sounds are no longer tracked and a later call cannot cut them short.
void AnimationRender::stop_sounds(double fade_speed) {
    if (!playing_sounds_.empty()) {
        const std::shared_ptr<AnimationSoundService> service = animation_sound_service();
        for (const PlayingSound& playing : playing_sounds_) {
            if (fade_speed > 0.0)
                service->fade_out(playing.instance, true, fade_speed);
            else
                service->stop(playing.instance);
        }
    }
    playing_sounds_.clear();
}

// Steps are appended in order: scale and mirror, rotation about the pivot, position, then each
// parent from the nearest up. The pivot is therefore in scaled units: at scale 2, the point 10, 0
// stays in place under a pivot of 20, 0.
void AnimationRender::get_transformation(math::Matrix4& m) const {
    ORVEX_PROFILE("AnimationRender::get_transformation");
    m = math::Matrix4::identity();
    m.m[0][0] = mirrored_ ? -scale_ : scale_;
    m.m[1][1] = scale_;
    m.m[2][2] = scale_;
    if (rotation_ != 0.0f) {
        math::translate(m, {-pivot_.x, -pivot_.y, 0.0f});
        math::rotate(m, math::rotation_matrix(math::Vector3{0.0f, 0.0f, 1.0f}, rotation_));
        math::translate(m, {pivot_.x, pivot_.y, 0.0f});
    }
    math::translate(m, {position_.x, position_.y, 0.0f});
    // The name belongs to the animation of the next node up, so it has to be replaced by the
    // node's own name at each step.
    std::string name = attach_name_;
    for (const AnimationRender* node = parent_; node; node = node->parent_) {
        m *= node->animation_ ? node->animation_->named_screen_matrix(name, node->time_) : math::Matrix4{};
        math::scale(m, math::Vector4(node->scale_, node->scale_, node->scale_, 1.0f));
        math::translate(m, {node->position_.x, node->position_.y, 0.0f});
        name = node->attach_name_;
    }
}

// Walks the same chain as get_transformation, which has no usable matrix where an animation or
// named point is absent. Methods that need the chain therefore test this first.
bool AnimationRender::attachment_missing() const {
    std::string name = attach_name_;
    for (const AnimationRender* node = parent_; node; node = node->parent_) {
        if (!node->animation_ || !node->animation_->has_named_point(name))
            return true;
        name = node->attach_name_;
    }
    return false;
}

int AnimationRender::render(Sexy::Graphics& g) {
    if (!animation_ || attachment_missing())
        return 0;
    // Substitutions last for this draw only: instances share the model.
    std::vector<std::pair<Map*, std::shared_ptr<Sexy::Image>>> replaced;
    for (const auto& [name, texture] : texture_overrides_)
        animation_->set_texture(name, texture, replaced);
    // Tells whether a map went from no picture to having one or back. Animation::set_time tests
    // that presence, so chunks cached for the other state do not fit and their times are reset,
    // here and again after the pictures are restored.
    bool admission_changed = false;
    for (const auto& [map, previous] : replaced)
        admission_changed = admission_changed || !previous != !map->texture;
    if (admission_changed)
        animation_->chunks_time = animation_->chunks_ut_time = -1.0f;
    math::Matrix4 m;
    get_transformation(m);
    const int drawn = animation_->render(g, m, time_, colour_, draw_mode_, blend_filter_);
    // Goes backwards because two overrides can match one map: the list then holds picture A and
    // later B, and A has to be put back last.
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it)
        it->first->texture = it->second;
    if (admission_changed)
        animation_->chunks_time = animation_->chunks_ut_time = -1.0f;
    return drawn;
}

// Bounds of the transformed box. All four corners are needed, since after a rotation or mirroring
// any of them can be the outermost.
Box AnimationRender::out_box() const {
    ORVEX_PROFILE("a3d::AnimationRender::out_box()");
    if (!animation_ || attachment_missing())
        return {};
    const Box box = animation_->dimensions(time_);
    math::Matrix4 m;
    get_transformation(m);
    Box out;
    bool first = true;
    for (float x : {box.left, box.right})
        for (float y : {box.top, box.bottom}) {
            const math::Vector3 p = math::transform_point({x, y, 0.0f}, m);
            // The first corner sets all sides; extending a default box instead could draw in a
            // point that is not part of the picture.
            if (first) {
                out = {p.x, p.y, p.x, p.y};
                first = false;
            } else {
                out.extend(p.x, p.y);
            }
        }
    return out;
}

// Takes the point back into the animation's space and picks along a line through it. Without a
// camera the line runs straight along z from -10000 to 10000.
Object* AnimationRender::hit_test(float x, float y) const {
    if (!animation_ || attachment_missing())
        return nullptr;
    math::Matrix4 m;
    get_transformation(m);
    const math::Vector3 local = math::transform_point({x, y, 0.0f}, math::inverse(m));
    math::Vector3 start{local.x, local.y, -10000.0f};
    math::Vector3 end{local.x, local.y, 10000.0f};
    if (const Camera* camera = animation_->camera) {
        const math::Matrix4 w = math::inverse(camera->view);
        const Viewport& vp = camera->viewport;
        const float width = vp.right - vp.left;
        const float height = vp.bottom - vp.top;
        math::Vector3 origin, direction;
        if (!camera->orthographic) {
            const math::Matrix4& p = camera->projection;
            // Maps the position to -1 to 1 and divides by the projection's scale: x 600 in a width
            // of 800 gives 0.5 / p.m[0][0]. v changes sign because screen y runs downwards.
            const float u = (2.0f * local.x / width - 1.0f) / p.m[0][0];
            const float v = -((2.0f * local.y / height - 1.0f) / p.m[1][1]);
            // Row 3 of the inverse view is the camera position and rows 0 to 2 are its axes. y is
            // negated in origin and direction to match the flip in screen_matrix.
            origin = {w.m[3][0], -w.m[3][1], w.m[3][2]};
            direction = {v * w.m[1][0] + u * w.m[0][0] + w.m[2][0], -(v * w.m[1][1] + u * w.m[0][1] + w.m[2][1]),
                         v * w.m[1][2] + u * w.m[0][2] + w.m[2][2]};
        } else {
            // Maps -1 to 1 onto the viewport, with y = 1 at the top edge. Orthographic lines are
            // parallel, so the point moves the origin and the direction is the view axis for every
            // point.
            math::Matrix4 s = math::Matrix4::identity();
            s.m[0][0] = width / 2;
            s.m[1][1] = -height / 2;
            s.m[3][0] = width / 2 + vp.left;
            s.m[3][1] = height / 2 + vp.top;
            const math::Vector3 q =
                math::transform_point({local.x, local.y, 0.0f}, math::inverse(camera->view * camera->projection * s));
            origin = {q.x, -q.y, q.z};
            direction = {w.m[2][0], -w.m[2][1], w.m[2][2]};
        }
        start = origin;
        end = origin + direction * 10000.0f;
    }
    return animation_->pick(time_, start, end);
}

// The point is taken in the animation's own coordinates: mirroring is undone by negating x, and
// get_transformation is not applied. The result is 0 when there is nothing to draw.
std::uint32_t AnimationRender::get_pixel(math::Point2<int> point) const {
    if (!animation_ || attachment_missing())
        return 0;
    const float x = static_cast<float>(mirrored_ ? -point.x : point.x);
    return animation_->get_pixel({x, static_cast<float>(point.y)}, time_, true, 1.0f);
}

} // namespace orvex::popcap::a3d

// The ambient sounds of a scene: sounds and songs that belong to it, can be
// faded out together when the scene is left, and are forgotten once they
// stop. Ids are never reused.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace orvex::brisvale {

class SceneResourcesObject;

class AmbientSoundsManager {
public:
    class Ambient {
    public:
        virtual ~Ambient() = default;
        virtual void update(float seconds) = 0;
        // False when it could not start.
        virtual bool start(bool loop) = 0;
        virtual void set_volume(float volume) = 0;
        virtual void fade_out(float parameter) = 0;
        virtual bool is_playing() const = 0;
    };

    AmbientSoundsManager() = default;
    AmbientSoundsManager(const AmbientSoundsManager&) = delete;
    AmbientSoundsManager& operator=(const AmbientSoundsManager&) = delete;
    ~AmbientSoundsManager();

    // Starts the music or sound resource of that name; its id, or -1 when
    // the name is unknown, of another kind or did not start.
    std::int32_t play(const std::string& name, SceneResourcesObject& resources, bool loop);
    // Starts the ambient and keeps it under the next id; -1 when it did not start.
    std::int32_t add(std::unique_ptr<Ambient> ambient, bool loop);
    // Forgets the ambients that stopped, updates the others.
    void update(float seconds);
    void fade_out_all(float parameter);
    bool is_playing(std::int32_t id) const;
    void set_volume(std::int32_t id, float volume);
    // Forgets the ambient, which stops it.
    void stop(std::int32_t id);
    // Forgets every ambient; ids are still never reused.
    void clear() { ambients_.clear(); }
    bool has_ambients() const { return !ambients_.empty(); }
    const std::map<std::int32_t, std::shared_ptr<Ambient>>& ambients() const { return ambients_; }

private:
    std::map<std::int32_t, std::shared_ptr<Ambient>> ambients_;
    std::int32_t next_id_ = 0;
};

// v clamped to 0..1 and rounded to hundredths.
float ambient_volume(float volume);

// A song of the framework's music; -1: none.
class MusicAmbient : public AmbientSoundsManager::Ambient {
public:
    explicit MusicAmbient(std::int32_t song) : song_(song) {}
    ~MusicAmbient() override;
    void update(float) override {}
    bool start(bool loop) override;
    void set_volume(float volume) override;
    // The framework fades at parameter / 100 per step.
    void fade_out(float parameter) override;
    bool is_playing() const override;
    static double fade_speed(float parameter) { return parameter / 100.0; }

private:
    std::int32_t song_;
};

// A playing instance of a sound id; its fade lowers the volume linearly
// over the fade time.
class SoundAmbient : public AmbientSoundsManager::Ambient {
public:
    explicit SoundAmbient(std::int32_t sound) : sound_(sound) {}
    ~SoundAmbient() override;
    void update(float seconds) override;
    bool start(bool loop) override;
    void set_volume(float volume) override;
    void fade_out(float parameter) override {
        fade_time_ = parameter;
        fading_ = true;
    }
    bool is_playing() const override;
    int instance() const { return instance_; }

private:
    std::int32_t sound_;
    int instance_ = 0;
    float fade_time_ = 0.0f;
    bool fading_ = false;
};

} // namespace orvex::brisvale

#include "orvex/popcap/a3d/Controllers.h"

#include "orvex/popcap/a3d/Model.h"

#include <cmath>

namespace orvex::popcap::a3d {

// ---- Visibility --------------------------------------------------------------------

template <class Track>
void BasicVisibilityController<Track>::write(io::OStream& os) const {
    g::Controller::write(os);
    io::write_value(os, std::uint32_t{0});
    io::write_ptr(os, keys_);
}

template <class Track>
void BasicVisibilityController<Track>::read(io::IStream& is) {
    g::Controller::read(is);
    std::uint32_t version = 0;
    io::read_value(is, version);
    io::read_ptr(is, keys_);
    compute_range();
}

template <class Track>
void BasicVisibilityController<Track>::compute_range() {
    range_begin_ = 100000.0f;
    range_end_ = 0.0f;
    if (keys_) {
        if (keys_->begin_time() < 100000.0f)
            range_begin_ = keys_->begin_time();
        if (keys_->end_time() > 0.0f)
            range_end_ = keys_->end_time();
    }
    set_begin(range_begin_);
    set_end(range_end_);
}

template <class Track>
void BasicVisibilityController<Track>::update(float time) {
    if (!enabled())
        return;
    const float local = local_time(time);
    auto* object = dynamic_cast<a3d::Object*>(target());
    if (object && keys_ && !keys_->empty())
        object->visibility = keys_->value_at(local);
}

template class BasicVisibilityController<VisibilityKeys>;
template class BasicVisibilityController<DiscreteVisibilityKeys>;

// ---- Texture frames ----------------------------------------------------------------

void TextureAnimationController::write(io::OStream& os) const {
    g::Controller::write(os);
    io::write_ptr(os, texture_animation_);
}

void TextureAnimationController::read(io::IStream& is) {
    g::Controller::read(is);
    io::read_ptr(is, texture_animation_);
    if (texture_animation_) {
        set_begin(texture_animation_->begin());
        set_end(texture_animation_->end());
    }
}

void TextureAnimationController::update(float time) {
    if (!enabled() || !texture_animation_)
        return;
    const float local = local_time(time);
    if (auto* map = dynamic_cast<Map*>(target()))
        map->set_frame(texture_animation_->frame_at(local));
}

// ---- Texture transformations -------------------------------------------------------

template <class Track>
void BasicTextureTransformationController<Track>::write(io::OStream& os) const {
    g::Controller::write(os);
    for (const Track* track : {&offset_u_keys, &offset_v_keys, &scale_u_keys, &scale_v_keys, &angle_keys})
        track->write(os);
    for (float value : {offset_u, offset_v, scale_u, scale_v, angle})
        io::write_value(os, value);
}

template <class Track>
void BasicTextureTransformationController<Track>::read(io::IStream& is) {
    g::Controller::read(is);
    for (Track* track : {&offset_u_keys, &offset_v_keys, &scale_u_keys, &scale_v_keys, &angle_keys})
        track->read(is);
    for (float* value : {&offset_u, &offset_v, &scale_u, &scale_v, &angle})
        io::read_value(is, *value);
    compute_range();
}

template <class Track>
void BasicTextureTransformationController<Track>::compute_range() {
    range_begin = 100000.0f;
    range_end = 0.0f;
    for (const Track* track : {&offset_u_keys, &offset_v_keys, &scale_u_keys, &scale_v_keys, &angle_keys}) {
        if (!visits_empty_channels && track->empty())
            continue;
        range_begin = std::min(range_begin, track->begin_time());
        range_end = std::max(range_end, track->end_time());
    }
    set_begin(range_begin);
    set_end(range_end);
}

template <class Track>
math::Matrix4 BasicTextureTransformationController<Track>::compose(float local) const {
    auto channel = [local](const Track& track, float fallback) {
        return track.empty() ? fallback : track.value_at(local);
    };
    const float ou = channel(offset_u_keys, offset_u);
    const float ov = channel(offset_v_keys, offset_v);
    const float su = channel(scale_u_keys, scale_u);
    const float sv = channel(scale_v_keys, scale_v);
    const float a = channel(angle_keys, angle);
    math::Matrix4 m = math::Matrix4::identity();
    m.m[2][0] = -ou - 0.5f;
    m.m[2][1] = -ov - 0.5f;
    if (a != 0.0f) {
        math::Matrix4 r = math::Matrix4::identity();
        r.m[0][0] = std::cos(a);
        r.m[0][1] = -std::sin(a);
        r.m[1][0] = std::sin(a);
        r.m[1][1] = std::cos(a);
        m *= r;
    }
    if (su != 1.0f || sv != 1.0f)
        math::scale(m, math::Vector4(su, sv, 1.0f, 1.0f));
    m.m[2][0] += 0.5f;
    m.m[2][1] += 0.5f;
    return m;
}

template <class Track>
void BasicTextureTransformationController<Track>::update(float time) {
    if (!enabled())
        return;
    matrix = compose(local_time(time));
    if (auto* map = dynamic_cast<Map*>(target()))
        map->set_texture_matrix(matrix);
}

template class BasicTextureTransformationController<g::LinearInterpolator<g::LinearKey<float>>>;
template class BasicTextureTransformationController<g::DiscreteInterpolator<g::DiscreteKey<float>>>;

// ---- Video -------------------------------------------------------------------------

void MapVideoTextureController::update(float time) {
    if (auto* map = dynamic_cast<Map*>(target()))
        map->set_video_time(time);
}

} // namespace orvex::popcap::a3d

// The star sky puzzle as its board sees it: stars with a name and a
// rectangle, and constellations, each an ordered chain of star names whose
// neighbouring stars the player joins.
#pragma once

#include <m/geometry.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::brisvale {

class StarSkyStar {
public:
    StarSkyStar(std::string name, math::Point2<int> position, math::Dimensions2<int> size)
        : name_(std::move(name)), position_(position), size_(size) {}

    const std::string& name() const { return name_; }
    // The top-left corner.
    math::Point2<int> position() const { return position_; }
    math::Dimensions2<int> size() const { return size_; }
    void set_position(math::Point2<int> position) { position_ = position; }
    void set_size(math::Dimensions2<int> size) { size_ = size; }
    void set_dimensions(math::Dimensions2<int> size) { size_ = size; }
    // (x + width / 2, y + height / 2) in integer halves.
    math::Point2<int> centre() const { return {position_.x + size_.width / 2, position_.y + size_.height / 2}; }

private:
    std::string name_;
    math::Point2<int> position_;
    math::Dimensions2<int> size_;
};

using StarSkyStarPtr = std::shared_ptr<StarSkyStar>;

class StarSkyConstellation {
public:
    StarSkyConstellation() = default;
    // A constellation without joins (also a scratch copy of another).
    StarSkyConstellation(std::string name, std::vector<std::string> stars)
        : name_(std::move(name)), stars_(std::move(stars)) {}

    const std::string& name() const { return name_; }
    std::size_t star_count() const { return stars_.size(); }
    const std::string& star_name(std::size_t index) const { return stars_.at(index); }
    const std::vector<std::string>& stars() const { return stars_; }

    // b is among a's joins.
    bool is_joined(const std::string& a, const std::string& b) const;
    // a and b stand at neighbouring places of the list, in either order.
    bool can_join(const std::string& a, const std::string& b) const;
    // Records the join both ways.
    void join(const std::string& a, const std::string& b);
    // Fills the set with a's joins.
    void joined_with(const std::string& a, std::set<std::string>& out) const;
    // Every neighbouring pair joined; true for fewer than two stars.
    bool is_complete() const;

    // The scene object's names of the same operations.
    void add_star(std::string name) { stars_.push_back(std::move(name)); }
    // std::out_of_range "invalid vector<T> subscript" past the count.
    const std::string& star(std::size_t index) const;
    bool is_connected(const std::string& a, const std::string& b) const { return is_joined(a, b); }
    bool is_neighbour_pair(const std::string& a, const std::string& b) const { return can_join(a, b); }
    // Joins a neighbour pair not yet joined; false, nothing changed, otherwise.
    bool connect(const std::string& a, const std::string& b);
    // False, out untouched, when a has no joins.
    bool connected_stars(const std::string& a, std::set<std::string>& out) const;

    // u32 version 0, name, stars, then the joins: a count of entries, each
    // the star and its set.
    void write(io::OStream& os) const;
    // Counts bounded by the bytes left; stops at a failure.
    void read(io::IStream& is);

private:
    std::string name_;
    std::vector<std::string> stars_;
    std::map<std::string, std::set<std::string>> joins_;
};

using StarSkyConstellationPtr = std::shared_ptr<StarSkyConstellation>;

} // namespace orvex::brisvale

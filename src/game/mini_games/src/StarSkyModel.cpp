/*
 * Keeps the lines drawn between the stars of one constellation, as a map from a star to the set of
 * stars joined to it. The star list is a chain: only neighbours in it can be connected, and the
 * figure is complete once each neighbouring pair is joined. connect() checks a pair before join()
 * stores it, and read() takes the fields in the order write() puts them.
 */
#include "orvex/brisvale/StarSkyModel.h"

#include <m/stream.h>

#include <stdexcept>

namespace orvex::brisvale {

bool StarSkyConstellation::is_joined(const std::string& a, const std::string& b) const {
    const auto found = joins_.find(a);
    return found != joins_.end() && found->second.count(b) != 0;
}

bool StarSkyConstellation::can_join(const std::string& a, const std::string& b) const {
    // Comparing i + 1 with the size, not i with size() - 1, keeps an empty list from wrapping to a
    // huge bound. With stars A, B, C the pairs A-B and C-B pass, A-C does not.
    for (std::size_t i = 0; i + 1 < stars_.size(); ++i)
        if ((stars_[i] == a && stars_[i + 1] == b) || (stars_[i] == b && stars_[i + 1] == a))
            return true;
    return false;
}

void StarSkyConstellation::join(const std::string& a, const std::string& b) {
    // Stored both ways, so is_joined() needs to look up only its first argument.
    joins_[a].insert(b);
    joins_[b].insert(a);
}

void StarSkyConstellation::joined_with(const std::string& a, std::set<std::string>& out) const {
    out.clear();
    if (const auto found = joins_.find(a); found != joins_.end())
        out = found->second;
}

// A list of no stars or one star has no pairs and counts as complete.
bool StarSkyConstellation::is_complete() const {
    for (std::size_t i = 0; i + 1 < stars_.size(); ++i)
        if (!is_joined(stars_[i], stars_[i + 1]))
            return false;
    return true;
}

const std::string& StarSkyConstellation::star(std::size_t index) const {
    if (index >= stars_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return stars_[index];
}

bool StarSkyConstellation::connect(const std::string& a, const std::string& b) {
    if (is_joined(a, b) || !can_join(a, b)) return false;
    join(a, b);
    return true;
}

// Unlike joined_with(), this leaves out untouched when the star has no entry.
bool StarSkyConstellation::connected_stars(const std::string& a, std::set<std::string>& out) const {
    const auto found = joins_.find(a);
    if (found == joins_.end()) return false;
    out = found->second;
    return true;
}

void StarSkyConstellation::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(name_);
    io::write_string_vector(os, stars_);
    io::write_sequence(os, joins_, [](io::OStream& o, const auto& entry) {
        o.write_string(entry.first);
        io::write_string_set(o, entry.second);
    });
}

void StarSkyConstellation::read(io::IStream& is) {
    io::read_version(is, 0, "StarSkyConstellation");
    is.read_string(name_);
    io::read_string_vector(is, stars_);
    joins_.clear();
    std::uint32_t count = 0;
    // An entry is at least its name's length and its set's count.
    if (!io::read_count(is, count, true, 8)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string star;
        std::set<std::string> joined;
        is.read_string(star);
        io::read_string_set(is, joined);
        // Checked before storing, so an entry cut short is not kept; those read earlier stay.
        if (is.fail()) return;
        joins_[star] = std::move(joined);
    }
}

} // namespace orvex::brisvale

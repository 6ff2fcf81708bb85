#include "orvex/brisvale/StarSkyModel.h"

namespace orvex::brisvale {

bool StarSkyConstellation::is_joined(const std::string& a, const std::string& b) const {
    const auto found = joins_.find(a);
    return found != joins_.end() && found->second.count(b) != 0;
}

bool StarSkyConstellation::can_join(const std::string& a, const std::string& b) const {
    for (std::size_t i = 0; i + 1 < stars_.size(); ++i)
        if ((stars_[i] == a && stars_[i + 1] == b) || (stars_[i] == b && stars_[i + 1] == a))
            return true;
    return false;
}

void StarSkyConstellation::join(const std::string& a, const std::string& b) {
    joins_[a].insert(b);
    joins_[b].insert(a);
}

void StarSkyConstellation::joined_with(const std::string& a, std::set<std::string>& out) const {
    out.clear();
    if (const auto found = joins_.find(a); found != joins_.end())
        out = found->second;
}

bool StarSkyConstellation::is_complete() const {
    for (std::size_t i = 0; i + 1 < stars_.size(); ++i)
        if (!is_joined(stars_[i], stars_[i + 1]))
            return false;
    return true;
}

} // namespace orvex::brisvale

// The scene's marks: a set of mark names that scenario conditions test.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

#include <set>
#include <string>

namespace orvex::brisvale {

class KeyHolderSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    // u32 version 0, the marks.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    bool has_mark(const std::string& name) const { return marks_.count(name) != 0; }
    void set_mark(const std::string& name) { marks_.insert(name); }
    void reset_mark(const std::string& name) { marks_.erase(name); }
    const std::set<std::string>& marks() const { return marks_; }
    const std::string& name() const;

private:
    std::set<std::string> marks_;
};

} // namespace orvex::brisvale

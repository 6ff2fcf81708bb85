// Named stretches of play that may be skipped once enough time was spent
// in them.
#pragma once

#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <list>
#include <map>
#include <memory>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class BrisvaleScene;

class SkipableBlocksManager {
public:
    struct BlockData {
        float time = 0.0f;
        float elapsed = 0.0f;
        bool active = false;
        std::list<popcap_game::NamedPropertiesPtr> actions;
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };

    // The time is scaled by the game's difficulty.
    void enter(const std::string& name, float time);
    void leave(const std::string& name);
    void close(const std::string& name);
    // Closes the block, runs its actions and announces "skipable_block_skipped".
    void skip(const std::string& name);
    void update(float seconds);
    bool is_entered(const std::string& name) const;
    float progress(const std::string& name) const;
    bool is_ready(const std::string& name) const;
    void attach(BrisvaleScene* scene);
    void detach();

    // u32 0, the blocks (u32 count, then name, u32 0, time, elapsed, active),
    // the entered names (u32 count, then names).
    void write(io::OStream& os) const;
    void read(io::IStream& is);

    const std::map<std::string, BlockData>& blocks() const { return blocks_; }
    const std::list<std::string>& entered() const { return entered_; }

private:
    void bind_block(const std::string& name, BlockData& block);

    BrisvaleScene* scene_ = nullptr;
    std::map<std::string, BlockData> blocks_;
    std::list<std::string> entered_;
};

// "skipable_block_skipped": the block's name.
struct SkipableBlockAction : popcap_game::logic::BaseAction {
    SkipableBlockAction(std::string n);
    std::string name;
};

} // namespace orvex::brisvale

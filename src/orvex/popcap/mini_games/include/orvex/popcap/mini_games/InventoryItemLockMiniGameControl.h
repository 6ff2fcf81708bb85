// The inventory-item lock: an a3d animation "open_lock" whose named
// transformations are sockets; an inventory item of a socket's name dropped
// near that socket stays there, drawn centred on it. When every socket is
// filled the puzzle is complete and the host plays the opening.
#pragma once

#include "orvex/popcap/mini_games/BaseMiniGameControl.h"

#include <orvex/popcap/a3d/AnimationRender.h>

#include <m/geometry.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::popcap::mini_games {

class InventoryItemLockMiniGameControl : public BaseMiniGameControl {
public:
    struct ItemData {
        ImagePtr picture; // null when the mini-game has none
    };
    using ItemDataPtr = std::shared_ptr<ItemData>;

    struct SaveableData {
        std::set<std::string> placed; // items put into the lock
        std::set<std::string> needed; // the socket names

        // u32 version 0; placed, then needed, each a u32 count and the names
        // in ascending order.
        void write(io::OStream& os) const;
        // Clears each set before reading it; false when the stream failed.
        bool read(io::IStream& is);
    };
    using SaveableDataPtr = std::shared_ptr<SaveableData>;

    InventoryItemLockMiniGameControl();
    ~InventoryItemLockMiniGameControl() override;

    void on_draw(Sexy::Graphics* g) override;
    void init() override;

    void set_saveable_data(SaveableDataPtr data) { saveable_data_ = std::move(data); }
    const SaveableDataPtr& saveable_data() const { return saveable_data_; }
    // The host's placing of an inventory item at an absolute point.
    bool place_item(const std::string& item_name, math::Point2<int> point);
    // The lock and the placed items; also drawn by the host's completion picture.
    void draw(Sexy::Graphics& g);

    // The host advances it while the opening plays; null without "open_lock".
    const std::shared_ptr<a3d::AnimationRender>& render() const { return render_; }
    const std::map<std::string, ItemDataPtr>& item_pictures() const { return item_pictures_; }
    // The socket's named point at the render's time, rounded half away from
    // zero; needs the render's animation.
    math::Point2<int> socket_point(const std::string& name) const;

private:

    std::shared_ptr<a3d::AnimationRender> render_;
    SaveableDataPtr saveable_data_;
    std::map<std::string, ItemDataPtr> item_pictures_;
};

} // namespace orvex::popcap::mini_games

/*
 * Runs the pipe-turning puzzle as a scene object, from reading the level's grid and target chains
 * to leaving the scene after a correct submit. on_update() drives the course: it waits for the
 * scene's resources, builds the board, runs the start actions on a later update, and starts the
 * closing fade once submit() has set complete_. The fade's callback raises closed_, upon which
 * on_update() runs the final actions and removes the object. board_ outlives a detach, while the
 * control and the pictures are dropped and built again over it.
 */
#include "orvex/brisvale/PipesMiniGameSceneObject.h"

#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/MemoryImage.h>

#include <algorithm>

namespace orvex::brisvale {

namespace {

bool gone(const boost::shared_ptr<AlphaFaderImageRenderable>& fader) { return fader && fader->is_removed(); }

} // namespace

// Returns a new picture of the same size, turned a quarter clockwise. A picture with unequal sides
// would not fit its own size after the turn, so it comes back wholly transparent, as does one
// whose pixels cannot be locked.
std::shared_ptr<Sexy::MemoryImage> turn_picture_clockwise(Sexy::Image& picture) {
    const int w = picture.GetWidth(), h = picture.GetHeight();
    auto out = std::make_shared<Sexy::MemoryImage>(w, h);
    std::uint32_t* to = out->GetBits();
    if (!to) return out;
    std::fill(to, to + static_cast<std::size_t>(w) * h, 0u);
    if (w == h) {
        // Read through the picture's lock, so an image-link view reads its
        // rectangle of the texture (a purged picture stays purged).
        Sexy::Image::Lock lock(&picture, Sexy::Rect(0, 0, w, h), 1);
        if (const std::uint32_t* from = lock.mBits) {
            const std::size_t pitch = static_cast<std::size_t>(lock.mPitch) / 4;
            // Source row y becomes column w - 1 - y, and x becomes the row. With w = 3 the pixel
            // (0, 0) lands at column 2, row 0 and (2, 0) at column 2, row 2, so the top edge turns
            // into the right one.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) to[x * w + (w - 1 - y)] = from[y * pitch + x];
        }
    }
    out->BitsChanged();
    return out;
}

// Loads four base pictures and makes the other orientations by turning them. The key cell and the
// picture turn in step, so a look-up by a cell's sides finds the picture drawn for them. A base
// picture that is not found leaves its orientations out of the table.
void fill_pipe_pictures(PipePictureTable& table, const std::function<popcap_game::ImagePtr(const std::string&)>& find) {
    struct Piece {
        const char* name;
        std::array<std::int32_t, 4> codes; // up, right, down, left
        int copies;
    };
    // copies is the number of quarter turns after which the sides repeat: two for a straight pipe,
    // four for a corner or a T, one for the cross.
    static const Piece pieces[] = {
        {"/lr", {0, 1, 0, 1}, 2}, {"/rb", {0, 1, 1, 0}, 4}, {"/lrb", {0, 1, 1, 1}, 4}, {"/ltrb", {1, 1, 1, 1}, 1}};
    for (const Piece& piece : pieces) {
        popcap_game::ImagePtr picture = find(piece.name);
        if (!picture) continue;
        PipeCell cell;
        for (std::uint8_t d = 0; d < 4; ++d) cell.set_side(PipeDirection(d), piece.codes[d]);
        for (int i = 0; i < piece.copies; ++i) {
            table.set(cell, picture);
            cell.rotate(1);
            if (i + 1 < piece.copies) picture = turn_picture_clockwise(*picture);
        }
    }
}

PipesMiniGameSceneObject::PipesMiniGameSceneObject() = default;
PipesMiniGameSceneObject::PipesMiniGameSceneObject(std::string name) : BoardSceneObject(std::move(name)) {}
PipesMiniGameSceneObject::~PipesMiniGameSceneObject() {
    // A fade still drawn never calls back into a freed object.
    if (opening_fade_) opening_fade_->remove();
    if (closing_fade_) closing_fade_->remove();
    release_board();
}

void PipesMiniGameSceneObject::write(io::OStream& os) const {
    io::write_version(os, 1);
    os.write_string(name_);
    // A save taken while the scene still loads has no board yet.
    io::write_bool(os, board_ready_);
    board_.write(os);
    io::write_bool(os, complete_);
}

void PipesMiniGameSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 1, "PipesMiniGameSceneObject");
    is.read_string(name_);
    bool set_up = true;
    if (version >= 1) io::read_bool(is, set_up);
    const bool read = board_.read(is);
    io::read_bool(is, complete_);
    // Older records tell a board never set up by its 0 x 0 grid.
    if (version == 0 && read) set_up = board_.width() > 0 && board_.height() > 0;
    // A board never set up is read from the level and starts as new.
    board_ready_ = read && set_up;
    // This holds even when the board itself was refused: the level's board is then loaded, but
    // without the opening fade and the start actions.
    restored_ = set_up;
}

// Leaves board_ and board_ready_ alone, so create_board() can put a new view over the same cells.
// The null control_ is what makes on_update() build again.
void PipesMiniGameSceneObject::release_board() {
    tiles_.clear();
    control_.reset();
    board_holder_.reset();
    target_chains_holder_.reset();
    cell_holders_.clear();
}

void PipesMiniGameSceneObject::on_game_attached() {
    release_board();
    opening_fade_.reset();
    closing_fade_.reset();
    // A game without a hint object keeps its hints; the puzzle spends nothing then.
    hint_price_ = take_scene_input(*this, true, [this](const popcap_game::logic::BaseAction&) { return show_hint(); });
}

void PipesMiniGameSceneObject::on_game_detached() {
    take_scene_input(*this, false, {});
    if (opening_fade_) opening_fade_->remove();
    if (closing_fade_) closing_fade_->remove();
    opening_fade_.reset();
    closing_fade_.reset();
    // complete_ is kept, so a solved puzzle detached in mid-fade gets a new closing fade after the
    // next attach.
    closing_made_ = false;
    release_board();
}

float PipesMiniGameSceneObject::show_hint() {
    if (control_) control_->show_hint();
    return hint_price_;
}

void PipesMiniGameSceneObject::submit() {
    complete_ = board_.all_chains_connected();
    if (!complete_) run_mini_game_actions(*this, wrong_submit_actions_);
}

// Binds one property holder per cell, row by row. Each side is held to 0..20, so a size of 25 x -3
// gives a 20 x 0 grid without holders. The old holders go before new ones are bound, since their
// updaters carry columns and rows of the former grid.
void PipesMiniGameSceneObject::set_board_size(math::Dimensions2<int> size) {
    const auto side = [](int value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 20)); };
    board_.resize(side(size.width), side(size.height));
    const std::uint32_t width = board_.width(), height = board_.height();
    cell_holders_.clear();
    cell_holders_.reserve(static_cast<std::size_t>(width) * height);
    const std::string node = board_holder_->properties_name();
    for (std::uint32_t row = 0; row < height; ++row)
        for (std::uint32_t column = 0; column < width; ++column) {
            auto holder = std::make_shared<popcap::PopCapPropertyHolder>(
                node + "/y_" + std::to_string(row) + "/x_" + std::to_string(column), board_holder_->property_manager_id());
            cell_holders_.push_back(holder);
            holder->property("connectors", "0; 0; 0; 0",
                             properties::make_property_value_updater<const std::string&>(
                                 [this, column, row](const std::string& text) { set_connectors(text, column, row); }));
        }
}

// Takes exactly four numbers in PipeDirection order; a text with another count leaves the cell as
// it was. During the first build there is no control yet, and create_board() refreshes it
// afterwards.
void PipesMiniGameSceneObject::set_connectors(const std::string& text, std::uint32_t column, std::uint32_t row) {
    const std::vector<int> sides = properties::parse_int_list(text);
    if (sides.size() != 4 || column >= board_.width() || row >= board_.height()) return;
    PipeCell& cell = board_.cell(column, row);
    for (std::uint8_t d = 0; d < 4; ++d) cell.set_side(PipeDirection(d), sides[d]);
    if (control_) control_->refresh();
}

// Replaces the chains with those numbered from 1: a count of 2 reads target_1 and target_2. Zero
// or less leaves the board without chains. The holder of a chain lives for one pass of the loop,
// so its values are read once and have no updater.
void PipesMiniGameSceneObject::set_chain_count(int count) {
    count = std::min(count, static_cast<int>(PipesBoard::max_chains));
    board_.clear_chains();
    for (int k = 1; k <= count; ++k) {
        popcap::PopCapPropertyHolder chain(target_chains_holder_->properties_name() + "/target_" + std::to_string(k),
                                           target_chains_holder_->property_manager_id());
        TargetChain target;
        target.start = chain.point_property("start", {0, 0});
        target.end = chain.point_property("end", {0, 0});
        target.type = chain.int_property("type", 0);
        board_.add_chain(target);
    }
}

void PipesMiniGameSceneObject::create_board() {
    fill_pipe_pictures(tiles_, [this](const std::string& suffix) { return scene_image("mini_games/" + name_ + suffix); });
    const std::string node = board_properties_name(), manager = board_property_manager_id();
    // The level's board is read once: a scene left and entered again keeps
    // the player's turns. A saved board that was refused leaves it to be read.
    if (!board_ready_) {
        board_ready_ = true;
        // The holder is stored before its property is bound, because set_board_size() takes the
        // node name and manager from it. The chains' holder below is stored first for the same
        // reason.
        board_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(node + "/board", manager);
        board_holder_->dimensions_property("dimensions", {0, 0},
                                           properties::make_property_value_updater<math::Dimensions2<int>>(
                                               [this](math::Dimensions2<int> size) { set_board_size(size); }));
        target_chains_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(node + "/target_chains", manager);
        target_chains_holder_->int_property(
            "count", 0, properties::make_property_value_updater<int>([this](int count) { set_chain_count(count); }));
    }
    control_ = std::make_shared<PipesMiniGameControl>(this);
    if (popcap_game::logic::ActionDispatcher* dispatcher = action_dispatcher())
        dispatcher->dispatch(popcap_game::logic::AttachControlAction(control_.get(), 1, -1));
    control_->refresh();
    // restored_ stays false when the scene is left and entered again without a load, so the board
    // fades in again then; start_pending_ is what keeps the start actions from running twice.
    if (!restored_) {
        control_->update(0.0f);
        opening_fade_ = fade_board_in(*this, control_, fade_seconds, name_);
    }
    start_actions_holder_ = bind_action_list(node + "/on_start_actions", manager, start_actions_);
    actions_holder_ = bind_action_list(node + "/actions", manager, actions_);
    wrong_submit_actions_holder_ = bind_action_list(node + "/wrong_submit_actions", manager, wrong_submit_actions_);
}

void PipesMiniGameSceneObject::on_update(float seconds) {
    if (gone(opening_fade_)) opening_fade_.reset();
    if (gone(closing_fade_)) closing_fade_.reset();
    if (control_) {
        // create_board() sits in the other branch, so these actions run on an update after it,
        // when their list has been bound.
        if (start_pending_ && !restored_) {
            start_pending_ = false;
            run_mini_game_actions(*this, start_actions_);
        }
        control_->update(seconds);
    } else if (scene_resources_loaded(*this)) {
        create_board();
    }
    // complete_ can also come from a save, so the fade waits for the control it is made from.
    // closing_made_ keeps later updates from starting a second one.
    if (complete_ && control_ && !closing_made_) {
        closing_made_ = true;
        control_->stop_animations();
        closing_fade_ = fade_board_snapshot(*this, *control_, 1.0f, 0.0f, fade_seconds, [this] { closed_ = true; });
    }
    if (closed_ && scene()) {
        log_mini_game("complete", name_);
        run_mini_game_actions(*this, actions_);
        scene()->remove_object(this);
    }
}

} // namespace orvex::brisvale

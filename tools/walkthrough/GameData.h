// The game's data as the game reads it, from its packages, and the screen
// places of buttons, scene objects and inventory slots computed from it with
// the layout rules of the game's screens.
#pragma once

#include "Pictures.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace paklib {
class PakInterface;
}
namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

namespace walkthrough {

struct Point {
    int x = 0;
    int y = 0;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    Point centre() const { return {x + width / 2, y + height / 2}; }
};

class GameData {
public:
    // Mounts every package of the folder; the screen is the game's window size.
    GameData(const std::filesystem::path& packages, int screen_width, int screen_height);
    ~GameData();
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    std::size_t mounted() const { return mounted_; }
    // A packaged file's bytes; nothing when no package holds it.
    std::optional<std::vector<std::uint8_t>> read(const std::string& name) const;
    // A packaged XML document, read once; null when missing or malformed.
    const pugi::xml_document* xml(const std::string& name);
    // A packaged PNG picture, read once; empty when missing.
    const Picture& picture(const std::string& name);

    // The place to click of "<screen>/<node>..." (a node under root/gui of the
    // screens' properties); throws std::runtime_error saying what is missing.
    Rect button(const std::string& path);
    // The opaque pixel nearest to the middle of a scene object's picture, at
    // its place in the data, or at the place given (where the game moved it).
    Point object(const std::string& scene, const std::string& name, std::optional<Point> placed = std::nullopt);
    // The rectangle of inventory slot n (from 1) while the open panel shows
    // its first `shown` slots.
    Rect slot(int n, int shown);
    // The rectangle of a dialog's spot, "<dialog>/page_<n>/<spot>": its
    // "position" and "dimensions" in the scene's level file (else the common
    // scene's), moved by the dialog's own "position".
    Rect dialog(const std::string& scene, const std::string& path);
    // The rectangle of a key of the scene's keypad close-up ("0" to "9",
    // "submit", "backspace"): the close-up's "position" in the level file,
    // moved by the close-up frame's padding
    // (root/common/tooltips/zoomable_object/padding), the key's "position"
    // under objects/zoom/computer/enter_password/buttons, and as large as its
    // normal picture.
    // "close" is the close-up's close button: at the window's right edge (the
    // keypad's picture, enter_password@image, and the padding on both sides)
    // moved by "close_button_right_offset", as large as buttons/close_normal.
    Rect keypad(const std::string& scene, const std::string& key);
    // The place to press of a spot of a mini-game board, "<game>/<spot>", by
    // the board's rules; its type is the one the scene's start_mini_game of
    // that name gives. Places lie under root/scenes/<scene>/mini_games/<game>
    // of the level file, moved by the board's "position":
    // - shyup: "item_<n>", "item_<n>/target", "target" (the common target)
    //   and "box": the centre of their rectangle (the items' under "game"),
    //   moved by the game area's "position" too.
    // - find_differencies: "<object>", the opaque pixel nearest the middle of
    //   its picture (mini_games/<game>/<object> in the scene folder) at its
    //   "position" under "objects" (else in the folder's layer positions);
    //   "second_board/<object>" the same place on the second board, moved by
    //   the second board's position less the first's.
    // - star_sky: "<star>", the centre of its "position" and "dimensions"
    //   under "stars" (else in the layer positions of the stars' folder,
    //   stars@folder in the scene folder).
    // - swap_blocks: "y_<row>/x_<column>" (from 1) a cell's middle, with
    //   "/left", "/right", "/up" or "/down" a point inside it by that edge,
    //   where a press swaps it with that neighbour; cells as large as the
    //   first cell's block picture, from the "board" node's position.
    // - move_blocks: "cell_<column>_<row>" (from 0) a cell's middle; its side
    //   is the height of the first block's picture, from "board"'s position.
    // - pipes: "y_<row>/x_<column>" (from 0) a tile's middle from
    //   "board_offset"; "submit" the submit button (as large as
    //   buttons/pipes_normal).
    // - default: "complete" and "leave", the stand-in board's buttons.
    // An inventory_item_lock's sockets are named points of its animation:
    // the game logs where they lie (spot_place).
    Point board(const std::string& scene, const std::string& path);
    // The type the scene's start_mini_game of that name gives.
    std::string board_type(const std::string& scene, const std::string& game);
    // The node of an answer of a dialog's question spot,
    // "<dialog>/page_<n>/<spot>/<answer>", the answer one of the spot's
    // "answers" in the scene's level file (else the common scene's):
    // "root/scenes/<owner>/dialogs/<dialog>/page_<n>/<spot>/<answer>".
    std::string answer(const std::string& scene, const std::string& path);

private:
    // A game resource picture by its name ("buttons/exit_normal"): the
    // language's folder first, then the common one.
    const Picture& gui_picture(const std::string& name);
    // The attribute of root/<path> in the common properties, else in the language's.
    std::optional<std::string> property(const std::string& path, const char* attribute);
    Rect screen_rect(const std::string& screen);
    // The scene's pictures folder, "data/objects/<objects_folder>".
    std::string scene_folder(const std::string& scene);
    // The opaque pixel of a picture nearest to its middle.
    Point opaque_middle(const std::string& picture_name, const std::string& what);
    // The board spots of the boards that place them by their cells.
    Point swap_spot(const std::string& scene, const pugi::xml_node& host, const std::string& path,
                    const std::string& spot);
    Point move_spot(const std::string& scene, const pugi::xml_node& host, const std::string& path,
                    const std::string& spot);
    Point pipes_spot(const std::string& scene, const pugi::xml_node& host, const std::string& path,
                     const std::string& spot);

    std::unique_ptr<paklib::PakInterface> pak_;
    std::size_t mounted_ = 0;
    int screen_width_;
    int screen_height_;
    std::map<std::string, std::unique_ptr<pugi::xml_document>> documents_;
    std::map<std::string, Picture> pictures_;
};

// "x; y" (or "w; h") as two numbers.
std::optional<Point> pair_of(const std::string& text);

// Where the game last drew an answer, from its log's
// "Dialog answer shown: <node> at <x> <y> <width> <height>" lines.
std::optional<Rect> answer_place(const std::string& log, const std::string& node);

// Where the game last placed a board's spot "<game>/<spot>", from its log's
// "Mini-game spot: <game>/<spot> at <x> <y>" lines.
std::optional<Point> spot_place(const std::string& log, const std::string& path);

// Where a dropped object of a scene came to rest last, from the log's
// "Object dropped: <object> in <scene> at <x> <y>" lines.
std::optional<Point> dropped_place(const std::string& log, const std::string& scene, const std::string& object);

} // namespace walkthrough

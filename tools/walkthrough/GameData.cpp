/*
 * Turns names such as "options/close" or a mini-game's spot into window pixels, using the XML and
 * PNG files in the game's packages. The constructor mounts the packages; after that xml and
 * picture load files through read and keep the results in two maps, which the other methods share.
 * Most place methods walk to a node by a slash-separated path, parse its "x; y" text with pair_of
 * and add the offsets of whatever encloses it. A name or datum they can't do without ends in a
 * std::runtime_error. Three free functions read places from the text of the game's log instead.
 */
#include "GameData.h"

#include "paklib/PakInterface.h"

#include <pugixml.hpp>

#include <climits>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace walkthrough {

namespace {

// property asks these two files in this order, so a value in the common file hides the same one in
// the language's.
constexpr const char* common_properties = "xml/properties.xml";
constexpr const char* language_properties = "xml_en/properties_en.xml";

// The node at a relative path below a node.
pugi::xml_node node_at_below(pugi::xml_node node, const std::string& path) {
    // Empty parts are skipped, so "a//b" and "a/b/" lead where "a/b" and "a/b" do, and an empty
    // path gives the node itself. The walk stops at the first part that has no child and returns
    // the null node, which callers test.
    std::size_t start = 0;
    while (node && start < path.size()) {
        const std::size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) node = node.child(part.c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return node;
}

pugi::xml_node node_at(const pugi::xml_document& document, const std::string& path) {
    // The walk starts below the document element whatever its name, so paths here leave out the
    // leading "root/" that the error messages show.
    return node_at_below(document.document_element(), path);
}

// Only builds the exception; the caller has to throw it.
std::runtime_error missing(const std::string& what) { return std::runtime_error(what); }

// The options' check boxes, as large as their picture.
bool is_option_box(const std::string& name) {
    // button uses this for options without "dimensions"; another name on that screen goes on to
    // the window button's picture.
    return name == "full_screen" || name == "acceleration_3d" || name == "wide_screen" || name == "custom_cursor";
}

} // namespace

// strtol skips blanks before a number and stops at the first character after it, so "12; 34" gives
// 12 and 34, and "5;6;7" gives 5 and 6. Text without a semicolon, or with no number on either side
// of it, gives nothing; that is why callers can pass an empty string for a missing attribute.
std::optional<Point> pair_of(const std::string& text) {
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string::npos) return std::nullopt;
    const std::string first = text.substr(0, semicolon), second = text.substr(semicolon + 1);
    char* end = nullptr;
    const long x = std::strtol(first.c_str(), &end, 10);
    // strtol leaves end at the start of the text when it found no digits, which tells a missing
    // number from a real 0.
    if (end == first.c_str()) return std::nullopt;
    const long y = std::strtol(second.c_str(), &end, 10);
    if (end == second.c_str()) return std::nullopt;
    // Half the int range lets two such values be added without overflow. A number too long for
    // strtol comes back as the limit of long and is refused here too.
    if (x < INT_MIN / 2 || x > INT_MAX / 2 || y < INT_MIN / 2 || y > INT_MAX / 2) return std::nullopt;
    return Point{static_cast<int>(x), static_cast<int>(y)};
}

GameData::GameData(const fs::path& packages, int screen_width, int screen_height)
    : pak_(std::make_unique<paklib::PakInterface>()), screen_width_(screen_width), screen_height_(screen_height) {
    // With the error code, a folder that can't be opened yields an empty range instead of an
    // exception. mounted_ then stays 0, which a caller can see through mounted(). The extension is
    // compared exactly, so ".PAK" is passed over.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(packages, error))
        if (entry.path().extension() == ".pak" && pak_->add_pak_file(entry.path().string())) ++mounted_;
}

// Defined here and not in the header, because the unique_ptr members need the full PakInterface
// and xml_document types to delete them, and the header only declares those.
GameData::~GameData() = default;

// An empty packaged file gives an empty vector, while an unknown name gives nullopt, so test the
// optional and not the size.
std::optional<std::vector<std::uint8_t>> GameData::read(const std::string& name) const {
    if (!pak_->find_entry(name)) return std::nullopt;
    paklib::PackageFile* file = pak_->open(name.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    // Reads 64 KiB pieces until a read brings nothing; the last piece may be shorter, so only the
    // bytes received are appended.
    for (std::size_t got; (got = pak_->read(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    pak_->close(file);
    return bytes;
}

// A failed load is stored as a null pointer too, so a missing or malformed file is tried once and
// then answered from the map. Documents stay in the map as long as this object lives, which keeps
// the nodes that callers take from them valid.
const pugi::xml_document* GameData::xml(const std::string& name) {
    auto found = documents_.find(name);
    if (found == documents_.end()) {
        std::unique_ptr<pugi::xml_document> document;
        if (const auto bytes = read(name)) {
            document = std::make_unique<pugi::xml_document>();
            // load_buffer copies the bytes, so the vector may go at the end of this block. After a
            // parse error pugixml can leave a partial tree; the reset drops it so that callers see
            // null and not half a document.
            if (!document->load_buffer(bytes->data(), bytes->size())) document.reset();
        }
        found = documents_.emplace(name, std::move(document)).first;
    }
    return found->second.get();
}

// Returns a reference into the map. std::map doesn't move its elements when others are inserted,
// and callers rely on that: gui_picture, pipes_spot and keypad hold one picture while asking for
// the next. A container that moves its elements would leave them with dangling references.
const Picture& GameData::picture(const std::string& name) {
    auto found = pictures_.find(name);
    if (found == pictures_.end()) {
        Picture picture;
        if (const auto bytes = read(name)) picture = decode_png(*bytes);
        found = pictures_.emplace(name, std::move(picture)).first;
    }
    return found->second;
}

const Picture& GameData::gui_picture(const std::string& name) {
    // Names come without folder and extension: "buttons/close_normal" is looked for as
    // data_en/gui/buttons/close_normal.png, then as data/gui/buttons/close_normal.png. The
    // language wins here, the reverse of property's order.
    const Picture& language = picture("data_en/gui/" + name + ".png");
    return language.empty() ? picture("data/gui/" + name + ".png") : language;
}

std::optional<std::string> GameData::property(const std::string& path, const char* attribute) {
    // The search goes by attribute and not by node: a node in the common file that lacks the
    // attribute doesn't stop the language file from supplying it. An attribute that is present but
    // empty counts as found.
    for (const char* file : {common_properties, language_properties})
        if (const pugi::xml_document* document = xml(file))
            if (const pugi::xml_node node = node_at(*document, path))
                if (const pugi::xml_attribute value = node.attribute(attribute)) return std::string(value.value());
    return std::nullopt;
}

// The main menu and the game fill the window; every other screen is a pop-up
// centred on it, as large as its background picture (named by "background",
// else "<screen>/background"), else its "dimensions", else 640 x 480.
Rect GameData::screen_rect(const std::string& screen) {
    // These two names also get absolute positions in button, so a further full-window screen has
    // to be added in both places.
    if (screen == "main_menu" || screen == "interface") return {0, 0, screen_width_, screen_height_};
    const std::string node = "gui/" + screen;
    Point size{640, 480};
    if (const auto dimensions = property(node, "dimensions"))
        if (const auto d = pair_of(*dimensions)) size = *d;
    const std::string background = property(node, "background").value_or(screen + "/background");
    if (const Picture& picture = gui_picture(background); !picture.empty()) size = {picture.width, picture.height};
    // In a 1024 x 768 window a 640 x 480 pop-up starts at 512 - 320 = 192 and 384 - 240 = 144. A
    // pop-up larger than the window gets a negative corner.
    return {screen_width_ / 2 - size.x / 2, screen_height_ / 2 - size.y / 2, size.x, size.y};
}

// A button's size is its "dimensions"; the main menu's picture buttons take
// their normal picture's, the options' check boxes the check box picture's, a
// window button without dimensions the picture of its style's back.
Rect GameData::button(const std::string& path) {
    // The screen is the part before the first slash; the rest may hold further slashes and is used
    // as a path below the screen's node. The position is required, while the size is sought in
    // several places, ending in an exception when none has it.
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size())
        throw missing("a button is named \"<screen>/<button>\": " + path);
    const std::string screen = path.substr(0, slash);
    const std::string node = "gui/" + path;
    const auto position_text = property(node, "position");
    if (!position_text) throw missing("no position for root/" + node + " in the properties");
    const auto position = pair_of(*position_text);
    if (!position) throw missing("root/" + node + "@position is no \"x; y\": " + *position_text);
    Point size{0, 0};
    // Dimensions that don't parse are treated like absent ones, so the size then comes from a
    // picture.
    if (const auto dimensions = property(node, "dimensions"); dimensions && pair_of(*dimensions)) {
        size = *pair_of(*dimensions);
    } else if (screen == "options" && is_option_box(path.substr(slash + 1))) {
        const Picture& box = gui_picture("buttons/checkbox_normal");
        if (box.empty()) throw missing("no dimensions for root/" + node + " and no picture buttons/checkbox_normal");
        size = {box.width, box.height};
    } else if (screen == "main_menu") {
        const Picture& normal = gui_picture("buttons/" + path.substr(slash + 1) + "_normal");
        if (normal.empty()) throw missing("no dimensions and no picture buttons/" + path.substr(slash + 1) + "_normal");
        size = {normal.width, normal.height};
    } else {
        // The style is named by "skin_id", else "simple": the picture's name is then the
        // "normal_image" of common/window_buttons/simple/back.
        const std::string style = "common/window_buttons/" + property(node, "skin_id").value_or("simple") + "/back";
        const auto image = property(style, "normal_image");
        const Picture* back = image ? &gui_picture(*image) : nullptr;
        if (!back || back->empty()) throw missing("no dimensions for root/" + node + " and no window button picture");
        size = {back->width, back->height};
    }
    const Rect screen_area = screen_rect(screen);
    const bool absolute = screen == "main_menu" || screen == "interface";
    // Positions on a pop-up count from its corner. An 800 x 600 pop-up in a 1024 x 768 window
    // starts at 112, 84, so a button at "10; 20" lies at 122, 104.
    return {(absolute ? 0 : screen_area.x) + position->x, (absolute ? 0 : screen_area.y) + position->y, size.x, size.y};
}

std::string GameData::scene_folder(const std::string& scene) {
    // The scene must have a record in the scenario, but the record needs no "objects_folder":
    // without that attribute the folder has the scene's own name.
    const pugi::xml_document* scenario = xml("xml/scenario.xml");
    const pugi::xml_node record = scenario ? node_at(*scenario, "brisvale/scenario/scenes/" + scene) : pugi::xml_node();
    if (!record) throw missing("no scene \"" + scene + "\" in xml/scenario.xml");
    return "data/objects/" + std::string(record.attribute("objects_folder").as_string(scene.c_str()));
}

// An object of a sub-scene is named "<sub-scene>/<object>": its folder is
// the scene folder's sub_scenes/<sub-scene>, its level node lies under the
// scene's sub_scenes/<sub-scene>/objects.
Point GameData::object(const std::string& scene, const std::string& path, std::optional<Point> placed) {
    const std::size_t slash = path.find('/');
    const std::string sub_scene = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // At most one slash is allowed, with text on both sides of it, so sub-scenes can't be nested
    // in a name.
    if (name.empty() || name.find('/') != std::string::npos || (slash != std::string::npos && sub_scene.empty()))
        throw missing("an object is named \"<object>\" or \"<sub-scene>/<object>\": " + path);
    const std::string folder = scene_folder(scene) + (sub_scene.empty() ? "" : "/sub_scenes/" + sub_scene);
    const std::string objects =
        "scenes/" + scene + (sub_scene.empty() ? "" : "/sub_scenes/" + sub_scene) + "/objects/" + name;
    // The layer position is read first and the level file's "position" replaces it, so the order
    // of these two lookups decides which wins. A level position that is present but doesn't parse
    // clears the value, and the check below then throws.
    std::optional<Point> at;
    if (const pugi::xml_document* layers = xml(folder + "/layer_positions.xml"))
        if (const pugi::xml_node layer = node_at(*layers, name)) at = pair_of(layer.attribute("position").value());
    if (const pugi::xml_document* level = xml("xml/levels/" + scene + ".xml"))
        if (const pugi::xml_node object = node_at(*level, objects))
            if (const pugi::xml_attribute position = object.attribute("position")) at = pair_of(position.value());
    if (!at) throw missing("no position for object \"" + path + "\" of scene \"" + scene + "\"");
    // Comes after the check, so an object needs a position in the data even when the caller
    // supplies one.
    if (placed) at = placed;
    // The pixel counts from the picture's corner and is added to the object's place: a picture at
    // 200, 100 whose pixel is 15, 8 gives 215, 108.
    const Point found = opaque_middle(folder + "/" + name + ".png", "\"" + path + "\"");
    return {at->x + found.x, at->y + found.y};
}

// Tries every pixel and keeps the one with the smallest squared distance to the middle, which
// ranks pixels as the distance itself would. Alpha 128 and above counts as opaque.
Point GameData::opaque_middle(const std::string& picture_name, const std::string& what) {
    const Picture& picture = this->picture(picture_name);
    if (picture.empty()) throw missing("no picture " + picture_name);
    const int cx = picture.width / 2, cy = picture.height / 2;
    // -1 means that no opaque pixel has been met yet; a real distance is 0 or more.
    long best = -1;
    Point found{};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (picture.alpha(x, y) < 128) continue;
            const long d = static_cast<long>(x - cx) * (x - cx) + static_cast<long>(y - cy) * (y - cy);
            // The strict comparison keeps the first of equally near pixels, in rows from the top
            // and from left to right. In a 4 x 4 picture with the middle 2, 2 transparent and its
            // four neighbours opaque, the result is 2, 1.
            if (best < 0 || d < best) best = d, found = {x, y};
        }
    if (best < 0) throw missing("the picture of " + what + " has no opaque pixel");
    return found;
}

// Two nodes are needed: the mini-game's own under the scene, and a start_mini_game naming it,
// which may lie anywhere in the level file. The type comes from the second.
std::string GameData::board_type(const std::string& scene, const std::string& game) {
    const pugi::xml_document* level = xml("xml/levels/" + scene + ".xml");
    const pugi::xml_node host = level ? node_at(*level, "scenes/" + scene + "/mini_games/" + game) : pugi::xml_node();
    if (!host) throw missing("no mini-game \"" + game + "\" in scene \"" + scene + "\"");
    // The host check above has already ruled out a null level. The search runs depth first and
    // takes the first match; with no match, or no "type", the value is empty and the check below
    // throws.
    const pugi::xml_node start = level->document_element().find_node([&](const pugi::xml_node& node) {
        return std::string(node.name()) == "start_mini_game" && game == node.attribute("name").value();
    });
    const std::string type = start.attribute("type").value();
    if (type.empty()) throw missing("no start_mini_game of \"" + game + "\" in scene \"" + scene + "\"");
    return type;
}

Point GameData::board(const std::string& scene, const std::string& path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size())
        throw missing("a board's spot is named \"<game>/<spot>\": " + path);
    const std::string game = path.substr(0, slash), spot = path.substr(slash + 1);
    // Must come before the next line: board_type throws when the level file or the mini-game's
    // node is missing, so the document can be dereferenced there without a test.
    const std::string type = board_type(scene, game);
    const pugi::xml_node host = node_at(*xml("xml/levels/" + scene + ".xml"), "scenes/" + scene + "/mini_games/" + game);
    const auto position_of = [](const pugi::xml_node& node) {
        // A missing or unreadable position counts as 0, 0, so boards and areas may leave it out.
        return pair_of(node.attribute("position").value()).value_or(Point{});
    };
    const Point origin = position_of(host);
    // Adds the board's origin, an extra shift and half the size to the node's position. With
    // origin 100, 50, no shift, position "10; 20" and dimensions "30; 40" the centre is 125, 90.
    // Unlike an origin, the node's own position and dimensions are required.
    const auto centre_of = [&](const pugi::xml_node& node, Point moved) {
        const auto at = pair_of(node.attribute("position").value());
        const auto size = pair_of(node.attribute("dimensions").value());
        if (!node || !at || !size) throw missing("no position and dimensions for the spot \"" + path + "\"");
        return Point{origin.x + moved.x + at->x + size->x / 2, origin.y + moved.y + at->y + size->y / 2};
    };
    if (type == "shyup") {
        const pugi::xml_node area = host.child("game");
        // Items lie under "game" and other spots directly under the mini-game's node, yet both are
        // moved by the area's position. For "item_1/target" only the target's own position is
        // added, not that of item_1.
        const bool own = spot.rfind("item_", 0) == 0;
        return centre_of(node_at_below(own ? area : host, spot), position_of(area));
    }
    if (type == "find_differencies") {
        // An object's picture at its place on the board; "second_board/<object>"
        // is the same place on the second picture.
        const bool second = spot.rfind("second_board/", 0) == 0;
        const std::string name = second ? spot.substr(std::string("second_board/").size()) : spot;
        const std::string folder = scene_folder(scene) + "/mini_games/" + game;
        std::optional<Point> at;
        if (const pugi::xml_document* layers = xml(folder + "/layer_positions.xml"))
            if (const pugi::xml_node layer = node_at(*layers, name)) at = pair_of(layer.attribute("position").value());
        // As for scene objects, a position in the level file replaces the one from the layers.
        if (const pugi::xml_attribute position = host.child("objects").child(name.c_str()).attribute("position"))
            at = pair_of(position.value());
        if (name.empty() || !at) throw missing("no position for the object \"" + name + "\" of \"" + game + "\"");
        const Point found = opaque_middle(folder + "/" + name + ".png", "\"" + path + "\"");
        Point moved{};
        if (second) {
            const Point first = position_of(host.child("first_board")), other = position_of(host.child("second_board"));
            // With the first board at "20; 40" and the second at "420; 40" the shift is 400, 0,
            // added to the object's place on the first picture.
            moved = {other.x - first.x, other.y - first.y};
        }
        return {origin.x + at->x + found.x + moved.x, origin.y + at->y + found.y + moved.y};
    }
    if (type == "star_sky") {
        // A star's rectangle under "stars", else in its folder's layer positions.
        pugi::xml_node star = host.child("stars").child(spot.c_str());
        // Only the position decides whether the layers are asked. Their node then replaces the
        // star's completely, so the dimensions come from there as well.
        if (!pair_of(star.attribute("position").value()))
            if (const pugi::xml_document* layers =
                    xml(scene_folder(scene) + "/" + host.child("stars").attribute("folder").value() + "/layer_positions.xml"))
                star = node_at(*layers, spot);
        return centre_of(star, Point{});
    }
    // "bee_3" leads to bee_buttons/button_3. A spot without the "bee_" prefix falls through to the
    // exception at the end.
    if (type == "bee_rondo" && spot.rfind("bee_", 0) == 0) {
        // A bee "bee_<n>": its button's rectangle under "bee_buttons/button_<n>".
        const std::string number = spot.substr(std::string("bee_").size());
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            throw missing("a bee is named \"bee_<n>\": " + path);
        return centre_of(host.child("bee_buttons").child(("button_" + number).c_str()), Point{});
    }
    // These three boards have their places computed from cell numbers and picture sizes, each by
    // its own method.
    if (type == "swap_blocks") return swap_spot(scene, host, path, spot);
    if (type == "move_blocks") return move_spot(scene, host, path, spot);
    if (type == "pipes") return pipes_spot(scene, host, path, spot);
    if (type == "default") {
        // The stand-in board's two buttons, 100 x 30, centred, 300 and 265
        // pixels above the window's bottom edge.
        if (spot == "complete") return {screen_width_ / 2, screen_height_ - 300 + 15};
        if (spot == "leave") return {screen_width_ / 2, screen_height_ - 265 + 15};
        throw missing("a default board has the spots \"complete\" and \"leave\": " + path);
    }
    if (type == "inventory_item_lock") throw missing("the game tells where a lock's sockets lie, not its data");
    throw missing("the walkthrough knows no spots of a \"" + type + "\" board");
}

namespace {

// n of "<prefix><n>" for a number n of at least `lowest` (two digits at
// most), else -1.
int numbered(const std::string& word, const std::string& prefix, int lowest) {
    // With the prefix "y_", "y_12" gives 12 and "y_07" gives 7, while "y_" and "y_123" give -1.
    // The limit of two digits also keeps atoi far from overflow.
    if (word.rfind(prefix, 0) != 0 || word.size() == prefix.size() || word.size() > prefix.size() + 2) return -1;
    const std::string digits = word.substr(prefix.size());
    // Tested before atoi, which would otherwise accept a sign or ignore letters after the number.
    if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int n = std::atoi(digits.c_str());
    return n < lowest ? -1 : n;
}

// The words of a spot's path.
std::vector<std::string> words_of(const std::string& spot) {
    std::vector<std::string> words;
    std::istringstream parts(spot);
    // getline yields no word after a trailing slash but does yield an empty one between two
    // slashes, which numbered later refuses.
    for (std::string word; std::getline(parts, word, '/');) words.push_back(word);
    return words;
}

} // namespace

// A swap table's cell "y_<row>/x_<column>" (counted from 1, as the table's
// nodes) is its middle; "y_<row>/x_<column>/<side>" lies inside that cell by
// its left, right, upper or lower edge, where the board offers the swap with
// the neighbour on that side. Cells are as large as the first cell's block.
Point GameData::swap_spot(const std::string& scene, const pugi::xml_node& host, const std::string& path,
                          const std::string& spot) {
    // Checks the words first, then the cell against the table, and only then loads the block's
    // picture that gives the cell size. The table's corner is the position of the "board" node;
    // the mini-game node's own position isn't added.
    const std::vector<std::string> words = words_of(spot);
    const int row = words.size() >= 2 ? numbered(words[0], "y_", 1) : -1;
    const int column = words.size() >= 2 ? numbered(words[1], "x_", 1) : -1;
    const std::string side = words.size() == 3 ? words[2] : std::string();
    const bool sided = side == "left" || side == "right" || side == "up" || side == "down";
    if (row < 0 || column < 0 || words.size() > 3 || (words.size() == 3 && !sided))
        throw missing("a swap table's spot is \"y_<row>/x_<column>[/left|right|up|down]\": " + path);
    const Point size = pair_of(host.attribute("table_dim").value()).value_or(Point{3, 3});
    // Cells count from 1, so the last column equals size.x; table_dim holds columns first, then
    // rows, and is 3 x 3 when absent.
    if (column > size.x || row > size.y) throw missing("the swap table has no cell " + path);
    const std::string first = host.child("table").child("y_1").child("x_1").attribute("type").as_string("block_1");
    const Picture& block = picture(scene_folder(scene) + "/mini_games/" + host.name() + "/" + first + ".png");
    if (block.empty()) throw missing("no picture of the swap table's first block " + first);
    const Point at = pair_of(host.child("board").attribute("position").value()).value_or(Point{});
    const int w = block.width, h = block.height;
    // Starts at the cell's middle, and a side moves just one of the two coordinates to an eighth
    // from that edge. With w = 80, "left" gives 10 and "right" gives 80 - 1 - 10 = 69.
    Point in{w / 2, h / 2};
    if (side == "left") in.x = w / 8;
    if (side == "right") in.x = w - 1 - w / 8;
    if (side == "up") in.y = h / 8;
    if (side == "down") in.y = h - 1 - h / 8;
    // With the board at x 100 and blocks 80 wide, "y_1/x_2/left" has x = 100 + 80 + 10 = 190.
    return {at.x + (column - 1) * w + in.x, at.y + (row - 1) * h + in.y};
}

// A sliding-blocks field's cell "cell_<column>_<row>" (counted from 0, as
// the blocks' "ix" and "iy") is its middle. Its side is the height of the
// first block's picture ("<name>_<length>").
Point GameData::move_spot(const std::string& scene, const pugi::xml_node& host, const std::string& path,
                          const std::string& spot) {
    // Split at the last underscore: "cell_2_1" becomes "cell_2" and "1", that is column 2 and row
    // 1. Mind the order, which is the reverse of the other cell boards' row first.
    const std::size_t split = spot.rfind('_');
    const std::string head = split == std::string::npos ? spot : spot.substr(0, split);
    const int column = numbered(head, "cell_", 0);
    // numbered wants a prefix, so the bare digits are given an "r" to reuse its checks.
    const int row = split == std::string::npos ? -1 : numbered("r" + spot.substr(split + 1), "r", 0);
    if (column < 0 || row < 0) throw missing("a sliding-blocks field's spot is \"cell_<column>_<row>\": " + path);
    const Point size = pair_of(host.attribute("table_dim").value()).value_or(Point{3, 3});
    // Cells count from 0 here, so a column equal to size.x is already outside.
    if (column >= size.x || row >= size.y) throw missing("the field has no cell " + path);
    std::istringstream items(host.attribute("items").value());
    std::string item;
    // Just the first name of the semicolon list is needed, as one block's picture gives the cell
    // size for the whole field.
    std::getline(items, item, ';');
    item.erase(0, item.find_first_not_of(" \t"));
    // For a name of blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased and the empty check below catches it.
    item.erase(item.find_last_not_of(" \t") + 1);
    // The length, 2 when not given, is part of the picture's file name: an item "red" of length 3
    // has the picture red_3.png.
    const int length = host.child("items").child(item.c_str()).attribute("length").as_int(2);
    const Picture& block =
        picture(scene_folder(scene) + "/mini_games/" + host.name() + "/" + item + "_" + std::to_string(length) + ".png");
    if (item.empty() || block.empty()) throw missing("no picture of the field's first block \"" + item + "\"");
    const Point at = pair_of(host.child("board").attribute("position").value()).value_or(Point{});
    const int side = block.height;
    // With the board at "10; 20" and a side of 50, "cell_2_1" gives 10 + 100 + 25 = 135 and 20 +
    // 50 + 25 = 95.
    return {at.x + column * side + side / 2, at.y + row * side + side / 2};
}

// A pipes board's tile "y_<row>/x_<column>" (counted from 0, as its nodes) is
// its middle, from the board's offset in tiles as large as its pictures; its
// submit button "submit" is as large as the button's picture.
Point GameData::pipes_spot(const std::string& scene, const pugi::xml_node& host, const std::string& path,
                           const std::string& spot) {
    // Here the origin is the mini-game node's own position, where the swap and sliding boards use
    // that of their "board" node.
    const Point board = pair_of(host.attribute("position").value()).value_or(Point{});
    if (spot == "submit") {
        const Picture& button = gui_picture("buttons/pipes_normal");
        if (button.empty()) throw missing("no picture buttons/pipes_normal");
        const Point at = pair_of(host.child("submit").attribute("position").value()).value_or(Point{});
        return {board.x + at.x + button.width / 2, board.y + at.y + button.height / 2};
    }
    const std::vector<std::string> words = words_of(spot);
    const int row = words.size() == 2 ? numbered(words[0], "y_", 0) : -1;
    const int column = words.size() == 2 ? numbered(words[1], "x_", 0) : -1;
    if (row < 0 || column < 0) throw missing("a pipes board's spot is \"y_<row>/x_<column>\" or \"submit\": " + path);
    // Without dimensions the board counts as 0 x 0 and refuses every tile, unlike the 3 x 3
    // default of the other two cell boards.
    const Point size = pair_of(host.child("board").attribute("dimensions").value()).value_or(Point{});
    if (column >= size.x || row >= size.y) throw missing("the pipes board has no tile " + path);
    // The first of the four pictures that exists gives the tile size. The loop goes on asking for
    // the others, and the pointer stays good because the picture map doesn't move its elements.
    const Picture* tile = nullptr;
    for (const char* form : {"lr", "rb", "lrb", "ltrb"})
        if (const Picture& p = picture(scene_folder(scene) + "/mini_games/" + host.name() + "/" + form + ".png");
            !tile && !p.empty())
            tile = &p;
    if (!tile) throw missing("no tile pictures for the pipes board \"" + std::string(host.name()) + "\"");
    const Point offset = pair_of(host.attribute("board_offset").value()).value_or(Point{});
    // With the board at "100; 50", an offset of "10; 10" and tiles 40 x 40, "y_1/x_2" gives 100 +
    // 10 + 80 + 20 = 210 and 50 + 10 + 40 + 20 = 120.
    return {board.x + offset.x + column * tile->width + tile->width / 2,
            board.y + offset.y + row * tile->height + tile->height / 2};
}

// Where slot n stands while the open panel shows its first `shown` slots: the
// show controller moves the panel to its bottom edge (its y plus its height)
// less the top of the last slot shown.
Rect GameData::slot(int n, int shown) {
    const std::string inventory = "gui/interface/inventory";
    // A missing property becomes an empty string, which pair_of turns into nothing, so the one
    // check below covers absent and unreadable values alike.
    const auto base = pair_of(property(inventory, "position").value_or(""));
    const auto panel = pair_of(property(inventory, "dimensions").value_or(""));
    const std::string slot_path = inventory + "/slots/slot_";
    const auto at = pair_of(property(slot_path + std::to_string(n), "position").value_or(""));
    const auto size = pair_of(property(slot_path + std::to_string(n), "dimensions").value_or(""));
    const auto last = pair_of(property(slot_path + std::to_string(shown), "position").value_or(""));
    if (!base || !panel || !at || !size || !last) throw missing("no place for inventory slot " + std::to_string(n));
    // With the panel at y -200, 300 high, and the last shown slot at y 200, the panel moves to
    // -200 + 300 - 200 = -100. That slot then stands at y 100, the panel's former bottom edge.
    // Only y changes; x keeps the panel's own.
    const int shown_y = base->y + panel->y - last->y;
    return {base->x + at->x, shown_y + at->y, size->x, size->y};
}

Rect GameData::dialog(const std::string& scene, const std::string& path) {
    // The dialog's name is the part before the first slash. Without a slash it equals the whole
    // path, which names no spot, so both owners are skipped and the last line throws.
    const std::string name = path.substr(0, path.find('/'));
    // The scene's own level is asked before the common one. The first that holds the spot decides:
    // if its position or dimensions are unusable the method throws and doesn't try the other.
    for (const std::string& owner : {scene, std::string("common_scene")}) {
        const pugi::xml_document* level = xml("xml/levels/" + owner + ".xml");
        const std::string dialogs = "scenes/" + owner + "/dialogs/";
        const pugi::xml_node spot = level ? node_at(*level, dialogs + path) : pugi::xml_node();
        if (!spot || name == path) continue;
        const auto at = pair_of(spot.attribute("position").value());
        const auto size = pair_of(spot.attribute("dimensions").value());
        if (!at || !size) throw missing("no position and dimensions for the dialog spot \"" + path + "\"");
        const auto origin = pair_of(node_at(*level, dialogs + name).attribute("position").value()).value_or(Point{});
        // Only the dialog's position is added to the spot's; one on the page node between them has
        // no effect.
        return {origin.x + at->x, origin.y + at->y, size->x, size->y};
    }
    throw missing("no dialog spot \"" + path + "\" in scene \"" + scene + "\" or the common scene");
}

std::string GameData::answer(const std::string& scene, const std::string& path) {
    // Split at the last slash, since the answer is the final word and the spot's path before it
    // contains slashes itself.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size())
        throw missing("an answer is \"<dialog>/page_<n>/<spot>/<answer>\": " + path);
    const std::string spot_path = path.substr(0, slash), name = path.substr(slash + 1);
    for (const std::string& owner : {scene, std::string("common_scene")}) {
        const pugi::xml_document* level = xml("xml/levels/" + owner + ".xml");
        const std::string dialogs = "scenes/" + owner + "/dialogs/";
        const pugi::xml_node spot = level ? node_at(*level, dialogs + spot_path) : pugi::xml_node();
        if (!spot) continue;
        std::istringstream answers(spot.attribute("answers").value());
        std::string listed;
        // The names are trimmed before comparing, so "yes; no" offers "yes" and "no". The match is
        // exact and case counts.
        while (std::getline(answers, listed, ';')) {
            listed.erase(0, listed.find_first_not_of(" \t"));
            listed.erase(listed.find_last_not_of(" \t") + 1);
            if (listed == name) return "root/" + dialogs + path;
        }
        // Thrown inside the loop on purpose of order: a spot found in the scene hides a spot of
        // the same path in the common scene, even if only the latter lists the answer.
        throw missing("the spot \"" + spot_path + "\" has no answer \"" + name + "\"");
    }
    throw missing("no question spot \"" + spot_path + "\" in scene \"" + scene + "\" or the common scene");
}

namespace {

// The numbers after the mark on the last line of the log that holds the mark
// followed by exactly `count` numbers that the test accepts.
std::optional<std::vector<int>> last_numbers(const std::string& log, const std::string& mark, std::size_t count,
                                             bool (*accepted)(const std::vector<int>&)) {
    // A later line that fits replaces the earlier result, while one that doesn't fit leaves it
    // alone, so a damaged last line falls back to the one before.
    std::optional<std::vector<int>> found;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find(mark);
        if (at == std::string::npos) continue;
        std::istringstream numbers(line.substr(at + mark.size()));
        std::vector<int> read(count);
        bool whole = true;
        // After the first failed number the && skips the remaining reads, and whole stays false.
        for (int& n : read) whole = whole && static_cast<bool>(numbers >> n);
        std::string rest;
        // The attempt to read one more word must fail, so "10 20 30" isn't taken for two numbers.
        // Blanks at the end, a carriage return included, do no harm.
        if (whole && !(numbers >> rest) && accepted(read)) found = std::move(read);
    }
    return found;
}

} // namespace

std::optional<Rect> answer_place(const std::string& log, const std::string& node) {
    // Lines with a zero or negative width or height are passed over, so an earlier line with a
    // real size still counts.
    const auto sized = [](const std::vector<int>& n) { return n[2] > 0 && n[3] > 0; };
    // The " at " closes the mark, so a node ending in "/yes" doesn't match a line about "/yes_2".
    if (const auto n = last_numbers(log, "Dialog answer shown: " + node + " at ", 4, sized))
        return Rect{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
    return std::nullopt;
}

std::optional<Point> spot_place(const std::string& log, const std::string& path) {
    // Any pair is accepted, negative coordinates included.
    const auto any = [](const std::vector<int>&) { return true; };
    if (const auto n = last_numbers(log, "Mini-game spot: " + path + " at ", 2, any)) return Point{(*n)[0], (*n)[1]};
    return std::nullopt;
}

std::optional<Point> dropped_place(const std::string& log, const std::string& scene, const std::string& object) {
    const auto any = [](const std::vector<int>&) { return true; };
    // Object and scene are both part of the mark, so a drop of the same object in another scene
    // isn't picked up.
    if (const auto n = last_numbers(log, "Object dropped: " + object + " in " + scene + " at ", 2, any))
        return Point{(*n)[0], (*n)[1]};
    return std::nullopt;
}

Rect GameData::keypad(const std::string& scene, const std::string& key) {
    const pugi::xml_document* level = xml("xml/levels/" + scene + ".xml");
    const pugi::xml_node objects = level ? node_at(*level, "scenes/" + scene + "/objects") : pugi::xml_node();
    // Takes the first direct child of the scene's objects with this content type. It gives the
    // window's place, while the keys and the keypad's picture are read from
    // objects/zoom/computer/enter_password.
    const pugi::xml_node close_up = objects.find_child_by_attribute("content_type", "print_password");
    if (!close_up) throw missing("no keypad close-up (content_type \"print_password\") in scene \"" + scene + "\"");
    const auto window = pair_of(close_up.attribute("position").value());
    if (!window) throw missing("no position for the close-up \"" + std::string(close_up.name()) + "\"");
    const std::string look = "common/tooltips/zoomable_object";
    if (key == "close") {
        // The window is as wide as the keypad's picture and the frame's
        // padding (else its border) on both sides; the button lies at its
        // right edge moved by the offset.
        const pugi::xml_node keypad = objects.child("zoom").child("computer").child("enter_password");
        const Picture& content = picture(scene_folder(scene) + "/" + keypad.attribute("image").value() + ".png");
        if (content.empty()) throw missing("no keypad picture for the close-up \"" + std::string(close_up.name()) + "\"");
        const auto side = [&](const char* which) {
            // Padding comes first, then border, then 0, decided for the left and the right side
            // separately.
            return std::atoi(property(look + "/padding", which).value_or(property(look + "/border", which).value_or("0")).c_str());
        };
        const int width = side("left") + content.width + side("right");
        const Point offset = pair_of(property(look, "close_button_right_offset").value_or("")).value_or(Point{});
        const Picture& button = gui_picture("buttons/close_normal");
        if (button.empty()) throw missing("no picture buttons/close_normal");
        // With the window at x 100, a picture 200 wide, 10 of padding on both sides and an x
        // offset of -30, the button starts at 100 + 220 - 30 = 290.
        return {window->x + width + offset.x, window->y + offset.y, button.width, button.height};
    }
    const bool digit = key.size() == 1 && key[0] >= '0' && key[0] <= '9';
    if (!digit && key != "submit" && key != "backspace")
        throw missing("a keypad key is a digit, \"submit\", \"backspace\" or \"close\", not \"" + key + "\"");
    // A digit has two names: key "7" is the node button_7 but the picture
    // buttons/number_button_7_normal. The other keys use their own name for both.
    const std::string button = digit ? "button_" + key : key;
    const pugi::xml_node node = objects.child("zoom").child("computer").child("enter_password").child("buttons").child(
        button.c_str());
    const auto at = pair_of(node.attribute("position").value());
    if (!at) throw missing("no position for the keypad key \"" + button + "\"");
    // Point starts at 0, 0, so a side without a padding property adds nothing; the border isn't
    // consulted for the keys.
    Point padding;
    if (const auto left = property("common/tooltips/zoomable_object/padding", "left")) padding.x = std::atoi(left->c_str());
    if (const auto top = property("common/tooltips/zoomable_object/padding", "top")) padding.y = std::atoi(top->c_str());
    const Picture& picture = gui_picture("buttons/" + (digit ? "number_button_" + key : key) + "_normal");
    if (picture.width == 0) throw missing("no picture for the keypad key \"" + button + "\"");
    return {window->x + padding.x + at->x, window->y + padding.y + at->y, picture.width, picture.height};
}

} // namespace walkthrough

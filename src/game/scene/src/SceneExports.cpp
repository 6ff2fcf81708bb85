/*
 * Two exports of scene content to disk. The first turns the objects of the scene's current
 * sub-scene into PSD layers: containers are collected, objects are sorted by depth, and container
 * items go into a shared group instead of the top level. The second reads the level XML files,
 * matches image resources to object nodes, writes the pictures as PNG files and hands the texts to
 * an HTML report grouped by scene and sub-scene. The exports share no state, and each writes its
 * main file only when it has something to put in it.
 */
#include "orvex/brisvale/SceneExports.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include "orvex/brisvale/SceneDesignAids.h"

#include <d3d/framework/ImageFiles.h>
#include <m/file_system.h>
#include <m/text.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/xml/Document.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/ResourcesWalker.h>
#include <paklib/PakInterface.h>
#include <orvex/popcap/PSD.h>
#include <orvex/popcap/utils.h>
#include <sexy/MemoryImage.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace orvex::brisvale {

namespace {

// Stored once per item name, so the items of one container share the same group pointer and end up
// in the same PSD group.
struct ContainerData {
    boost::shared_ptr<ContainerSceneObject> container;
    boost::shared_ptr<popcap::PSDLayersGroup> group;
};

// Hands back the same object when the image already is a memory image, so the caller may be
// sharing pixels with the scene; other images are copied. A null image gives a null result, which
// the caller uses to detect an absent picture or shadow.
std::shared_ptr<Sexy::MemoryImage> memory_picture(const popcap_game::ImagePtr& image) {
    if (!image) return {};
    if (auto memory = std::dynamic_pointer_cast<Sexy::MemoryImage>(image)) return memory;
    return popcap::copy_to_memory_image(image.get());
}

// Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 128 and 1.0 becomes 255.
std::uint8_t opacity_of(float alpha) {
    return static_cast<std::uint8_t>(static_cast<int>(alpha * 255.0f + 0.5f) % 256);
}

} // namespace

// Replaces whatever the list held and keeps the containers in the scene's object order.
void collect_containers(std::vector<boost::shared_ptr<ContainerSceneObject>>& list, const BrisvaleScene& scene) {
    list.clear();
    for (std::size_t i = 0; i < scene.ordered_objects_count(); ++i)
        if (auto container = boost::dynamic_pointer_cast<ContainerSceneObject>(scene.ordered_object_at(i)))
            list.push_back(container);
}

void export_scene_to_psd(const BrisvaleScene& scene) {
    std::vector<boost::shared_ptr<RenderableSceneObject>> objects = collect_renderable_scene_objects(scene);
    std::vector<boost::shared_ptr<ContainerSceneObject>> containers;
    collect_containers(containers, scene);
    std::map<std::string, ContainerData> items;
    for (const auto& container : containers) {
        auto group = boost::make_shared<popcap::PSDLayersGroup>(container->name());
        // The lookup goes from item name to container. If two containers list the same name, the
        // later one replaces the earlier.
        for (const std::string& name : container->items()) items[name] = {container, group};
    }
    // The sort has to be stable so that objects with equal depth keep the order in which they were
    // collected.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const auto& a, const auto& b) { return a->deep_level() < b->deep_level(); });

    std::vector<popcap::BasePSDLayerPtr> layers;
    std::set<std::string> placed;
    for (const auto& object : objects) {
        // Fader and frame objects are left out of the document.
        if (boost::dynamic_pointer_cast<ContainerFaderSceneObject>(object) ||
            boost::dynamic_pointer_cast<ContainerFrameSceneObject>(object))
            continue;
        const SceneObjectRenderablePtr& renderable = object->renderable();
        if (!renderable || !renderable->has_picture() || object->sub_scene() != scene.current_sub_scene()) continue;
        const auto* picture = dynamic_cast<const SceneObjectRenderable*>(renderable.get());
        if (!picture) continue;
        const auto main = memory_picture(picture->image());
        // A picture under 2 pixels in either direction is skipped, and its shadow goes with it.
        if (!main || main->GetWidth() < 2 || main->GetHeight() < 2) continue;
        const auto shadow = memory_picture(picture->shadow_image());

        const auto found = items.find(object->name());
        const ContainerData* entry = found == items.end() ? nullptr : &found->second;
        // A group enters the layer list when its first item in depth order is met, and the set
        // keeps it from being added again. Items added to the group later still appear, because
        // the list holds a shared pointer to it. The group itself starts hidden, whatever the
        // visibility of its items.
        if (entry && placed.insert(entry->group->name()).second) {
            entry->group->set_visible(false);
            layers.push_back(entry->group);
        }
        // For container items, visibility comes from the container's list of hidden items, not
        // from the renderable.
        const bool item_visible = entry ? !entry->container->has_hidden_item(object->name()) : true;

        auto layer = boost::make_shared<popcap::PSDLayer>();
        layer->set_image(main);
        layer->set_name(object->name());
        layer->set_position(object->position());
        layer->set_visible(picture->is_visible());
        layer->set_opacity(opacity_of(object->alpha()));
        // The shadow is added before its picture, so it comes first in the group or in the
        // top-level list.
        if (shadow) {
            auto shadow_layer = boost::make_shared<popcap::PSDLayer>();
            shadow_layer->set_image(shadow);
            shadow_layer->set_name(object->name() + "_shadow");
            const math::Vector2<int> offset = picture->shadow_offset();
            // The shadow offset is relative to the picture: a picture at (100, 50) with offset (4,
            // 6) has its shadow at (104, 56).
            shadow_layer->set_position({layer->position().x + offset.x, layer->position().y + offset.y});
            shadow_layer->set_visible(entry ? item_visible : layer->visible());
            if (entry)
                entry->group->add(shadow_layer);
            else
                layers.push_back(shadow_layer);
        }
        if (entry) {
            // Replaces the visibility taken from the renderable above, so the picture and its
            // shadow agree for container items.
            layer->set_visible(item_visible);
            entry->group->add(layer);
        } else {
            layers.push_back(layer);
        }
    }
    // With no layers the function returns before any folder or file is created.
    if (layers.empty()) return;
    // Scene "hall" with sub-scene "desk" gives psd_scenes/hall_desk.psd; with no sub-scene it
    // gives psd_scenes/hall.psd.
    std::string file = "psd_scenes/" + scene.name();
    if (!scene.current_sub_scene().empty()) file += "_" + scene.current_sub_scene();
    file += ".psd";
    create_directories(file);
    const math::Dimensions2<int> size = design_screen_size();
    popcap::save_psd(size.width, size.height, layers, file);
}

namespace {

const std::string levels_folder = "xml/levels";

// Lists bare file names without the folder, so callers must prepend levels_folder. No match gives
// an empty list.
std::vector<std::string> level_file_names() {
    std::vector<std::string> names;
    paklib::FindData data;
    const std::string pattern = levels_folder + "/*.xml";
    paklib::FindHandle handle = pak_find_first(pattern.c_str(), &data);
    if (handle == paklib::invalid_find_handle) return names;
    // The first match is already in data when the loop starts, so it has to be handled before the
    // next one is requested.
    do {
        if (!(data.attributes & paklib::file_attribute_directory)) names.push_back(data.file_name);
    } while (pak_find_next(handle, &data));
    pak_find_close(handle);
    return names;
}

// Without a skin the key itself is returned as wide text, so a report can still be produced.
std::wstring display_text(const std::string& key) {
    popcap::Skin* skin = popcap::skin();
    return skin ? skin->text(key) : widen(key, code_page_utf8);
}

// The entries of one sub-scene of a level ("" for the scene itself).
std::vector<SceneObjectsHtmlEntry> named_objects(const popcap::xml::Document& document, const std::string& scene,
                                                 const std::string& sub_scene) {
    std::vector<SceneObjectsHtmlEntry> entries;
    const std::string scene_node = "root/scenes/" + scene;
    const std::string objects_node = sub_scene.empty()
                                         ? scene_node + "/objects"
                                         : scene_node + "/" + popcap_game::sub_scenes_folder() + "/" + sub_scene + "/objects";
    // A scene or sub-scene without an objects node has no entries, and the resource walk is
    // avoided.
    if (!document.find_node(objects_node)) return entries;
    popcap_game::ResourcesWalkerUseLang walker(popcap_game::scene_data_folder(scene, sub_scene),
                                               popcap_game::data_folder(), popcap_game::localized_data_folder());
    walker.walk("", "", "*");
    const std::string folder = scene + (sub_scene.empty() ? "" : "/" + sub_scene);
    const std::string sub_prefix = popcap_game::sub_scenes_folder() + "/" + sub_scene + "/";
    for (const popcap_game::ResourceInfo& resource : walker.list()) {
        if (resource.kind != popcap_game::resource_image) continue;
        std::string rest = resource.name;
        // Resource names inside a sub-scene may carry the sub-scene folder as a prefix. It is cut
        // off because objects_node already includes that part of the path.
        if (!sub_scene.empty() && rest.rfind(sub_prefix, 0) == 0) rest = rest.substr(sub_prefix.size());
        const popcap::xml::NodePtr node = document.find_node(objects_node + "/" + rest);
        std::string type;
        // Resources without a matching node, and nodes of another object type, are passed over.
        // The null test must come first, as the attribute is read from the node.
        if (!node || !popcap::xml::get_attribute(node, "object_type", type) || type != "item_by_name") continue;
        const std::string picture = folder + "/" + node->name + ".png";
        // If the image cannot be loaded no PNG is written, but the entry is still added with its
        // text and picture path.
        if (const ImageLib::ImagePtr image = ImageLib::get_image(resource.path, true)) {
            const std::string file = "object_names/images/" + picture;
            create_directories(file);
            ImageLib::WritePNGImage(file, *image);
        }
        SceneObjectsHtmlEntry entry;
        // The path is relative to the object_names folder, where the HTML file lies:
        // object_names/images/hall/key.png is referred to as images/hall/key.png.
        entry.image = "images/" + picture;
        entry.object_name = node->name;
        // For object "key" in sub-scene "desk" of "hall" this gives
        // root/object_names/hall/desk/@key.
        entry.key = "root/object_names/" + folder + "/@" + node->name;
        entry.text = display_text(entry.key);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

void export_object_names_html() {
    create_directories("object_names/images/fake.txt");
    SceneObjectsHtmlReport report;
    for (const std::string& file_name : level_file_names()) {
        // The file name without its extension is used as the scene's node name, so hall.xml must
        // hold its data under root/scenes/hall.
        const std::string scene = file_name.substr(0, file_name.rfind('.'));
        popcap::xml::Document document;
        if (!document.load(levels_folder + "/" + file_name)) continue;
        // The empty first name stands for the scene itself, so the scene and its sub-scenes go
        // through the same loop.
        std::vector<std::string> sub_scenes{""};
        if (const popcap::xml::NodePtr node =
                document.find_node("root/scenes/" + scene + "/" + popcap_game::sub_scenes_folder()))
            for (const popcap::xml::NodePtr& child : node->children) sub_scenes.push_back(child->name);
        for (const std::string& sub_scene : sub_scenes) {
            std::vector<SceneObjectsHtmlEntry> entries = named_objects(document, scene, sub_scene);
            // Empty results get no section. The key is "hall" for the scene itself and
            // "hall::desk" for a sub-scene.
            if (!entries.empty()) report[sub_scene.empty() ? scene : scene + "::" + sub_scene] = std::move(entries);
        }
    }
    if (!report.empty()) write_scene_objects_html("object_names/object_names.html", report);
}

} // namespace orvex::brisvale

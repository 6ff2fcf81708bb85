// Helpers of the toolkit's control tests: a scratch folder with a skin built
// from a document, a language file, pictures and fonts of a manifest; a
// widget manager with the screen system for synthetic input.
#pragma once

#include "orvex/popcap/LanguageText.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/a3d/Animation.h"
#include "orvex/popcap/ScreenSystem.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/resources/ImageResources.h"
#include "orvex/popcap/resources/ResourceManifest.h"
#include "resources/GroupResourceManager.h"

#include <sexy/ImageLib.h>
#include <sexy/MemoryImage.h>
#include <sexy/WidgetManager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace guitest {

namespace fs = std::filesystem;

inline void write_file(const fs::path& file, const std::string& text) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::uint32_t pixel(Sexy::MemoryImage& image, int x, int y) {
    return image.GetBits()[y * image.GetWidth() + x];
}

// A skin over files written into a scratch folder that is the current
// folder while the test runs.
class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/popcap_controls_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(folder_);
        Sexy::register_image_font_loaders(grm_);
        grm_.start("", "", 0, false);
        orvex::resources::set_resource_manager(&grm_);
    }
    void TearDown() override {
        orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
        selecter_.reset();
        orvex::popcap::destroy_skin();
        orvex::popcap::detail::reset_language_texts();
        orvex::popcap::set_skin_document_path("");
        orvex::popcap::set_language_text_path("");
        orvex::popcap::set_resource_manifest_path("properties/resources.xml");
        resources_.reset();
        orvex::resources::set_resource_manager(nullptr);
        grm_.stop();
        std::error_code error;
        fs::current_path(previous_, error);
        fs::remove_all(folder_, error);
    }

    // A picture of the manifest, every pixel one 0xAARRGGBB value or the given pixels.
    void add_image(const std::string& id, int width, int height, std::uint32_t argb) {
        add_image(id, width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb));
    }
    void add_image(const std::string& id, int width, int height, const std::vector<std::uint32_t>& pixels) {
        const std::string file = "data/pic" + std::to_string(manifest_.size()) + ".png";
        fs::create_directories("data");
        ASSERT_TRUE(ImageLib::WritePNGImage(file, pixels.data(), width, height, width * 4));
        manifest_ += "<Image id=\"" + id + "\" path=\"" + file.substr(0, file.size() - 4) + "\"/>\n";
    }
    // A system font of the manifest.
    void add_font(const std::string& id, const std::string& face, int size) {
        manifest_ += "<Font id=\"" + id + "\" path=\"!sys:" + face + "\" size=\"" + std::to_string(size) + "\"/>\n";
    }
    // Builds the skin from the document body, the language body and the manifest.
    orvex::popcap::Skin& make_skin(const std::string& document, const std::string& texts = std::string()) {
        write_file("skin.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>" + document + "</root>\n");
        write_file("xml_en/en.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>" + texts + "</root>\n");
        write_file("xml/resources.xml", "<?xml version=\"1.0\"?>\n<ResourceManifest><Resources id=\"Test\">\n" +
                                            manifest_ + "</Resources></ResourceManifest>\n");
        orvex::popcap::set_skin_document_path("skin.xml");
        orvex::popcap::set_language_text_path("xml_en/en.xml");
        orvex::popcap::set_resource_manifest_path("xml/resources.xml");
        resources_ = std::make_unique<Sexy::ResourceManager>();
        orvex::popcap::create_skin(resources_.get());
        orvex::popcap::skin()->load_resources("Test");
        return *orvex::popcap::skin();
    }

    // The common and the language property managers over the given bodies of
    // "common.xml" and "lang.xml", and further managers by id and file.
    void use_property_managers(const std::string& common, const std::string& lang,
                               const std::map<std::string, std::string>& others = {}) {
        write_file("common.xml", "<root>" + common + "</root>");
        write_file("lang.xml", "<root>" + lang + "</root>");
        selecter_ = std::make_shared<orvex::popcap::PropertyManagerSelecter>();
        orvex::popcap::PropertyManagerSelecter::set_instance(selecter_);
        selecter_->register_property_manager(orvex::popcap::common_property_manager_id, "common.xml");
        selecter_->register_property_manager(orvex::popcap::lang_property_manager_id, "lang.xml");
        for (const auto& [id, body] : others) {
            write_file(id + ".xml", "<root>" + body + "</root>");
            selecter_->register_property_manager(id, id + ".xml");
        }
    }
    // The property of a set of a manager, null when missing.
    orvex::properties::Property* property_of(const std::string& manager_id, const std::string& set_name,
                                              const std::string& name) {
        orvex::properties::PropertyManager* manager = selecter_ ? selecter_->find(manager_id) : nullptr;
        orvex::properties::Properties* set = manager ? manager->find_properties(set_name) : nullptr;
        return set ? set->property(name) : nullptr;
    }

    std::shared_ptr<orvex::popcap::PropertyManagerSelecter> selecter_;
    orvex::resources::GroupResourceManager grm_;
    std::unique_ptr<Sexy::ResourceManager> resources_;
    std::string manifest_;
    fs::path folder_, previous_;
};

// A 10 x 10 square of one colour at the origin, lasting `length` seconds.
inline std::shared_ptr<orvex::popcap::a3d::Animation> square_animation(std::uint32_t argb = 0xFFFFFFFFu,
                                                                        float length = 0) {
    auto texture = std::make_shared<Sexy::MemoryImage>(1, 1);
    texture->Fill(argb);
    auto object = std::make_shared<orvex::popcap::a3d::Object>();
    object->kind = orvex::popcap::a3d::Object::static_mesh;
    object->material.diffuse_map.texture = texture;
    object->material.diffuse = Sexy::Color(255, 255, 255, 255);
    object->mesh.vertices = {{0, 0, 0, 0, 0, 0}, {10, 0, 0, 1, 0, 0}, {10, -10, 0, 1, 1, 0}, {0, -10, 0, 0, 1, 0}};
    object->mesh.indices = {0, 1, 2, 0, 2, 3};
    if (length > 0) object->transformation.set_end(length);
    auto animation = std::make_shared<orvex::popcap::a3d::Animation>();
    animation->objects.push_back(object);
    return animation;
}

// A widget manager whose input reaches the controls as events.
struct Screen {
    Screen() {
        manager.mWidth = 1024;
        manager.mHeight = 768;
    }
    void move(int x, int y) { manager.MouseMove(x, y); }
    void press(int x, int y) { manager.MouseDown(x, y, 1); }
    void release(int x, int y) { manager.MouseUp(x, y, 1); }
    void double_press(int x, int y) { manager.MouseDown(x, y, 2); }
    void wheel(int notches) { manager.MouseWheel(notches); }

    Sexy::WidgetManager manager;
    orvex::popcap::ScreenSystem system{&manager, nullptr};
};

} // namespace guitest

// Property managers for the spot and button tests: a common and a language
// manager over scratch files published through the selecter, edits as the
// design-mode editor makes them, and loaders of named fonts and pictures.
#pragma once

#include "../../orvex/popcap/DataTestSupport.h"
#include <TestFont.h>

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/ResourceLoaders.h>
#include <orvex/properties/PropertyView.h>

#include <sexy/MemoryImage.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace property_test {

namespace popcap = orvex::popcap;
namespace properties = orvex::properties;

// Fonts by name; every request is counted.
class NamedFonts : public popcap::FontLoader {
public:
    std::shared_ptr<Sexy::Font> load(const std::string& name) override {
        ++requests[name];
        const auto found = fonts.find(name);
        return found == fonts.end() ? nullptr : found->second;
    }
    std::map<std::string, std::shared_ptr<test_kit::TestFont>> fonts;
    std::map<std::string, int> requests;
};

// Pictures by name; each is a memory image whose file path is its name.
class NamedImages : public popcap::ImageLoader {
public:
    std::shared_ptr<Sexy::Image> load(const std::string& name) override {
        ++requests[name];
        const auto found = images.find(name);
        return found == images.end() ? nullptr : found->second;
    }
    // A picture of one colour.
    std::shared_ptr<Sexy::MemoryImage> add(const std::string& name, int width, int height,
                                           std::uint32_t colour = 0xFFFFFFFFu) {
        auto image = std::make_shared<Sexy::MemoryImage>(width, height);
        image->mFilePath = name;
        image->Fill(colour);
        images[name] = image;
        return image;
    }
    std::map<std::string, std::shared_ptr<Sexy::MemoryImage>> images;
    std::map<std::string, int> requests;
};

class PropertyFixture : public ::testing::Test {
protected:
    void TearDown() override {
        properties::destroy_property_value_selecters();
        popcap::PropertyManagerSelecter::set_instance(nullptr);
        selecter_.reset();
    }
    // Both managers over documents with these children of their root.
    void managers(const std::string& common, const std::string& lang) {
        datatest::write_file("common.xml", "<root>" + common + "</root>");
        datatest::write_file("lang.xml", "<root>" + lang + "</root>");
        selecter_ = std::make_shared<popcap::PropertyManagerSelecter>();
        popcap::PropertyManagerSelecter::set_instance(selecter_);
        selecter_->register_property_manager(popcap::common_property_manager_id, "common.xml");
        selecter_->register_property_manager(popcap::lang_property_manager_id, "lang.xml");
    }
    static properties::Property* property(const char* manager, const std::string& set, const std::string& name) {
        properties::PropertyManager* m = popcap::property_manager(manager);
        properties::Properties* p = m ? m->find_properties(set) : nullptr;
        return p ? p->own_property(name) : nullptr;
    }
    // The property's text, "<none>" when the set holds no such property.
    static std::string value(const char* manager, const std::string& set, const std::string& name) {
        properties::Property* p = property(manager, set, name);
        return p ? p->value() : "<none>";
    }
    // Changes the property as the design-mode editor would.
    static void edit(const char* manager, const std::string& set, const std::string& name, const std::string& text) {
        properties::Property* p = property(manager, set, name);
        ASSERT_NE(p, nullptr) << name;
        p->set_value(text);
    }

    // The choices design mode offers for a property; empty when none.
    static std::vector<std::string> choices(const std::string& set, const std::string& name) {
        std::vector<std::string> out;
        properties::PropertyValueSelecters* selecters = properties::property_value_selecters();
        auto* list = selecters ? dynamic_cast<properties::StringListPropertyValueSelecter*>(
                                     selecters->get(set, name).get())
                               : nullptr;
        for (std::size_t i = 0; list && i < list->size(); ++i) out.push_back(list->value(i));
        return out;
    }

    datatest::Scratch scratch_;
    std::shared_ptr<popcap::PropertyManagerSelecter> selecter_;
    std::shared_ptr<NamedFonts> fonts_ = std::make_shared<NamedFonts>();
    std::shared_ptr<NamedImages> images_ = std::make_shared<NamedImages>();
};

} // namespace property_test

// Design-mode editing of dialog definitions: a missing definition copied from
// the default dialog, and pages inserted or deleted through the property
// window's context menu, renumbering every page reference of the definition.
#include "orvex/popcap_game/gui/DialogManager.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/properties/PropertyHolder.h>

#include <win/user.h>

#include <cctype>
#include <charconv>
#include <optional>

namespace orvex::popcap_game::gui {

namespace {

constexpr const char* default_dialog = "root/common/default_dialog";
constexpr const char* insert_command = "Insert Page";
constexpr const char* delete_command = "Delete Page";

// Leading blanks, an optional sign, the digits up to the first other
// character; 0 without digits. used tells how many characters the number took.
std::int32_t leading_number(std::string_view text, std::size_t& used) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    used = error == std::errc::invalid_argument ? 0 : static_cast<std::size_t>(end - text.data());
    return value;
}

// The whole text as an integer (blanks around it allowed).
std::optional<std::int32_t> whole_number(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    if (begin < end && text[begin] == '+') ++begin;
    std::int32_t value = 0;
    const auto [rest, error] = std::from_chars(text.data() + begin, text.data() + end, value);
    if (begin == end || error != std::errc() || rest != text.data() + end) return std::nullopt;
    return value;
}

// The page a node belongs to and the rest of its name after the page part;
// tail is the text of the page part after its number ("_old" of "page_2_old"),
// kept when the number changes.
struct PagePart {
    std::int32_t number = 0;
    std::string rest;
    std::string tail;
};

std::optional<PagePart> page_part(const std::string& node, const std::string& dialog_path) {
    const std::string prefix = dialog_path + "/page_";
    if (!node.starts_with(prefix)) return std::nullopt;
    const std::size_t slash = node.find('/', prefix.size());
    const std::string_view number = std::string_view(node).substr(prefix.size(), slash - prefix.size());
    std::size_t used = 0;
    const std::int32_t value = leading_number(number, used);
    return PagePart{value, slash == std::string::npos ? std::string() : node.substr(slash),
                    std::string(number.substr(used))};
}

struct CollectedNode {
    properties::PropertyManager* manager = nullptr;
    std::string name;
    PagePart page;
    bool renumber = false;
    std::vector<std::pair<std::string, std::string>> values;
};

// False when a holder is bound under the path.
bool unbound_below(const properties::PropertyManager& manager, const std::string& path) {
    for (const properties::PropertyHolder* holder : manager.holders())
        if (holder->properties() && holder->properties_name().starts_with(path)) return false;
    return true;
}

// The page nodes of the dialog in its manager (those past index marked) and
// in the language manager (only those past index).
std::vector<CollectedNode> collect_pages(properties::PropertyManager& dialog_manager,
                                         properties::PropertyManager& language, const std::string& path,
                                         std::int32_t index) {
    std::vector<CollectedNode> nodes;
    for (properties::PropertyManager* manager : {&dialog_manager, &language})
        for (const properties::PropertiesPtr& set : manager->sets()) {
            const std::optional<PagePart> page = page_part(set->name(), path);
            if (!page) continue;
            const bool later = page->number > index;
            if (manager == &language && !later) continue;
            CollectedNode node{manager, set->name(), *page, later, {}};
            for (const properties::Property* p : set->property_list()) node.values.emplace_back(p->name(), p->own_value());
            nodes.push_back(std::move(node));
        }
    return nodes;
}

// The "_actions" node's page number k ("/page_" + k just before the first
// "_actions") and where its digits lie.
struct ActionsPage {
    std::int32_t number;
    std::size_t begin;
    std::size_t end;
};

std::optional<ActionsPage> actions_page(const std::string& name) {
    const std::size_t actions = name.find("_actions");
    if (actions == std::string::npos) return std::nullopt;
    std::size_t begin = actions;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1]))) --begin;
    if (begin == actions || begin < 6 || name.compare(begin - 6, 6, "/page_") != 0) return std::nullopt;
    std::int32_t number = 0;
    std::from_chars(name.data() + begin, name.data() + actions, number);
    return ActionsPage{number, begin, actions};
}

// Removes the nodes, then makes them again under the names and with the
// values that change gives; a node whose change answers false is dropped.
template <class Change>
void rewrite(std::vector<CollectedNode>& nodes, Change change) {
    for (const CollectedNode& node : nodes) node.manager->remove_properties(node.name);
    for (CollectedNode& node : nodes) {
        std::string name = node.name;
        if (!change(node, name)) continue;
        properties::Properties* set = node.manager->create_properties(name);
        if (!set) continue;
        for (const auto& [key, value] : node.values) {
            if (properties::Property* own = set->own_property(key)) own->set_value(value);
            else set->add_property(std::make_shared<properties::Property>(key, value));
        }
        node.manager->set_modified();
    }
}

// The dialog's "pages_count" property, when it reads as a number.
properties::Property* pages_count(properties::PropertyManager& manager, const std::string& path,
                                  std::int32_t& value) {
    properties::Properties* dialog = manager.find_properties(path);
    properties::Property* count = dialog ? dialog->own_property("pages_count") : nullptr;
    const std::optional<std::int32_t> read = count ? whole_number(count->value()) : std::nullopt;
    if (!read) return nullptr;
    value = *read;
    return count;
}

// Copies every set of from named below the prefix into to, the prefix replaced.
void copy_sets(properties::PropertyManager& from, properties::PropertyManager& to, const std::string& prefix,
               const std::string& name) {
    for (const properties::PropertiesPtr& set : from.sets()) {
        if (!set->name().starts_with(prefix)) continue;
        const std::string target = name + std::string(set->name().substr(prefix.size()));
        properties::Properties* copy = to.find_properties(target);
        if (!copy) copy = to.create_properties(target);
        if (!copy) continue;
        for (const properties::Property* p : set->property_list()) {
            if (properties::Property* own = copy->own_property(p->name())) own->set_value(p->own_value());
            else copy->add_property(std::make_shared<properties::Property>(p->name(), p->own_value()));
        }
        to.set_modified();
    }
}

// Steps shared by insertion and deletion: both managers found, no holder
// bound under the dialog, its page nodes collected and "pages_count" moved
// by step (a deletion keeps at least one page). False, changing nothing,
// when any of them fails.
bool collect_for_change(const DialogManager::InsertDeletePageData& request, std::int32_t step,
                        std::vector<CollectedNode>& nodes) {
    properties::PropertyManager* own = popcap::property_manager(request.property_manager_id);
    properties::PropertyManager* language = popcap::lang_property_manager();
    if (!own || !language) return false;
    if (!unbound_below(*own, request.path) || !unbound_below(*language, request.path)) return false;
    nodes = collect_pages(*own, *language, request.path, request.page_index);
    if (nodes.empty()) return false;
    std::int32_t count = 0;
    properties::Property* count_property = pages_count(*own, request.path, count);
    if (!count_property || (step < 0 && count <= 1)) return false;
    count_property->set_value(std::to_string(count + step));
    return true;
}

bool confirmed(const char* text, const char* caption) {
    return MessageBoxA(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

} // namespace

void DialogManager::create_definition(const PushedDialog& dialog) {
    properties::PropertyManager* own = popcap::property_manager(dialog.property_manager_id);
    if (!own || own->find_properties(dialog.name)) return;
    if (properties::PropertyManager* common = popcap::common_property_manager())
        copy_sets(*common, *own, default_dialog, dialog.name);
    if (properties::PropertyManager* language = popcap::lang_property_manager())
        copy_sets(*language, *language, default_dialog, dialog.name);
}

std::int32_t DialogManager::shown_page_of(const std::string& node_path) const {
    if (!control_) return 0;
    const std::optional<PagePart> page = page_part(node_path, control_->name());
    return page && page->rest.empty() ? page->number : 0;
}

void DialogManager::fill_property_menu(const std::string& node_path, std::vector<std::string>& entries) {
    if (shown_page_of(node_path) == 0) return;
    entries.emplace_back(insert_command);
    entries.emplace_back(delete_command);
}

void DialogManager::on_property_menu(const std::string& command, const std::string& node_path) {
    const bool insert = command == insert_command;
    if (!insert && command != delete_command) return;
    const std::int32_t page = shown_page_of(node_path);
    if (page == 0) return;
    const bool yes = insert ? confirmed("Вставить страницу?", "Вставка страницы")
                            : confirmed("Удалить страницу?", "Удаление страницы");
    if (!yes) return;
    auto request = std::make_shared<InsertDeletePageData>(
        InsertDeletePageData{control_->name(), control_->property_manager_id(), page - 1});
    (insert ? pending_insert_ : pending_delete_) = std::move(request);
}

void DialogManager::insert_page(const InsertDeletePageData& request) {
    const std::int32_t index = request.page_index;
    std::vector<CollectedNode> nodes;
    if (!collect_for_change(request, 1, nodes)) return;
    const std::string prefix = request.path + "/page_";
    rewrite(nodes, [&](CollectedNode& node, std::string& name) {
        if (node.renumber) name = prefix + std::to_string(node.page.number + 1) + node.page.tail + node.page.rest;
        if (const std::optional<ActionsPage> k = actions_page(name); k && k->number >= index + 1)
            name.replace(k->begin, k->end - k->begin, std::to_string(k->number + 1));
        for (auto& [key, value] : node.values)
            if (key == "die_on_page")
                if (const std::optional<std::int32_t> i = whole_number(value); i && *i >= index + 1)
                    value = std::to_string(*i + 1);
        return true;
    });
    on_page_inserted(request.path, request.property_manager_id, index);
}

void DialogManager::delete_page(const InsertDeletePageData& request) {
    const std::int32_t index = request.page_index;
    std::vector<CollectedNode> nodes;
    if (!collect_for_change(request, -1, nodes)) return;
    const std::string prefix = request.path + "/page_";
    const std::int32_t deleted = index + 1;
    rewrite(nodes, [&](CollectedNode& node, std::string& name) {
        if (node.page.number == deleted) return false;
        if (node.page.number > deleted)
            name = prefix + std::to_string(node.page.number - 1) + node.page.tail + node.page.rest;
        if (const std::optional<ActionsPage> k = actions_page(name)) {
            if (k->number == deleted) return false;
            if (k->number > deleted) name.replace(k->begin, k->end - k->begin, std::to_string(k->number - 1));
        }
        for (auto& [key, value] : node.values)
            if (key == "die_on_page")
                if (const std::optional<std::int32_t> i = whole_number(value); i && *i >= deleted)
                    value = std::to_string(*i - 1);
        return true;
    });
    on_page_deleted(request.path, request.property_manager_id, index);
}

} // namespace orvex::popcap_game::gui

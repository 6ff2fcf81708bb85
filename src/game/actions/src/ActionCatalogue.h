// The action types the reader knows: each type's keys with their forms,
// defaults and design-mode value lists.
#pragma once

#include <string>
#include <vector>

namespace orvex::brisvale::catalogue {

enum class Form { text, boolean, integer, real, point };

// The value lists the property window offers for a key.
enum class Editor {
    none,
    material_objects,
    containers,
    circles,
    inventory_items_held,
    global_inventory_items,
    scenes,
    scenes_current_all, // scenes, then "current" and "all"
    cursors,
    mini_games,
    task_contexts,
    fixed, // the choices text
};

struct Key {
    const char* name;
    Form form;
    const char* default_text; // in the key's text form
    Editor editor = Editor::none;
    const char* choices = nullptr;
};

struct Type {
    const char* name;
    std::vector<Key> keys;
    // "marked_for_hint_conditions" defaults to "false".
    bool hint_conditions_false = false;
};

// The 89 types in the reader's order.
const std::vector<Type>& types();
// Null for a type outside the catalogue.
const Type* find(const std::string& name);

} // namespace orvex::brisvale::catalogue

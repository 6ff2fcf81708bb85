/*
 * Keeps a process-wide registry in which a factory becomes findable by class name when it is
 * constructed, and through register_type also supplies the stored name of a C++ type. The name map
 * points at the newest factory of each name and next_ leads on to older ones, while the type map
 * lists its entries oldest first. The destructor takes back the name and the entries of the type
 * held in type_. A miss in find gives null; raising FactoryExc is a separate step, left to
 * throw_factory_exception.
 */
#include "m/factory.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <typeindex>
#include <vector>

namespace orvex {

namespace {

// Stored names by C++ type: the registrations of each type in order; the
// oldest living one gives the name.
using TypeNames = std::vector<std::pair<const AbstractFactory*, std::string>>;

std::unordered_map<std::type_index, TypeNames>& type_names() {
    static auto* map = new std::unordered_map<std::type_index, TypeNames>();
    return *map;
}

// Constant-initialized, so it is already valid when static factories in other translation units
// register before this one's dynamic initialization.
std::uint64_t type_names_version = 0;

} // namespace

std::unordered_map<std::string, AbstractFactory*>& factory_map() {
    // Never destroyed: factories in other translation units unregister during
    // static destruction in any order.
    static auto* map = new std::unordered_map<std::string, AbstractFactory*>();
    return *map;
}

AbstractFactory::AbstractFactory(const char* class_name) : name_(class_name ? class_name : "") {
    if (name_.empty())
        return;
    auto& map = factory_map();
    // A duplicate name is no error: try_emplace leaves the old entry, and this factory then
    // becomes the head of the chain. Registering A, B, C under one name gives C -> B -> A, and
    // find returns C.
    auto [it, inserted] = map.try_emplace(name_, this);
    if (!inserted) {
        next_ = it->second;
        it->second = this;
    }
}

AbstractFactory::~AbstractFactory() {
    // Type entries go first: a factory without a name can still have registered a type, and the
    // early return below would skip them.
    if (type_) {
        ++type_names_version;
        auto& names = type_names();
        auto it = names.find(std::type_index(*type_));
        if (it != names.end()) {
            std::erase_if(it->second, [this](const auto& entry) { return entry.first == this; });
            if (it->second.empty())
                names.erase(it);
        }
    }
    if (name_.empty())
        return;
    auto& map = factory_map();
    auto it = map.find(name_);
    if (it == map.end())
        return;
    if (it->second == this) {
        // The next older factory takes the name over: with C -> B -> A, destroying C makes find
        // return B again.
        if (next_)
            it->second = next_;
        else
            map.erase(it);
        return;
    }
    // Not the newest of its chain: unlink it from the chain.
    for (AbstractFactory* f = it->second; f; f = f->next_) {
        if (f->next_ == this) {
            f->next_ = next_;
            break;
        }
    }
}

// Meant for one type per factory, since type_ holds a single type and the destructor erases
// entries under that one alone.
void AbstractFactory::register_type(const std::type_info& type) {
    ++type_names_version;
    type_ = &type;
    type_names()[std::type_index(type)].emplace_back(this, name_);
}

// Raw storage only, no constructor runs; with nothrow, exhausted memory comes back as null, which
// the caller has to check.
void* AbstractFactory::allocate() { return ::operator new(object_size(), std::nothrow); }

void AbstractFactory::deallocate(void* memory) { ::operator delete(memory); }

io::Object* AbstractFactory::as_object(void*) const { return nullptr; }

AbstractFactory* AbstractFactory::find(const std::string& class_name) {
    auto& map = factory_map();
    auto it = map.find(class_name);
    if (it != map.end())
        return it->second;
    // The exact spelling wins; the long namespace spellings are tried only after it misses, so
    // "windows::Button" can find a factory registered as "win::Button".
    std::string normalized = class_name;
    if (normalize_class_name(normalized)) {
        it = map.find(normalized);
        if (it != map.end())
            return it->second;
    }
    return nullptr;
}

AbstractFactory* AbstractFactory::find(const char* class_name) {
    return find(std::string(class_name ? class_name : ""));
}

bool normalize_class_name(std::string& name) {
    static const std::pair<const char*, const char*> spellings[] = {
        {"windows::", "win::"},     {"graphics::", "g::"}, {"mathematics::", "math::"},
        {"scene_graph::", "sg::"}, {"direct3d::", "d3d::"},
    };
    bool replaced = false;
    for (const auto& [from, to] : spellings) {
        const std::string long_form = from;
        const std::string short_form = to;
        // The search resumes behind the inserted short form, so replaced text is not scanned again
        // for the same spelling: "graphics::graphics::Pen" becomes "g::g::Pen".
        for (std::size_t pos = name.find(long_form); pos != std::string::npos;
             pos = name.find(long_form, pos + short_form.size())) {
            name.replace(pos, long_form.size(), short_form);
            replaced = true;
        }
    }
    return replaced;
}

std::string stored_class_name(const std::type_info& type) {
    auto& names = type_names();
    auto it = names.find(std::type_index(type));
    if (it != names.end() && !it->second.empty())
        return it->second.front().second;
    return "class " + readable_type_name(type);
}

// Goes up with each type registration and its removal, so an unchanged value means names obtained
// from stored_class_name still hold.
std::uint64_t stored_names_version() { return type_names_version; }

FactoryExc::FactoryExc(const std::string& class_name, int code)
    : class_name_(class_name), code_(code) {
    char message[message_capacity];
    // snprintf cuts a long name to fit the buffer; class_name_ is set from the full one.
    std::snprintf(message, sizeof message, "Factory<%s> not found", class_name.c_str());
    set_message(message);
}

namespace {

[[noreturn]] void throw_factory_exception_at(const std::string& class_name, int line) {
    FactoryExc exc(class_name, 0);
    if (trace_throw(SourceLocation{"src/orvex/AbstractFactory", line,
                                   "orvex::throw_factory_exception"},
                    exc))
        debug_break();
    throw exc;
}

} // namespace

void throw_factory_exception(const char* class_name) {
    throw_factory_exception_at(class_name ? class_name : "", 301);
}

void throw_factory_exception(const std::string& class_name) {
    throw_factory_exception_at(class_name, 306);
}

} // namespace orvex

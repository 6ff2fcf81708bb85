// Class factories: one per serialisable class, registered under the class's
// stored name ("class orvex::popcap::a3d::Material") in a process-wide map.
// Object streams create objects by the stored name; the copy context copies
// objects through them.
//
// Stored names are given explicitly, never taken from the compiler's RTTI, so
// files read the same whatever compiler wrote them. Register a class with one
// line at namespace scope in its .cpp file, naming it fully qualified and
// without leading "::":
//
//     ORVEX_REGISTER_CLASS(orvex::brisvale::CatSceneObject);
//     ORVEX_REGISTER_CLASS_N(orvex::brisvale::TextSceneObject, 2);   // no copy
//     ORVEX_REGISTER_CLASS_AS(orvex::g::Foo<int>, 3, "class orvex::g::Foo<int>");
//     ORVEX_REGISTER_ALIAS(orvex::g::Bar, 3, "class orvex::g::OldBar");  // read only
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "m/exception.h"

namespace orvex {

namespace io {
class Object;
}

class AbstractFactory {
public:
    // Registers the factory under the name; an empty name registers nothing.
    explicit AbstractFactory(const char* class_name);
    // A factory under no name, registered nowhere.
    AbstractFactory() = default;
    AbstractFactory(const AbstractFactory&) = delete;
    AbstractFactory& operator=(const AbstractFactory&) = delete;
    virtual ~AbstractFactory();

    // Raw, uninitialised memory for one object (null on failure).
    virtual void* allocate();
    // Gives back memory from allocate that holds no object.
    virtual void deallocate(void* memory);
    // Destroys an object made by this factory; null is ignored.
    virtual void destroy_obj(void* object) = 0;
    // A new default-constructed instance.
    virtual void* create_obj() = 0;
    // Copy-constructs source (an instance of the class) into memory from
    // allocate; null memory does nothing and gives null.
    virtual void* uninitialized_copy(void* memory, const void* source) = 0;
    // An instance of the class viewed as a serialisable object; null when the
    // class is not one.
    virtual io::Object* as_object(void* object) const;
    // Bytes of one instance.
    virtual std::size_t object_size() const = 0;

    const std::string& name() const { return name_; }
    // The factory registered under the same name before this one.
    AbstractFactory* next() const { return next_; }

    // Exact lookup, then lookup of the name with old namespace spellings
    // normalised; null when neither is registered.
    static AbstractFactory* find(const char* class_name);
    static AbstractFactory* find(const std::string& class_name);

protected:
    // Registers the stored name of a C++ type, so writers can find it by the
    // object's dynamic type; the oldest living registration of a type wins.
    void register_type(const std::type_info& type);

private:
    std::string name_;
    AbstractFactory* next_ = nullptr;
    const std::type_info* type_ = nullptr;
};

// The process-wide map from stored class name to the newest factory.
std::unordered_map<std::string, AbstractFactory*>& factory_map();

// Replaces the old long namespace spellings ("windows::", "graphics::",
// "mathematics::", "scene_graph::", "direct3d::") by the short ones; true when
// anything was replaced.
bool normalize_class_name(std::string& name);

// The stored name of a C++ type: the name its factory registered, else
// "class " and the demangled name.
std::string stored_class_name(const std::type_info& type);
// Changes whenever a factory that gives a type its stored name is made or
// destroyed, so a cache of stored_class_name knows when to look again.
std::uint64_t stored_names_version();
template <class T>
std::string stored_class_name_of(const T& object) {
    return stored_class_name(typeid(object));
}

// A factory that cannot be found or cannot do what was asked.
class FactoryExc : public Exception {
public:
    FactoryExc(const std::string& class_name, int code);
    const std::string& class_name() const { return class_name_; }
    int code() const { return code_; }

private:
    std::string class_name_;
    int code_;
};

[[noreturn]] void throw_factory_exception(const std::string& class_name);
[[noreturn]] void throw_factory_exception(const char* class_name);

// Capabilities of a factory: create default instances, copy instances.
inline constexpr int factory_can_copy = 1;
inline constexpr int factory_can_create = 2;

// The factory of class T; N is the capability mask above.
template <class T, int N = factory_can_copy | factory_can_create>
class Factory : public AbstractFactory {
public:
    // A factory that stores_name gives T's stored name for writers (the
    // first such registration of T wins); an alias only serves readers.
    explicit Factory(const char* class_name, bool stores_name = true) : AbstractFactory(class_name) {
        if (stores_name && class_name && *class_name)
            register_type(typeid(T));
    }

    void destroy_obj(void* object) override { delete static_cast<T*>(object); }

    void* create_obj() override {
        if constexpr ((N & factory_can_create) != 0)
            return new T();
        else
            throw_factory_exception("m::Factory::create_obj(): The factory does not support this method.");
    }

    void* uninitialized_copy(void* memory, const void* source) override {
        if constexpr ((N & factory_can_copy) != 0) {
            if (!memory)
                return nullptr;
            return ::new (memory) T(*static_cast<const T*>(source));
        } else {
            throw_factory_exception(
                "m::Factory::uninitialized_copy(): The factory does not support this method.");
        }
    }

    io::Object* as_object(void* object) const override {
        if constexpr (std::is_base_of_v<io::Object, T>)
            return static_cast<T*>(object);
        else
            return nullptr;
    }

    std::size_t object_size() const override { return sizeof(T); }
};

} // namespace orvex

#define ORVEX_FACTORY_CONCAT_(a, b) a##b
#define ORVEX_FACTORY_NAME_(line) ORVEX_FACTORY_CONCAT_(orvex_class_factory_, line)

// Registers the factory of a class under an explicit stored name.
#define ORVEX_REGISTER_CLASS_AS(T, N, stored_name)                                  \
    static ::orvex::Factory<T, N> ORVEX_FACTORY_NAME_(__COUNTER__) { stored_name }
// Registers T as "class T" with the given capabilities.
#define ORVEX_REGISTER_CLASS_N(T, N) ORVEX_REGISTER_CLASS_AS(T, N, "class " #T)
// Registers T as "class T", creatable and copyable.
#define ORVEX_REGISTER_CLASS(T) ORVEX_REGISTER_CLASS_N(T, 3)
// A further name under which readers find T (an old spelling); writers keep
// T's own stored name.
#define ORVEX_REGISTER_ALIAS(T, N, stored_name)                                     \
    static ::orvex::Factory<T, N> ORVEX_FACTORY_NAME_(__COUNTER__) { stored_name, false }

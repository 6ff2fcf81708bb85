// Copying object graphs with shared parts: while one top-level copy runs, the
// current copy context maps every source already copied to its copy, so
// sources shared below one copy are copied once and the copies share them.
// Copies are made by the class factories: raw storage first, the pair entered
// into the context, then copy construction, so a copy constructor that refers
// back to a source being copied gets its (unfinished) copy.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "m/factory.h"
#include "m/ptr.h"
#include "m/stream.h"

namespace orvex {

class CopyContext {
public:
    CopyContext() = default;
    CopyContext(const CopyContext&) = delete;
    CopyContext& operator=(const CopyContext&) = delete;

    // Source complete-object address -> its copy.
    std::unordered_map<const void*, void*> copies;
    // Count blocks of copies handed out as Ptr, by source address.
    std::unordered_map<const void*, PtrRefs*> copy_blocks;
    CopyContext* previous = nullptr;
};

// A new context, current for the scope's lifetime; the previous one is
// current again afterwards.
class ScopedCopyContext {
public:
    ScopedCopyContext();
    ~ScopedCopyContext();
    ScopedCopyContext(const ScopedCopyContext&) = delete;
    ScopedCopyContext& operator=(const ScopedCopyContext&) = delete;
    CopyContext& context() { return context_; }

private:
    CopyContext context_;
};

using CopyTypeName = std::function<std::string(const void* source)>;

// The context of the copy that is running, or null.
CopyContext* current_copy_context();
// The copy registered for a source, or null.
void* copied_object(const CopyContext* context, const void* source);
// Copies source (a complete object) through the factory of the class that
// type_name names; throws FactoryExc when there is none or it has no memory.
void* copy_in_context(const void* source, const CopyTypeName& type_name, CopyContext& context);
// The same in a new context made current for the copy and ended afterwards,
// also when the copy throws.
void* copy_in_new_context(const void* source, const CopyTypeName& type_name);

namespace detail {
// The copy of a serialisable source in the current context, or in a new one.
io::Object* copy_shared_object(const io::Object* source);
} // namespace detail

// The copy of a shared source: the one already made in the current context,
// else one made now (in a new context when none is running). Null stays null.
template <class T>
T* copy_shared(const T* source) {
    static_assert(std::is_base_of_v<io::Object, T>, "copied objects are serialisable classes");
    return static_cast<T*>(detail::copy_shared_object(source));
}

// As copy_shared for a Ptr: copies of one source within a context share one
// count block. A top-level copy runs in a context of its own that also holds
// the copy's block, so references from inside the copy back to its source
// share the block with the result.
template <class T>
Ptr<T> copy_shared(const Ptr<T>& source) {
    if (!source)
        return {};
    if (!current_copy_context()) {
        ScopedCopyContext scope;
        return copy_shared(source);
    }
    T* copy = copy_shared(source.get());
    CopyContext* context = current_copy_context();
    const void* key = complete_object_address(source.get());
    if (context) {
        auto it = context->copy_blocks.find(key);
        if (it != context->copy_blocks.end())
            return Ptr<T>(copy, it->second);
    }
    Ptr<T> result(copy);
    if (context)
        context->copy_blocks.emplace(key, result.refs());
    return result;
}

} // namespace orvex

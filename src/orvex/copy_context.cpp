/*
 * Copies polymorphic objects through factories found by class name, and records each source with
 * its copy in a context so that an object reached twice is copied once. A ScopedCopyContext makes
 * its context current and puts the previous one back when destroyed, so scopes must nest.
 * copy_shared_object joins the current context and opens a new one only if there is none.
 */
#include "m/copy_context.h"

namespace orvex {

namespace {

CopyContext* current_context = nullptr;

} // namespace

ScopedCopyContext::ScopedCopyContext() {
    context_.previous = current_context;
    current_context = &context_;
}

ScopedCopyContext::~ScopedCopyContext() { current_context = context_.previous; }

CopyContext* current_copy_context() { return current_context; }

void* copied_object(const CopyContext* context, const void* source) {
    if (!context)
        return nullptr;
    auto it = context->copies.find(source);
    return it == context->copies.end() ? nullptr : it->second;
}

void* copy_in_context(const void* source, const CopyTypeName& type_name, CopyContext& context) {
    const std::string name = type_name(source);
    AbstractFactory* factory = AbstractFactory::find(name);
    if (!factory)
        throw_factory_exception(name);
    void* memory = factory->allocate();
    if (!memory)
        throw_factory_exception(name);
    // Recorded before the copy runs, so a cycle leading back to this source finds the address
    // instead of copying without end. If the copy throws, both the entry and the memory are taken
    // back.
    context.copies[source] = memory;
    try {
        return factory->uninitialized_copy(memory, source);
    } catch (...) {
        context.copies.erase(source);
        factory->deallocate(memory);
        throw;
    }
}

void* copy_in_new_context(const void* source, const CopyTypeName& type_name) {
    ScopedCopyContext scope;
    return copy_in_context(source, type_name, scope.context());
}

namespace detail {

io::Object* copy_shared_object(const io::Object* source) {
    if (!source)
        return nullptr;
    const std::string name = stored_class_name(typeid(*source));
    AbstractFactory* factory = AbstractFactory::find(name);
    if (!factory)
        throw_factory_exception(name);
    // Gives the start of the complete object, so one object reached through different bases has a
    // single key in the map.
    const void* complete = dynamic_cast<const void*>(source);
    const CopyTypeName type_name = [&name](const void*) { return name; };

    void* copy = nullptr;
    if (CopyContext* context = current_copy_context()) {
        copy = copied_object(context, complete);
        if (!copy)
            copy = copy_in_context(complete, type_name, *context);
    } else {
        copy = copy_in_new_context(complete, type_name);
    }
    return factory->as_object(copy);
}

} // namespace detail

} // namespace orvex

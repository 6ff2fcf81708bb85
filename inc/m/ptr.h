// The library's reference-counted pointer `Ptr` with its count block, and how
// Ptr, boost::shared_ptr and boost::weak_ptr members are stored in object
// streams so that every pointer to one object reads back as a pointer to one
// shared object.
//
// Stored form of a pointer: the pointee's class-object record (null record
// when empty), then a raw record of the count block (name "long", 4 bytes,
// always 0).
#pragma once

#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "m/factory.h"
#include "m/stream.h"

namespace orvex {

struct PtrRefsData {
    std::int32_t use = 0;
    std::int32_t weak = 0;
};

// The count block of a Ptr: every Ptr that refers to it counts once in both
// counts. Not atomic.
class PtrRefs : public PtrRefsData {
public:
    PtrRefs() = default;
    PtrRefs(const PtrRefs&) = delete;
    PtrRefs& operator=(const PtrRefs&) = delete;
    virtual ~PtrRefs() = default;

    // Deletes the pointee.
    virtual void dispose() = 0;
    // Deletes this block.
    virtual void destroy() { delete this; }
    // The address of the pointee's complete object, null after dispose.
    virtual const void* pointee() const = 0;

    void add_ref() {
        ++use;
        ++weak;
    }
    // Drops one Ptr: disposes the pointee when use reaches 0, destroys the
    // block when weak does.
    void release() {
        if (--use <= 0)
            dispose();
        if (--weak <= 0)
            destroy();
    }

    // The block whose use count lies at the address.
    static PtrRefs* from_use_count(void* use_count) {
        return static_cast<PtrRefs*>(reinterpret_cast<PtrRefsData*>(use_count));
    }
};

template <class T>
struct CheckedDeleter {
    void operator()(T* p) const {
        static_assert(sizeof(T) > 0, "cannot delete an incomplete type");
        delete p;
    }
};

template <class T>
const void* complete_object_address(T* p) {
    if constexpr (std::is_polymorphic_v<T>)
        return p ? dynamic_cast<const void*>(p) : nullptr;
    else
        return p;
}

template <class P, class D>
class PtrRefsImpl;

template <class T, class D>
class PtrRefsImpl<T*, D> : public PtrRefs {
public:
    explicit PtrRefsImpl(T* p) : p_(p) {}
    void dispose() override {
        if (p_) {
            T* p = p_;
            p_ = nullptr;
            D()(p);
        }
    }
    const void* pointee() const override { return complete_object_address(p_); }

private:
    T* p_;
};

template <class T>
class Ptr {
public:
    using element_type = T;

    Ptr() = default;
    explicit Ptr(T* p) { reset(p); }
    Ptr(T* p, PtrRefs* refs) { reset(p, refs); }
    Ptr(const Ptr& other) : p_(other.p_), refs_(other.refs_) {
        if (refs_)
            refs_->add_ref();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ptr(const Ptr<U>& other) : p_(other.get()), refs_(other.refs()) {
        if (refs_)
            refs_->add_ref();
    }
    Ptr(Ptr&& other) noexcept : p_(other.p_), refs_(other.refs_) {
        other.p_ = nullptr;
        other.refs_ = nullptr;
    }
    Ptr& operator=(Ptr other) noexcept {
        swap(other);
        return *this;
    }
    ~Ptr() { release(); }

    void reset() {
        release();
        p_ = nullptr;
        refs_ = nullptr;
    }
    // Takes the pointee, sharing refs when given, else with a new block.
    // Nothing happens when p is already the pointee.
    void reset(T* p, PtrRefs* refs = nullptr) {
        if (p == p_)
            return;
        reset();
        if (!p)
            return;
        p_ = p;
        if (refs) {
            refs_ = refs;
        } else {
            refs_ = new PtrRefsImpl<T*, CheckedDeleter<T>>(p);
        }
        refs_->add_ref();
    }

    void swap(Ptr& other) noexcept {
        std::swap(p_, other.p_);
        std::swap(refs_, other.refs_);
    }

    T* get() const { return p_; }
    T& operator*() const { return *p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    PtrRefs* refs() const { return refs_; }
    int use_count() const { return refs_ ? refs_->use : 0; }

    friend bool operator==(const Ptr& a, const Ptr& b) { return a.p_ == b.p_; }

private:
    void release() {
        if (refs_)
            refs_->release();
    }

    T* p_ = nullptr;
    PtrRefs* refs_ = nullptr;
};

// A factory for one read of a count block: creates a block for the pointee
// just read, with both counts 0, and hands out the address of its use count.
// Never registered.
class RefsIoFactory : public AbstractFactory {
public:
    explicit RefsIoFactory(io::Object* pointee) : pointee_(pointee) {}

    void* allocate() override;
    void* create_obj() override;
    // Frees a block that no Ptr took yet; the pointee stays.
    void destroy_obj(void* use_count) override;
    void* uninitialized_copy(void* memory, const void* source) override;
    // The stored bytes of a block: its use count.
    std::size_t object_size() const override { return sizeof(std::int32_t); }

    // The block this factory created, if any.
    PtrRefs* created() const { return created_; }

private:
    io::Object* pointee_;
    PtrRefs* created_ = nullptr;
};

namespace io {

namespace stream {

// Pairs boost shared pointers with library pointers by pointee, so every
// shared pointer to one object goes through one count block in a stream.
class BoostRegistry {
public:
    BoostRegistry() = default;
    BoostRegistry(const BoostRegistry&) = delete;
    BoostRegistry& operator=(const BoostRegistry&) = delete;
    // Lets go of each paired block through its weak count only: the pointees
    // stay with their boost owners.
    ~BoostRegistry();

    Ptr<Object> find_ptr(const Object* pointee) const;
    boost::shared_ptr<Object> find_shared(const Object* pointee) const;
    void add(const boost::shared_ptr<Object>& shared, const Ptr<Object>& ptr);

private:
    struct Pairing {
        boost::shared_ptr<Object> shared;
        Object* pointee;
        PtrRefs* refs;
    };
    static void let_go(Pairing& pairing);

    std::unordered_map<const Object*, Pairing> pairs_;
};

} // namespace stream

// The two records of a pointer, untyped.
void write_ptr_records(OStream& os, const Object* pointee, PtrRefs* refs);
// Reads the two records; the result shares the stored block.
Ptr<Object> read_ptr_records(IStream& is);

void write_shared_records(OStream& os, const boost::shared_ptr<Object>& p);
boost::shared_ptr<Object> read_shared_records(IStream& is);

// A stored object that is not of the type the reader expects fails the stream.
void fail_pointee_type(IStream& is);

template <class T>
void write_ptr(OStream& os, const Ptr<T>& p) {
    write_ptr_records(os, p.get(), p.refs());
}

template <class T>
bool read_ptr(IStream& is, Ptr<T>& p) {
    Ptr<Object> read = read_ptr_records(is);
    if (!read) {
        p.reset();
        return !is.fail();
    }
    T* typed = nullptr;
    // Mostly the stored object is of the very type read.
    if constexpr (requires(Object* o) { static_cast<T*>(o); })
        typed = typeid(*read) == typeid(T) ? static_cast<T*>(read.get()) : dynamic_cast<T*>(read.get());
    else
        typed = dynamic_cast<T*>(read.get());
    if (!typed) {
        fail_pointee_type(is);
        p.reset();
        return false;
    }
    p.reset();
    p.reset(typed, read.refs());
    return true;
}

template <class T>
void write_shared(OStream& os, const boost::shared_ptr<T>& p) {
    write_shared_records(os, boost::shared_ptr<Object>(p, static_cast<Object*>(p.get())));
}

template <class T>
bool read_shared(IStream& is, boost::shared_ptr<T>& p) {
    boost::shared_ptr<Object> read = read_shared_records(is);
    p.reset();
    if (!read)
        return !is.fail();
    p = boost::dynamic_pointer_cast<T>(read);
    if (!p) {
        fail_pointee_type(is);
        return false;
    }
    return true;
}

template <class T>
void write_weak(OStream& os, const boost::weak_ptr<T>& p) {
    write_shared(os, p.lock());
}

// The object is kept alive by the stream until it is closed or destroyed, so
// a strong owner read later still finds it.
template <class T>
bool read_weak(IStream& is, boost::weak_ptr<T>& p) {
    boost::shared_ptr<T> strong;
    const bool ok = read_shared(is, strong);
    if (strong)
        is.kept_pointers().insert(boost::shared_ptr<Object>(strong, static_cast<Object*>(strong.get())));
    p = strong;
    return ok;
}

} // namespace io
} // namespace orvex

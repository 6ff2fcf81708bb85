#include "m/ptr.h"

#include "m/log.h"

namespace orvex {

void* RefsIoFactory::allocate() {
    return ::operator new(sizeof(PtrRefsImpl<io::Object*, CheckedDeleter<io::Object>>), std::nothrow);
}

void* RefsIoFactory::create_obj() {
    auto* block = new PtrRefsImpl<io::Object*, CheckedDeleter<io::Object>>(pointee_);
    created_ = block;
    return &block->use;
}

void RefsIoFactory::destroy_obj(void* use_count) {
    if (!use_count)
        return;
    PtrRefs* block = PtrRefs::from_use_count(use_count);
    if (block == created_)
        created_ = nullptr;
    block->destroy();
}

void* RefsIoFactory::uninitialized_copy(void*, const void*) {
    throw_factory_exception("m::Factory::uninitialized_copy(): The factory does not support this method.");
}

namespace io {

namespace stream {

BoostRegistry::~BoostRegistry() {
    for (auto& [pointee, pairing] : pairs_)
        let_go(pairing);
}

void BoostRegistry::let_go(Pairing& pairing) {
    if (pairing.refs && --pairing.refs->weak <= 0)
        pairing.refs->destroy();
    pairing.refs = nullptr;
    pairing.shared.reset();
}

Ptr<Object> BoostRegistry::find_ptr(const Object* pointee) const {
    auto it = pairs_.find(pointee);
    if (it == pairs_.end())
        return {};
    return Ptr<Object>(it->second.pointee, it->second.refs);
}

boost::shared_ptr<Object> BoostRegistry::find_shared(const Object* pointee) const {
    auto it = pairs_.find(pointee);
    return it == pairs_.end() ? boost::shared_ptr<Object>() : it->second.shared;
}

void BoostRegistry::add(const boost::shared_ptr<Object>& shared, const Ptr<Object>& ptr) {
    if (!ptr)
        return;
    auto it = pairs_.find(ptr.get());
    if (it != pairs_.end()) {
        let_go(it->second);
        pairs_.erase(it);
    }
    ptr.refs()->add_ref();
    pairs_.emplace(ptr.get(), Pairing{shared, ptr.get(), ptr.refs()});
}

} // namespace stream

void write_ptr_records(OStream& os, const Object* pointee, PtrRefs* refs) {
    os.write_object(pointee);
    if (!refs) {
        os.write_raw_object(nullptr, 4, "long");
        return;
    }
    // The stored count is always 0; readers rebuild it.
    const std::int32_t use = refs->use;
    refs->use = 0;
    try {
        os.write_raw_object(&refs->use, 4, "long");
    } catch (...) {
        refs->use = use;
        throw;
    }
    refs->use = use;
}

void fail_pointee_type(IStream& is) {
    ORVEX_LOG(io_error_channel()) << "Stored object is not of the expected type." << std::endl;
    const TextualErrorInfo info("Stored object is not of the expected type.");
    is.setstate(Stream::failbit, &info);
}

Ptr<Object> read_ptr_records(IStream& is) {
    Object* pointee = is.read_object_or_skip(nullptr);
    const bool fresh = is.last_object_was_new();
    // An object that already has its count block in this stream (every
    // sound stream stores one block per object) must not get a second owner:
    // a new block read for it then carries no pointee and fails the match.
    const bool owned = pointee && is.kept_block_of(complete_object_address(pointee));
    // An object made by this read and not yet owned by a pointer goes with
    // the stream's scope when the pointer cannot be completed.
    auto hand_to_stream = [&] {
        if (fresh && !is.kept_block_of(complete_object_address(pointee))) {
            Ptr<Object> owner(pointee);
            is.keep_block(owner.refs());
        }
    };
    RefsIoFactory factory(owned ? nullptr : pointee);
    void* use_count = nullptr;
    try {
        use_count = is.read_raw_object(&factory);
    } catch (...) {
        hand_to_stream();
        throw;
    }
    PtrRefs* block = use_count ? PtrRefs::from_use_count(use_count) : nullptr;
    if (block && block == factory.created()) {
        // The stored count is 0 in every file; whatever a damaged one holds,
        // the counts are rebuilt from the pointers read.
        block->use = 0;
        is.keep_block(block);
    }
    if (!pointee)
        return {};
    if (!block || block->pointee() != complete_object_address(pointee)) {
        // A damaged stream: the count record is missing or belongs to another object.
        hand_to_stream();
        if (!is.fail()) {
            ORVEX_LOG(io_error_channel()) << "Pointer count record does not match its object." << std::endl;
            const TextualErrorInfo info("Pointer count record does not match its object.");
            is.setstate(Stream::failbit, &info);
        }
        return {};
    }
    return Ptr<Object>(pointee, block);
}

void write_shared_records(OStream& os, const boost::shared_ptr<Object>& p) {
    Ptr<Object> ptr;
    if (p) {
        stream::BoostRegistry& registry = os.boost_registry();
        ptr = registry.find_ptr(p.get());
        if (!ptr) {
            ptr.reset(p.get());
            registry.add(p, ptr);
        }
    }
    write_ptr_records(os, ptr.get(), ptr.refs());
}

boost::shared_ptr<Object> read_shared_records(IStream& is) {
    Ptr<Object> ptr = read_ptr_records(is);
    if (!ptr)
        return {};
    stream::BoostRegistry& registry = is.boost_registry();
    if (boost::shared_ptr<Object> shared = registry.find_shared(ptr.get()))
        return shared;
    boost::shared_ptr<Object> shared(ptr.get());
    registry.add(shared, ptr);
    return shared;
}

} // namespace io
} // namespace orvex

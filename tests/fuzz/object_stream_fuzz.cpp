// Object streams: a graph of registered classes with counted and shared
// pointers and nulls, read as a saved file is; what reads is written and read
// again, and both writes must be the same bytes.
#include "fuzz_support.h"

#include <m/factory.h>
#include <m/ptr.h>
#include <m/stream.h>
#include <m/stream_file.h>

#include <boost/shared_ptr.hpp>

#include <sstream>
#include <vector>

namespace bv::fuzz {

class Leaf : public orvex::io::Object {
public:
    void write(orvex::io::OStream& os) const override {
        orvex::io::write_version(os, 1);
        os.write_wstring(text);
        orvex::io::write_value(os, weight);
    }
    void read(orvex::io::IStream& is) override {
        const std::uint32_t version = orvex::io::read_version(is, 1, "Leaf");
        is.read_wstring(text);
        if (version >= 1) orvex::io::read_value(is, weight);
    }
    std::wstring text;
    float weight = 0;
};

// Held by counted pointers; shares leaves with other items.
class Item : public orvex::io::Object {
public:
    void write(orvex::io::OStream& os) const override {
        orvex::io::write_version(os, 0);
        orvex::io::write_value(os, value);
        orvex::io::write_shared(os, leaf);
    }
    void read(orvex::io::IStream& is) override {
        orvex::io::read_version(is, 0, "Item");
        orvex::io::read_value(is, value);
        orvex::io::read_shared(is, leaf);
    }
    std::int32_t value = 0;
    boost::shared_ptr<Leaf> leaf;
};

// The root. No class refers to its own kind, so a graph read from a file can
// share objects but never hold a cycle of counts.
class Node : public orvex::io::Object {
public:
    void write(orvex::io::OStream& os) const override {
        orvex::io::write_version(os, 0);
        orvex::io::write_value(os, value);
        orvex::io::write_string_vector(os, names);
        orvex::io::write_ptr(os, first);
        orvex::io::write_ptr(os, second);
        orvex::io::write_shared(os, leaf);
    }
    void read(orvex::io::IStream& is) override {
        orvex::io::read_version(is, 0, "Node");
        orvex::io::read_value(is, value);
        orvex::io::read_string_vector(is, names);
        orvex::io::read_ptr(is, first);
        orvex::io::read_ptr(is, second);
        orvex::io::read_shared(is, leaf);
    }
    std::int32_t value = 0;
    std::vector<std::string> names;
    orvex::Ptr<Item> first, second;
    boost::shared_ptr<Leaf> leaf;
};

} // namespace bv::fuzz

ORVEX_REGISTER_CLASS(bv::fuzz::Leaf);
ORVEX_REGISTER_CLASS(bv::fuzz::Item);
ORVEX_REGISTER_CLASS(bv::fuzz::Node);

namespace {

using bv::fuzz::Node;

// The graph as a file would hold it; empty when reading failed.
std::string written(const orvex::Ptr<Node>& root) {
    std::stringbuf out(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&out);
    os.exceptions(orvex::io::file_stream_exceptions);
    os.open();
    orvex::io::write_ptr(os, root);
    os.close();
    return out.str();
}

orvex::Ptr<Node> read(const std::string& bytes) {
    std::stringbuf in(bytes, std::ios_base::in | std::ios_base::binary);
    orvex::Ptr<Node> root;
    try {
        orvex::io::IStream is(&in);
        is.exceptions(orvex::io::file_stream_exceptions);
        is.open();
        orvex::io::read_ptr(is, root);
        is.close();
    } catch (const std::exception&) {
        root.reset();
    }
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::fuzz::scratch();
    orvex::Ptr<Node> root = read(std::string(bv::fuzz::bytes_of(data, size)));
    if (!root) return 0;
    const std::string first = written(root);
    orvex::Ptr<Node> again = read(first);
    BV_FUZZ_CHECK(again);
    BV_FUZZ_CHECK(written(again) == first);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    orvex::Ptr<Node> root(new Node);
    root->value = 7;
    root->names = {"a", "", "long name"};
    root->leaf = boost::shared_ptr<Leaf>(new Leaf);
    root->leaf->text = L"leaf \u00e9";
    root->leaf->weight = 0.5f;
    root->first = orvex::Ptr<Item>(new Item);
    root->first->leaf = root->leaf;
    root->second = root->first;
    write_seed(folder, "shared_item_and_leaf.bin", written(root));
    root->second = orvex::Ptr<Item>(new Item);
    write_seed(folder, "two_items_one_null_leaf.bin", written(root));
    write_seed(folder, "null.bin", written(orvex::Ptr<Node>()));
}

/*
 * Checks the registry that creates objects from stored class names. Factories are entered under a
 * name by the macros below or by constructing a Factory, found again through
 * AbstractFactory::find(), and used to create, copy and destroy objects behind void pointers. The
 * registry is shared by the whole program, so factories made inside a test are local objects that
 * leave it at the end of their scope.
 */
#include "m/factory.h"

#include <gtest/gtest.h>

#include "m/stream.h"

namespace orvex::test {

// Carries a value so that a copy can be told from a newly created object.
struct Plain : io::Object {
    int value = 0;
    void write(io::OStream&) const override {}
    void read(io::IStream&) override {}
};

// Declaring the deleted copy constructor removes the implicit default one, so that is asked for
// again: the factory must be able to create objects but not to copy them.
struct NoCopy : io::Object {
    NoCopy() = default;
    NoCopy(const NoCopy&) = delete;
    void write(io::OStream&) const override {}
    void read(io::IStream&) override {}
};

// Left out of the registrations below on purpose, for the case of a type without a factory.
struct NotRegistered : io::Object {
    void write(io::OStream&) const override {}
    void read(io::IStream&) override {}
};

} // namespace orvex::test

ORVEX_REGISTER_CLASS(orvex::test::Plain);
ORVEX_REGISTER_CLASS_N(orvex::test::NoCopy, 2);
// A second name for Plain, in the short namespace spelling that the normalising test looks up.
ORVEX_REGISTER_CLASS_AS(orvex::test::Plain, 3, "class orvex::g::Shape");

using namespace orvex;

TEST(Factory, RegisteredUnderTheGivenStoredName) {
    AbstractFactory* f = AbstractFactory::find("class orvex::test::Plain");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name(), "class orvex::test::Plain");
    void* made = f->create_obj();
    // dynamic_cast can't start from a void pointer, so as_object() first turns it into a pointer
    // to the base class.
    EXPECT_NE(dynamic_cast<test::Plain*>(f->as_object(made)), nullptr);
    f->destroy_obj(made);
    EXPECT_EQ(AbstractFactory::find("class orvex::test::Missing"), nullptr);
    // The leading "class " is part of the stored name, and a lookup without it finds nothing.
    EXPECT_EQ(AbstractFactory::find("orvex::test::Plain"), nullptr);
}

TEST(Factory, StoredNameOfADynamicType) {
    const test::NoCopy object;
    // Through the base reference only the dynamic type can lead to NoCopy.
    const io::Object& base = object;
    EXPECT_EQ(stored_class_name_of(base), "class orvex::test::NoCopy");
    // A second registration of a type serves readers; writers keep the first name.
    EXPECT_EQ(stored_class_name(typeid(test::Plain)), "class orvex::test::Plain");
    // Without a factory the demangled name stands in.
    EXPECT_EQ(stored_class_name(typeid(test::NotRegistered)), "class orvex::test::NotRegistered");
}

TEST(Factory, NewerRegistrationShadowsOlder) {
    const std::string name = "class orvex::test::Shadowed";
    {
        Factory<test::Plain> older(name.c_str());
        {
            Factory<test::Plain> newer(name.c_str());
            EXPECT_EQ(AbstractFactory::find(name), &newer);
            // The newer factory links to the one it hides, so the older one is found again when
            // the newer one is destroyed. The inner scope makes it go first.
            EXPECT_EQ(newer.next(), &older);
        }
        EXPECT_EQ(AbstractFactory::find(name), &older);
    }
    EXPECT_EQ(AbstractFactory::find(name), nullptr);
}

TEST(Factory, OldNamespaceSpellingsAreNormalised) {
    // No factory has the long spelling, so the lookup falls back to the normalised name and
    // reaches the second registration of Plain.
    EXPECT_EQ(AbstractFactory::find("class orvex::graphics::Shape"), AbstractFactory::find("class orvex::g::Shape"));
    EXPECT_NE(AbstractFactory::find("class orvex::graphics::Shape"), nullptr);

    struct Case { const char* in; const char* out; bool replaced; };
    // The name is changed in place and the result tells whether anything was replaced. Several
    // parts can change in one name, also when the same part follows itself, as in
    // "graphics::graphics"; the last row is already short and stays as it is.
    for (const Case& c : {Case{"class a::windows::graphics::b", "class a::win::g::b", true},
                          Case{"class mathematics::scene_graph::direct3d::X", "class math::sg::d3d::X", true},
                          Case{"class graphics::graphics::X", "class g::g::X", true},
                          Case{"class orvex::g::X", "class orvex::g::X", false}}) {
        std::string name = c.in;
        EXPECT_EQ(normalize_class_name(name), c.replaced) << c.in;
        EXPECT_EQ(name, c.out);
    }
}

TEST(Factory, ExactMatchIsNeverNormalised) {
    Factory<test::Plain> long_form("class orvex::graphics::Shape");
    // The name as given is tried first, so this factory wins over the one the normalised name
    // would lead to.
    EXPECT_EQ(AbstractFactory::find("class orvex::graphics::Shape"), &long_form);
    EXPECT_NE(AbstractFactory::find("class orvex::g::Shape"), &long_form);
}

TEST(Factory, CopyCapability) {
    AbstractFactory* plain = AbstractFactory::find("class orvex::test::Plain");
    test::Plain source;
    source.value = 11;
    void* memory = plain->allocate();
    // Builds the copy in memory that holds no object yet. destroy_obj() then ends the object and
    // frees the memory, so there is no separate deallocate().
    void* copy = plain->uninitialized_copy(memory, &source);
    EXPECT_EQ(static_cast<test::Plain*>(copy)->value, 11);
    plain->destroy_obj(copy);

    AbstractFactory* no_copy = AbstractFactory::find("class orvex::test::NoCopy");
    ASSERT_NE(no_copy, nullptr);
    void* made = no_copy->create_obj();
    EXPECT_NE(made, nullptr);
    void* raw = no_copy->allocate();
    try {
        no_copy->uninitialized_copy(raw, made);
        ADD_FAILURE();
    } catch (const FactoryExc& e) {
        // The exception puts its argument where a class name usually stands, so the explanation
        // ends up between "Factory<" and "> not found".
        EXPECT_STREQ(e.what(),
                     "Factory<m::Factory::uninitialized_copy(): The factory does not support this method.> not found");
    }
    // No object was built here because the copy failed, so the memory is only released, while the
    // created object is destroyed.
    no_copy->deallocate(raw);
    no_copy->destroy_obj(made);
}

TEST(Factory, FactoryExceptionText) {
    try {
        throw_factory_exception("class orvex::test::Missing");
    } catch (const FactoryExc& e) {
        EXPECT_STREQ(e.what(), "Factory<class orvex::test::Missing> not found");
        EXPECT_EQ(e.class_name(), "class orvex::test::Missing");
        EXPECT_EQ(e.code(), 0);
    }
}

#include "m/exception.h"
#include "m/g/raster/image.h"
#include "m/g/raster/op.h"
#include "raster_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orvex::g;
using orvex::math::Rect2;
using raster_test::make;
using raster_test::put;
using raster_test::raw;

namespace {

// Records which entry an image chose and the rectangle it passed.
class Probe : public Op {
public:
    void on_paletted() override { hit("paletted"); }
    void on_kind12(const void*) override { hit("kind12"); }
    void on_index8(const void*) override { hit("index8"); }
    void on_kind10(const void*) override { hit("kind10"); }
    void on_kind11(const void*) override { hit("kind11"); }
    void on_rgbx4444(const Rgbx4444*) override { hit("rgbx4444"); }
    void on_rgba4444(const Rgba4444*) override { hit("rgba4444"); }
    void on_rgbx5551(const Rgbx5551*) override { hit("rgbx5551"); }
    void on_rgba5551(const Rgba5551*) override { hit("rgba5551"); }
    void on_rgb565(const Rgb565*) override { hit("rgb565"); }
    void on_rgb888(const Rgb888*) override { hit("rgb888"); }
    void on_rgba8888(const Rgba8888*) override { hit("rgba8888"); }
    void on_rgbx8888(const Rgbx8888*) override { hit("rgbx8888"); }

    std::string entry;
    Rect2 seen{-1, -1, -1, -1};

private:
    void hit(const char* name) {
        entry = name;
        seen = *rect;
    }
};

}  // namespace

TEST(Dispatch, ApplyPicksEntryByKind) {
    const std::pair<int, const char*> table[] = {
        {kind_rgb888, "rgb888"},     {kind_rgbx8888, "rgbx8888"}, {kind_rgba8888, "rgba8888"},
        {kind_rgb565, "rgb565"},     {kind_rgbx5551, "rgbx5551"}, {kind_rgba5551, "rgba5551"},
        {kind_rgbx4444, "rgbx4444"}, {kind_rgba4444, "rgba4444"}, {kind_index8, "index8"},
        {kind_opaque16, "kind10"},   {kind_opaque32, "kind11"},   {kind_opaque2x8, "kind12"},
        {kind_none, ""},
    };
    for (const auto& [kind, name] : table) {
        auto img = make(3, 2, kind);
        Probe probe;
        img->apply(probe);
        EXPECT_EQ(probe.entry, name) << "kind " << kind;
        if (*name) {
            EXPECT_EQ(probe.seen, Rect2(0, 0, 3, 2));
        }
        EXPECT_EQ(probe.rect, nullptr);  // no pointer to a local rectangle is left behind
    }
}

TEST(Dispatch, PaletteWinsOverKind) {
    const std::uint8_t entries[] = {0, 0, 0, 0};
    Palette pal(kind_rgbx8888, 1, entries);
    auto img = make(2, 2, PelFmt(kind_rgb565, &pal));
    Probe probe;
    img->apply(probe);
    EXPECT_EQ(probe.entry, "paletted");
}

TEST(Dispatch, ClippingNarrowsOrStops) {
    auto img = make(8, 8, kind_rgb565);
    const Rect2 clip{2, 2, 6, 6};
    img->set_clip_rect(&clip);
    Probe probe;
    const Rect2 r{0, 3, 4, 10};
    probe.rect = &r;
    img->apply(probe);
    EXPECT_EQ(probe.seen, Rect2(2, 3, 4, 6));
    EXPECT_EQ(probe.rect, &r);

    Probe outside;
    const Rect2 far{7, 7, 8, 8};
    outside.rect = &far;
    img->apply(outside);
    EXPECT_EQ(outside.entry, "rgb565");  // runs with a collapsed rectangle
    EXPECT_EQ(outside.seen, Rect2(7, 7, 7, 7));

    Probe empty;
    const Rect2 none{3, 3, 3, 5};
    empty.rect = &none;
    img->apply(empty);
    EXPECT_EQ(empty.entry, "");
}

TEST(Dispatch, ContextIsSharedAndMakesOps) {
    auto a = make(1, 1, kind_rgb565);
    auto b = make(1, 1, kind_rgba8888);
    EXPECT_EQ(&a->context(), &b->context());
    EXPECT_EQ(&a->context(), &ImageContext::instance());
    UOpFillStd* fill = ImageContext::instance().new_fill(0x1234);
    EXPECT_EQ(fill->colour, 0x1234u);
    EXPECT_EQ(fill->rect, nullptr);
    EXPECT_EQ(fill->target, nullptr);
    ImageContext::instance().release_op(fill);
    OpAssignStd* assign = ImageContext::instance().new_assign();
    EXPECT_EQ(assign->source, nullptr);
    EXPECT_EQ(assign->source_rect, nullptr);
    ImageContext::instance().release_op(assign);
    ImageContext::instance().release_op(nullptr);
}

TEST(Dispatch, FillOpRunsThroughBothStages) {
    auto img = make(3, 3, kind_rgb565, 0);
    UOpFillStd op(0x5678);
    op.target = img.get();
    const Rect2 r{1, 1, 2, 3};
    op.rect = &r;
    img->apply(op);
    EXPECT_EQ(raw(*img, 1, 1), 0x5678u);
    EXPECT_EQ(raw(*img, 1, 2), 0x5678u);
    EXPECT_EQ(raw(*img, 0, 1), 0u);
    EXPECT_EQ(raw(*img, 2, 2), 0u);
}

TEST(Dispatch, BlitFillsOperationAndAppliesIt) {
    auto source = make(2, 2, kind_rgb565, 0x07E0);
    auto target = make(4, 4, kind_rgba8888, 0);
    OpAssignStd op;
    const Rect2 t{2, 1, 3, 2};  // only left and top matter
    target->blit(t, *source, nullptr, op);
    EXPECT_EQ(op.target, target.get());
    EXPECT_EQ(op.source, source.get());
    EXPECT_EQ(raw(*target, 2, 1), 0xFF00FF00u);
    EXPECT_EQ(raw(*target, 3, 2), 0xFF00FF00u);
    EXPECT_EQ(raw(*target, 1, 1), 0u);
}

TEST(Dispatch, PalettedSourceOfAnyKindReachesPaletteRoutine) {
    // A palette on a 16-bit kind: each pixel is a 16-bit index.
    const std::uint8_t entries[] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};  // red, blue
    Palette pal(kind_rgbx8888, 2, entries);
    auto source = make(2, 1, PelFmt(kind_rgb565, &pal));
    put(*source, 0, 0, 1);
    put(*source, 1, 0, 0);
    auto target = make(2, 1, kind_rgb888, 0);
    target->copy_from(0, 0, *source, nullptr);
    EXPECT_EQ(raw(*target, 0, 0), 0x0000FFu);
    EXPECT_EQ(raw(*target, 1, 0), 0xFF0000u);
}

TEST(Dispatch, SecondStageRejectionWritesNothing) {
    auto source = make(2, 2, kind_opaque2x8, 0);
    auto target = make(2, 2, kind_rgba8888, 0x01020304);
    EXPECT_THROW(target->copy_from(0, 0, *source, nullptr), orvex::Exception);
    EXPECT_EQ(raw(*target, 0, 0), 0x01020304u);
}

namespace {

// What an operation does for one pairing of kinds.
enum class Outcome { runs, nothing, rejected };

const char* name_of(Outcome o) {
    return o == Outcome::runs ? "runs" : o == Outcome::nothing ? "nothing" : "NOT IMPLEMENTED";
}

// Kinds 1 to 12 and a paletted image (kind 0 here stands for "paletted").
constexpr int paletted = 0;
const int every_kind[] = {kind_rgb888,   kind_rgbx8888, kind_rgba8888, kind_rgb565,   kind_rgbx5551,
                          kind_rgba5551, kind_rgbx4444, kind_rgba4444, kind_index8,   kind_opaque16,
                          kind_opaque32, kind_opaque2x8, paletted};

bool colour_kind(int kind) { return kind >= kind_rgb888 && kind <= kind_rgba4444; }

// Two pixels of the kind; paletted images are 8-bit indices into two white
// entries, colour pixels all ones (opaque white), other kinds 0x05 bytes.
std::unique_ptr<orvex::g::ImageRow> image_of(int kind, Palette& palette, bool source) {
    if (kind == paletted)
        return make(2, 1, PelFmt(kind_index8, &palette), source ? 1 : 0);
    if (!source)
        return make(2, 1, kind, 0);
    return make(2, 1, kind, colour_kind(kind) ? 0xFFFFFFFFu : 0x05050505u);
}

// Runs the operation and tells what it did: wrote the target, nothing or
// threw "NOT IMPLEMENTED" (then the target must be untouched).
Outcome outcome(const std::function<void()>& run, const orvex::g::ImageRow& target) {
    const std::uint32_t before = raw(target, 0, 0);
    try {
        run();
    } catch (const orvex::Exception& e) {
        EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
        EXPECT_EQ(raw(target, 0, 0), before) << "written before the rejection";
        return Outcome::rejected;
    }
    return raw(target, 0, 0) != before ? Outcome::runs : Outcome::nothing;
}

}  // namespace

// Every binary operation over every pairing of target and source kinds: copy
// and draw run into colour targets from colour and paletted sources, copy
// indices between index images, do nothing into kinds 10 to 12 or for other
// sources into index targets, and reject index or 10 to 12 sources into colour
// targets; the blend runs only into colour targets from colour and paletted
// sources and rejects everything else.
TEST(Dispatch, BinaryOperationsOverEveryPairOfKinds) {
    const std::uint8_t entries[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Palette palette(kind_rgbx8888, 2, entries);
    enum { assign, draw, blend };
    for (int op : {assign, draw, blend})
        for (int t : every_kind)
            for (int s : every_kind) {
                Outcome expected;
                const bool index_like = s == kind_index8 || s == paletted;
                if (colour_kind(t))
                    expected = colour_kind(s) || s == paletted ? Outcome::runs : Outcome::rejected;
                else if (op == blend)
                    expected = Outcome::rejected;
                else if (t == kind_index8 || t == paletted)
                    expected = index_like ? Outcome::runs : Outcome::nothing;
                else
                    expected = Outcome::nothing;
                auto target = image_of(t, palette, false);
                auto source = image_of(s, palette, true);
                const Outcome got = outcome(
                    [&] {
                        raster_test::blit_whole(*target, *source, [op](ImageContext& ctx) -> BOp* {
                            if (op == assign) return ctx.new_assign();
                            if (op == draw) return ctx.new_draw();
                            return ctx.new_alpha_k(128);
                        });
                    },
                    *target);
                EXPECT_EQ(name_of(got), std::string(name_of(expected)))
                    << "op " << op << " target kind " << t << " source kind " << s << " (0: paletted)";
            }
}

// Fill and the three lines run on colour images and reject every other kind.
TEST(Dispatch, UnaryOperationsOverEveryKind) {
    const std::uint8_t entries[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Palette palette(kind_rgbx8888, 2, entries);
    const orvex::math::Point2<int> start{0, 0};
    const float ends[4] = {0, 0, 1, 0};
    for (int k : every_kind)
        for (int op = 0; op < 4; ++op) {
            auto target = image_of(k, palette, false);
            ImageContext& ctx = target->context();
            const std::uint32_t colour = colour_kind(k) ? 0xFFFFFFu : 1;
            UOp* u = op == 0   ? static_cast<UOp*>(ctx.new_fill(colour))
                     : op == 1 ? static_cast<UOp*>(ctx.new_hline(colour, &start, 2, 0xFFFFFFFFu))
                     : op == 2 ? static_cast<UOp*>(ctx.new_vline(colour, &start, 1, 0xFFFFFFFFu))
                               : static_cast<UOp*>(ctx.new_line(colour, ends, 0));
            u->target = target.get();
            u->rect = nullptr;
            const Outcome got = outcome([&] { target->apply(*u); }, *target);
            ctx.release_op(u);
            EXPECT_EQ(name_of(got), std::string(name_of(colour_kind(k) ? Outcome::runs : Outcome::rejected)))
                << "unary op " << op << " on kind " << k << " (0: paletted)";
        }
}

/*
 * Copies pixels between images by dispatching twice. Applying the operation to the target calls
 * the OpAssignStd slot for its kind, which fixes the target format T; assign_stage2 then applies a
 * second operation to the source, whose slot fixes the source format S. With both known at compile
 * time, the shared copy routines run for that exact pair. Index and paletted targets finish in the
 * first stage.
 */
#include "copy_routines.h"

namespace orvex::g {

namespace {

// The copy into one target format T, entered by the source's kind.
template <class T>
class OpAssignStdImplementation : public OpAssignStd {
public:
    // Copying the operation carries its target, source and rectangles into the second stage.
    explicit OpAssignStdImplementation(const OpAssignStd& op) : OpAssignStd(op) {}

    // The palette is asked for its entries in format T, so no pixel needs converting.
    void on_paletted() override { detail::copy_paletted_entry<T>(*this); }
    void on_kind12(const void*) override { not_implemented(); }
    void on_index8(const void*) override { not_implemented(); }
    void on_kind10(const void*) override { not_implemented(); }
    void on_kind11(const void*) override { not_implemented(); }
    void on_rgbx4444(const Rgbx4444*) override { run<Rgbx4444>(); }
    void on_rgba4444(const Rgba4444*) override { run<Rgba4444>(); }
    void on_rgbx5551(const Rgbx5551*) override { run<Rgbx5551>(); }
    void on_rgba5551(const Rgba5551*) override { run<Rgba5551>(); }
    void on_rgb565(const Rgb565*) override { run<Rgb565>(); }
    void on_rgb888(const Rgb888*) override { run<Rgb888>(); }
    void on_rgba8888(const Rgba8888*) override { run<Rgba8888>(); }
    void on_rgbx8888(const Rgbx8888*) override { run<Rgbx8888>(); }

private:
    template <class S>
    void run() {
        detail::copy_pair_entry<S, T>(*this);
    }
};

template <class T>
void assign_stage2(OpAssignStd& op) {
    // impl lives only for this call, so nothing may keep a pointer to it.
    OpAssignStdImplementation<T> impl(op);
    op.source->apply(impl);
}

}  // namespace

// A source of another kind than index8 is left uncopied without an error.
void OpAssignStd::on_paletted() { detail::copy_into_index_target(*this); }

void OpAssignStd::on_index8(const void*) { on_paletted(); }
void OpAssignStd::on_rgbx4444(const Rgbx4444*) { assign_stage2<Rgbx4444>(*this); }
void OpAssignStd::on_rgba4444(const Rgba4444*) { assign_stage2<Rgba4444>(*this); }
void OpAssignStd::on_rgbx5551(const Rgbx5551*) { assign_stage2<Rgbx5551>(*this); }
void OpAssignStd::on_rgba5551(const Rgba5551*) { assign_stage2<Rgba5551>(*this); }
void OpAssignStd::on_rgb565(const Rgb565*) { assign_stage2<Rgb565>(*this); }
void OpAssignStd::on_rgb888(const Rgb888*) { assign_stage2<Rgb888>(*this); }
void OpAssignStd::on_rgba8888(const Rgba8888*) { assign_stage2<Rgba8888>(*this); }
void OpAssignStd::on_rgbx8888(const Rgbx8888*) { assign_stage2<Rgbx8888>(*this); }

}  // namespace orvex::g

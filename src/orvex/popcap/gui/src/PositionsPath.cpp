/*
 * Turns the non-zero pixels of an image into an ordered list of points and walks along them at a
 * set speed. The path part edits, tests and stores the list; the image's size is kept beside it
 * because mirroring needs it. The walker reads the path through a plain pointer: start() picks the
 * end to begin from and measures the length, and update() spends its time on segment after
 * segment, wrapping round when looping.
 */
#include "orvex/popcap/PositionsPath.h"

#include <m/exception.h>
#include <m/stream.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvex::popcap {

struct PositionsPath::Impl {
    std::vector<math::Point2<int>> points;
    int width = 0;
    int height = 0;
};

namespace {

// In the count field of stored data this value means that the real count follows as another 32-bit
// number.
constexpr std::uint32_t count_escape = 0xFFFFFFFEu;

bool by_value(const PositionsPath::PixelPoint& a, const PositionsPath::PixelPoint& b) { return a.color < b.color; }

// Adding 0.5 before the cast rounds to the nearest pixel for sums above zero: 10.6 becomes 11.
math::Point2<int> turned(float cx, float cy, float x, float y) {
    return {static_cast<int>(cx + x + 0.5f), static_cast<int>(cy + y + 0.5f)};
}

} // namespace

PositionsPath::PositionsPath() : impl_(std::make_unique<Impl>()) {}
PositionsPath::PositionsPath(Sexy::Image* image) : PositionsPath() { rebuild(image); }
PositionsPath::PositionsPath(Sexy::Image* image, const Order& order) : PositionsPath() { rebuild(image, order); }
PositionsPath::PositionsPath(const PositionsPath& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
PositionsPath& PositionsPath::operator=(const PositionsPath& other) {
    *impl_ = *other.impl_;
    return *this;
}
PositionsPath::~PositionsPath() = default;

void PositionsPath::rebuild(Sexy::Image* image) { rebuild(image, by_value); }

void PositionsPath::rebuild(Sexy::Image* image, const Order& order) {
    if (!image) return;
    const int w = image->GetWidth(), h = image->GetHeight();
    // Drawing into a memory image gives pixels that can be read through GetBits(); its size is at
    // least 1 by 1 even for an empty source.
    Sexy::MemoryImage copy(std::max(w, 1), std::max(h, 1));
    copy.Clear();
    {
        Sexy::Graphics g(&copy);
        g.DrawImage(image, 0, 0);
    }
    impl_->width = w;
    impl_->height = h;
    std::vector<PixelPoint> pixels;
    bool differ = false;
    const std::uint32_t* bits = copy.GetBits();
    for (int y = 0; y < h && bits; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t value = bits[y * copy.GetWidth() + x];
            if (value == 0) continue;
            // Comparing neighbours is enough: if no pair differs, all pixels have one colour and
            // keep their scan order, row by row from the top, without a sort.
            if (!pixels.empty() && pixels.back().color != value) differ = true;
            pixels.push_back({value, x, y});
        }
    impl_->points.clear();
    // The stable sort keeps scan order among pixels that compare equal, and an empty order falls
    // back to by_value: colours 3, 1, 2 are walked as 1, 2, 3.
    if (differ) std::stable_sort(pixels.begin(), pixels.end(), order ? order : Order(by_value));
    for (const PixelPoint& p : pixels) impl_->points.push_back({p.x, p.y});
}

int PositionsPath::size() const { return static_cast<int>(impl_->points.size()); }
bool PositionsPath::empty() const { return impl_->points.empty(); }
int PositionsPath::width() const { return impl_->width; }
int PositionsPath::height() const { return impl_->height; }

math::Point2<int>& PositionsPath::position(int index) {
    if (index < 0 || index >= size())
        throw_runtime_error(ORVEX_HERE, "Attempt to take non-existent positions-path's position");
    return impl_->points[static_cast<std::size_t>(index)];
}

const math::Point2<int>& PositionsPath::position(int index) const {
    return const_cast<PositionsPath*>(this)->position(index);
}

void PositionsPath::add(math::Point2<int> point) { impl_->points.push_back(point); }
void PositionsPath::append(const math::Point2<int>* first, int count) {
    // The source must not lie inside this path's own points, as vector::insert does not allow a
    // range from the same vector.
    if (first && count > 0) impl_->points.insert(impl_->points.end(), first, first + count);
}
void PositionsPath::prepend(math::Point2<int> point) { impl_->points.insert(impl_->points.begin(), point); }
void PositionsPath::clear() { impl_->points.clear(); }

void PositionsPath::mirror_horizontally() {
    // With width 100, x 0 becomes 99 and 99 becomes 0, so mirroring twice restores the path.
    for (math::Point2<int>& p : impl_->points) p.x = impl_->width - p.x - 1;
}

void PositionsPath::mirror_vertically() {
    for (math::Point2<int>& p : impl_->points) p.y = impl_->height - p.y - 1;
}

void PositionsPath::translate(int dx, int dy) {
    for (math::Point2<int>& p : impl_->points) {
        p.x += dx;
        p.y += dy;
    }
}

// The angle is in radians; a quarter turn about (0, 0) takes (10, 0) to (0, 10). Each call rounds
// to whole pixels, so many small turns drift from one large one.
void PositionsPath::rotate(float angle, math::Point2<int> centre) {
    if (empty()) return;
    const float c = std::cos(angle), s = std::sin(angle);
    const float cx = static_cast<float>(centre.x), cy = static_cast<float>(centre.y);
    for (math::Point2<int>& p : impl_->points) {
        const float dx = static_cast<float>(p.x) - cx, dy = static_cast<float>(p.y) - cy;
        p = turned(cx, cy, c * dx - s * dy, c * dy + s * dx);
    }
}

void PositionsPath::scale(float sx, float sy, math::Point2<int> centre) {
    const float cx = static_cast<float>(centre.x), cy = static_cast<float>(centre.y);
    for (math::Point2<int>& p : impl_->points)
        p = turned(cx, cy, sx * (static_cast<float>(p.x) - cx), sy * (static_cast<float>(p.y) - cy));
}

bool PositionsPath::inside(math::Point2<int> corner, math::Dimensions2<int> dimensions) const {
    // All four borders count as inside: corner (0, 0) with 100 by 50 accepts (100, 50). An empty
    // path gives true for any rectangle.
    for (const math::Point2<int>& p : impl_->points)
        if (p.x < corner.x || p.y < corner.y || p.x > corner.x + dimensions.width ||
            p.y > corner.y + dimensions.height)
            return false;
    return true;
}

void PositionsPath::write(io::OStream& out) const {
    io::write_value(out, std::uint32_t(0));
    io::write_value(out, std::int32_t(impl_->width));
    io::write_value(out, std::int32_t(impl_->height));
    io::write_value(out, static_cast<std::uint32_t>(impl_->points.size()));
    for (const math::Point2<int>& p : impl_->points) {
        io::write_value(out, std::int32_t(p.x));
        io::write_value(out, std::int32_t(p.y));
    }
}

// Reads into locals and assigns them at the end, so a failed read leaves the path as it was.
bool PositionsPath::read(io::IStream& in) {
    std::uint32_t version = 0, count = 0;
    std::int32_t width = 0, height = 0;
    if (!io::read_value(in, version) || !io::read_value(in, width) || !io::read_value(in, height) ||
        !io::read_value(in, count))
        return false;
    if (count == count_escape && !io::read_value(in, count)) return false;
    // A count the rest of the data cannot hold is refused before anything is reserved.
    if (!in.check_available(static_cast<std::uint64_t>(count) * 8)) return false;
    const std::int64_t left = in.remaining();
    // Each point takes 8 bytes, two 32-bit numbers: a count of 100 needs 800 bytes left.
    if (left >= 0 && static_cast<std::uint64_t>(left) < static_cast<std::uint64_t>(count) * 8) return false;
    std::vector<math::Point2<int>> points;
    // When the remaining size is negative the reservation stops at 4096 points, so a huge count
    // cannot claim memory before its data has been read.
    points.reserve(left >= 0 ? count : std::min<std::uint32_t>(count, 4096));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t x = 0, y = 0;
        if (!io::read_value(in, x) || !io::read_value(in, y)) return false;
        points.push_back({x, y});
    }
    impl_->width = width;
    impl_->height = height;
    impl_->points = std::move(points);
    return true;
}

struct PositionsPathWalker::Impl {
    // Not owned, so the path has to outlive its use here.
    const PositionsPath* path = nullptr;
    float speed = 1;
    // Seconds spent on the current segment, which begins at the point numbered index.
    float segment_time = 0;
    int index = 0;
    math::Point2<float> segment_start;
    math::Point2<float> position;
    math::Point2<float> segment_delta;
    float segment_length = 0;
    bool segment_ready = false;
    bool finished = true;
    bool backwards = false;
    float travelled = 0;
    float total_length = 0;
    bool loop = false;

    // Gives -1 at the end of the path. With 5 points, index 4 leads forwards to 0 in a loop and to
    // -1 otherwise; a single point never loops.
    int next_index() const {
        const int n = path->size();
        const int next = backwards ? index - 1 : index + 1;
        if (next >= 0 && next < n) return next;
        if (!loop || n < 2) return -1;
        return backwards ? n - 1 : 0;
    }

    bool prepare() {
        const int next = next_index();
        if (next < 0) return false;
        const math::Point2<int>& a = path->position(index);
        const math::Point2<int>& b = path->position(next);
        segment_start = {static_cast<float>(a.x), static_cast<float>(a.y)};
        segment_delta = {static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y)};
        segment_length = std::sqrt(segment_delta.x * segment_delta.x + segment_delta.y * segment_delta.y);
        segment_ready = true;
        return true;
    }

    // Places the position; true with the time left over when the segment was passed.
    bool place(float& left_over) {
        const float distance = segment_time * speed;
        // Two equal points make a segment of no length: it takes no time, and would divide by zero
        // below.
        if (segment_length <= 0) {
            position = segment_start;
            left_over = segment_time;
            return true;
        }
        float t = distance / segment_length;
        bool passed = false;
        // At speed 100 and length 50, 0.7 s covers 70: the position stops at the end and (70 - 50)
        // / 100 = 0.2 s goes on to the next segment.
        if (t > 1) {
            t = 1;
            left_over = (distance - segment_length) / speed;
            passed = true;
        }
        position = {segment_start.x + t * segment_delta.x, segment_start.y + t * segment_delta.y};
        return passed;
    }

    void finish() {
        travelled = total_length;
        finished = true;
    }
};

PositionsPathWalker::PositionsPathWalker(const PositionsPath* path) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
}
PositionsPathWalker::~PositionsPathWalker() = default;

void PositionsPathWalker::set_speed(float pixels_per_second) { impl_->speed = pixels_per_second; }
float PositionsPathWalker::speed() const { return impl_->speed; }
void PositionsPathWalker::set_loop(bool loop) { impl_->loop = loop; }

void PositionsPathWalker::start(bool backwards) {
    Impl& m = *impl_;
    m.backwards = backwards;
    m.travelled = 0;
    m.segment_delta = {0, 0};
    m.segment_time = 0;
    m.segment_ready = false;
    m.total_length = 0;
    // An empty path has nothing to walk: the walk ends at once.
    if (!m.path || m.path->empty()) {
        m.index = 0;
        m.finished = true;
        return;
    }
    const int n = m.path->size();
    m.index = backwards ? n - 1 : 0;
    const math::Point2<int>& first = m.path->position(m.index);
    m.position = {static_cast<float>(first.x), static_cast<float>(first.y)};
    // Adds up neighbouring points only; the step that joins the ends of a loop is not part of the
    // length.
    for (int i = 0; i + 1 < n; ++i) {
        const math::Point2<int>& a = m.path->position(i);
        const math::Point2<int>& b = m.path->position(i + 1);
        const float dx = static_cast<float>(b.x - a.x), dy = static_cast<float>(b.y - a.y);
        m.total_length += std::sqrt(dx * dx + dy * dy);
    }
    m.finished = false;
}

void PositionsPathWalker::update(float seconds) {
    Impl& m = *impl_;
    if (m.finished || m.speed <= 0) return;
    if (!m.segment_ready && !m.prepare()) {
        m.finish();
        return;
    }
    m.segment_time += seconds;
    float left_over = 0;
    // A loop takes whole passes off the time at once; a pass that takes no
    // time (all points on one spot) or leaves it unchanged ends the update.
    const int pass = m.path->size();
    int segments = 0;
    float pass_start = m.segment_time;
    while (m.place(left_over)) {
        m.index = m.next_index();
        m.segment_ready = false;
        if (m.index < 0 || !m.prepare()) {
            // Leaves index on the last point walked instead of -1; place() has already put
            // position there.
            if (m.index < 0) m.index = m.backwards ? 0 : m.path->size() - 1;
            m.finish();
            return;
        }
        m.segment_time = left_over;
        if (++segments % pass != 0) continue;
        const float pass_time = pass_start - left_over;
        if (!(pass_time > 0) || !std::isfinite(left_over)) {
            m.segment_time = 0;
            break;
        }
        // With 10.5 s to spend and passes of 2 s, the first pass leaves 8.5 and fmod() leaves 0.5,
        // so a long delay does not walk the loop many times over.
        m.segment_time = std::fmod(left_over, pass_time);
        pass_start = m.segment_time;
    }
    m.travelled += seconds * m.speed;
}

const math::Point2<float>& PositionsPathWalker::position() const { return impl_->position; }
bool PositionsPathWalker::is_finished() const { return impl_->finished; }
bool PositionsPathWalker::is_backwards() const { return impl_->backwards; }

float PositionsPathWalker::progress() const {
    if (impl_->total_length <= 0) return impl_->finished ? 1.0f : 0.0f;
    return impl_->travelled / impl_->total_length;
}

void PositionsPathWalker::skip_to_end() { impl_->finish(); }

} // namespace orvex::popcap

// Files dragged onto the game window, handed to registered screen areas.
// Nothing in the game installs the service; while it is absent instance() is
// null. The drag events are the window's, with screen points.
#pragma once

#include <m/geometry.h>
#include <win/types.h>

#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap {

class DropListener {
public:
    virtual ~DropListener() = default;
    virtual math::Point2<int> position() const = 0;
    virtual math::Dimensions2<int> dimensions() const = 0;
    virtual void drag_enter(math::Point2<int> point, const std::vector<std::string>& files) = 0;
    virtual void drag_over(math::Point2<int> point) = 0;
    virtual void drag_leave() = 0;
    virtual void drop(math::Point2<int> point, const std::vector<std::string>& files) = 0;
    virtual bool accepts_files() const = 0;
};

class DropService {
public:
    // Once; the window takes drops from the first listener on.
    static void install(HWND window);
    static void uninstall();
    static DropService* instance();

    explicit DropService(HWND window) : window_(window) {}
    ~DropService();
    DropService(const DropService&) = delete;
    DropService& operator=(const DropService&) = delete;

    void add_listener(DropListener* listener);
    void remove_listener(DropListener* listener);

    // A drag with these files entered the window at a screen point.
    void drag_enter(math::Point2<int> screen_point, std::vector<std::string> files);
    void drag_over(math::Point2<int> screen_point);
    void drag_leave();
    void drop(math::Point2<int> screen_point);

    bool in_drag() const { return in_drag_; }
    DropListener* current() const { return current_; }

private:
    math::Point2<int> to_client(math::Point2<int> screen_point) const;
    // The first listener whose rectangle holds the point (and that accepts files, when asked).
    DropListener* listener_at(math::Point2<int> point, bool accepting, const DropListener* skip = nullptr) const;

    HWND window_;
    std::vector<DropListener*> listeners_;
    bool registered_ = false;
    long register_result_ = -1;
    DropListener* current_ = nullptr;
    std::vector<std::string> files_;
    bool in_drag_ = false;
};

} // namespace orvex::popcap

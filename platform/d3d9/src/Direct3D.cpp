// The Direct3D object: adapters (default or scripted), capability answers,
// device creation; the process-wide faults and counters.

#include "Device.h"
#include "Internal.h"

#include <m/log.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace d3d9_standin {

namespace detail {

namespace {

// One slot per Method value, with Count as the array size, so Method has to stay a dense enum
// starting at zero.
std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(Method::Count)> call_counts{};
std::mutex call_log_mutex;
// Borrowed, not owned: the vector belongs to whoever called set_call_log and must live until
// another call replaces it or sets null.
std::vector<std::string>* call_log = nullptr;

} // namespace

// Relaxed ordering is enough because the counters are plain tallies; no other data is published
// through them.
void count(Method method) {
    call_counts[static_cast<std::size_t>(method)].fetch_add(1, std::memory_order_relaxed);
    if (call_log) {
        std::lock_guard<std::mutex> lock(call_log_mutex);
        if (call_log) call_log->push_back(method_name(method));
    }
}

void log_fault(const std::string& text) {
    ORVEX_LOG(orvex::general_error_channel()) << "d3d9: " << text << std::endl;
}

// Logs and hands back the error code in one expression, so a refusing method can return it
// directly. Callers with another return type drop the code with a comma, as GetAdapterCount and
// find do.
HRESULT invalid(Method method, const char* why) {
    log_fault(std::string(method_name(method)) + ": " + why);
    return D3DERR_INVALIDCALL;
}

} // namespace detail

using namespace detail;

std::uint64_t call_count(Method method) {
    return call_counts[static_cast<std::size_t>(method)].load(std::memory_order_relaxed);
}

// Each counter is cleared on its own, so a call counted on another thread meanwhile may fall on
// either side of the reset.
void reset_call_counts() {
    for (auto& c : call_counts) c.store(0, std::memory_order_relaxed);
}

void set_call_log(std::vector<std::string>* log) {
    // count() appends under this same lock, so once this returns no append to the previous vector
    // is still running and its owner may destroy it.
    std::lock_guard<std::mutex> lock(call_log_mutex);
    call_log = log;
}

// One mutable set of switches for the whole process, built on first use. No lock guards it.
// CreateDevice clears its own switch after one failure, while Direct3DCreate9 and
// GetAdapterDisplayMode leave theirs set until someone resets them.
Faults& faults() {
    static Faults f;
    return f;
}

void reset_faults() { faults() = Faults{}; }

// ---- Adapter description ----

std::vector<AdapterDescription> default_adapters() {
    AdapterDescription a;
    // These values stand when SDL video is not running or gives no usable desktop mode.
    UINT w = 1024, h = 768, rate = 60;
    SDL_DisplayMode desktop;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 &&
        desktop.h > 0) {
        w = UINT(desktop.w);
        h = UINT(desktop.h);
        // SDL reports a refresh rate of 0 when it is unspecified, so that case falls back to 60.
        rate = desktop.refresh_rate > 0 ? UINT(desktop.refresh_rate) : 60;
    }
    a.current = {w, h, rate, D3DFMT_X8R8G8B8};
    std::vector<std::pair<UINT, UINT>> sizes{{640, 480}, {800, 600}, {1024, 768}};
    // The desktop size joins the list only if it is new. A 1920x1080 desktop gives four sizes and,
    // over the two formats below, eight modes; a 1024x768 desktop leaves three sizes and six
    // modes.
    if (std::find(sizes.begin(), sizes.end(), std::pair{w, h}) == sizes.end()) sizes.emplace_back(w, h);
    // Modes come out grouped by format. EnumAdapterModes counts its index in this order, so within
    // a format an added desktop size is the last one.
    for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
        for (auto [sw, sh] : sizes) a.modes.push_back({sw, sh, rate, f});
    return {a};
}

namespace {

// Accepts decimal or 0x-prefixed hexadecimal and insists that the whole word is used: "0x1F" gives
// 31, while "12a" fails because parsing stops at the "a". A bare "0x" stays decimal and fails at
// the "x". A minus sign or a value beyond 64 bits fails too.
bool parse_number(std::string_view word, std::uint64_t& out) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out, base);
    return ec == std::errc() && end == word.data() + word.size();
}

} // namespace

// Reads one directive per line. "adapter" opens a new description, and the directives after it
// change that newest one until the next "adapter". It returns false at the first bad line, with
// out emptied and error naming the line. A text with no directives succeeds with an empty list.
bool parse_adapter_script(std::string_view text, std::vector<AdapterDescription>& out, std::string& error) {
    out.clear();
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    // Returns false itself so that every error exit is a single return statement. Clearing out
    // keeps a caller from using the adapters read before the bad line.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        out.clear();
        return false;
    };
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the script.
        ++number;
        // The comment is cut before any parsing, so no value, not even a description, can contain
        // "#".
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        std::string rest;
        std::getline(words, rest);
        // When nothing but blanks follows the key, find_first_not_of gives npos and the erase
        // empties the string. Inner spaces survive, which lets a description hold several words;
        // the trailing trim also drops the carriage return of CRLF lines.
        rest.erase(0, rest.find_first_not_of(" \t"));
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
        std::vector<std::string> args;
        {
            std::istringstream a(rest);
            std::string w;
            while (a >> w) args.push_back(w);
        }
        if (key == "adapter") {
            // The new entry starts from AdapterDescription's own defaults, so a script needs to
            // state only what differs. Words after "adapter" are ignored.
            out.emplace_back();
            continue;
        }
        if (out.empty()) return fail("\"" + key + "\" before the first \"adapter\"");
        // Taken afresh for each line because the emplace_back above may move the elements.
        AdapterDescription& a = out.back();
        std::vector<std::uint64_t> nums;
        // Parses count words starting at index first into nums. It fails on too few words but
        // ignores surplus ones. After a failure nums may be empty or partly filled, so callers
        // read it only on success.
        auto numbers = [&](std::size_t first, std::size_t count) {
            nums.clear();
            if (args.size() < first + count) return false;
            for (std::size_t i = first; i < first + count; ++i) {
                std::uint64_t v = 0;
                if (!parse_number(args[i], v)) return false;
                nums.push_back(v);
            }
            return true;
        };
        auto format_at = [&](std::size_t i, D3DFORMAT& f) {
            if (i >= args.size()) return false;
            f = format_from_short_name(args[i]);
            // An unrecognised name also comes back as D3DFMT_UNKNOWN, so the word itself is
            // checked to let a script name that format on purpose.
            return f != D3DFMT_UNKNOWN || args[i] == "UNKNOWN";
        };
        // Replaces the whole list rather than adding to it. A directive with no words succeeds and
        // leaves the list empty, so the adapter offers none of that kind.
        auto formats = [&](std::vector<D3DFORMAT>& list) {
            list.clear();
            for (std::size_t i = 0; i < args.size(); ++i) {
                D3DFORMAT f;
                if (!format_at(i, f)) return false;
                list.push_back(f);
            }
            return true;
        };
        // Takes 0 or 1 only; a 2 is reported as a bad value instead of being read as true.
        auto flag = [&](bool& value) {
            if (!numbers(0, 1) || nums[0] > 1) return false;
            value = nums[0] != 0;
            return true;
        };
        bool ok = true;
        // In the numeric branches below, the comma expression assigns only after the parse and
        // range checks pass, and then yields true, so a legitimate value of 0 does not count as a
        // failure.
        if (key == "description") a.description = rest;
        else if (key == "driver") a.driver = rest;
        else if (key == "device_name") a.device_name = rest;
        else if (key == "vendor_id") ok = numbers(0, 1) && (a.vendor_id = DWORD(nums[0]), true);
        else if (key == "device_id") ok = numbers(0, 1) && (a.device_id = DWORD(nums[0]), true);
        else if (key == "driver_version") ok = numbers(0, 1) && (a.driver_version = nums[0], true);
        else if (key == "current") {
            D3DFORMAT f;
            // The format is the fourth word here, after width, height and refresh rate. f has no
            // value until format_at succeeds, hence the test of ok before use.
            ok = numbers(0, 3) && format_at(3, f);
            if (ok) a.current = {UINT(nums[0]), UINT(nums[1]), UINT(nums[2]), f};
        } else if (key == "mode") {
            D3DFORMAT f;
            // Here the format comes first and the three numbers follow. Each "mode" line adds one
            // entry, in script order.
            ok = format_at(0, f) && numbers(1, 3);
            if (ok) a.modes.push_back({UINT(nums[0]), UINT(nums[1]), UINT(nums[2]), f});
        } else if (key == "devices") {
            // The line states the full set: "devices REF" alone turns HAL off, and an empty line
            // leaves the adapter with no device type.
            a.hal = a.ref = false;
            for (const std::string& d : args) {
                if (d == "HAL") a.hal = true;
                else if (d == "REF") a.ref = true;
                else ok = false;
            }
        } else if (key == "hardware_tnl") ok = flag(a.hardware_tnl);
        else if (key == "pure_device") ok = flag(a.pure_device);
        else if (key == "pow2") ok = flag(a.pow2);
        else if (key == "squareonly") ok = flag(a.square_only);
        else if (key == "nonpow2conditional") ok = flag(a.nonpow2_conditional);
        else if (key == "max_texture") {
            ok = numbers(0, 2);
            if (ok) a.max_texture_width = DWORD(nums[0]), a.max_texture_height = DWORD(nums[1]);
        } else if (key == "aspect") ok = numbers(0, 1) && (a.aspect = DWORD(nums[0]), true);
        else if (key == "stages") ok = numbers(0, 1) && nums[0] >= 1 && nums[0] <= 8 && (a.stages = DWORD(nums[0]), true);
        else if (key == "streams") ok = numbers(0, 1) && nums[0] >= 1 && nums[0] <= 16 && (a.streams = DWORD(nums[0]), true);
        else if (key == "texture_formats") ok = formats(a.texture_formats);
        else if (key == "render_target_formats") ok = formats(a.render_target_formats);
        else if (key == "back_buffer_formats") ok = formats(a.back_buffer_formats);
        else if (key == "depth_formats") ok = formats(a.depth_formats);
        else if (key == "multisample") {
            // Asking for as many numbers as there are words means that one bad word rejects the
            // line, while an empty line gives an empty list and no sample type is offered.
            ok = numbers(0, args.size());
            a.multisample.clear();
            for (auto v : nums) a.multisample.push_back(int(v));
        } else return fail("unknown directive \"" + key + "\"");
        if (!ok) return fail("bad value for \"" + key + "\"");
    }
    return true;
}

// An unset or empty variable, an unreadable file or a script error all lead to the default
// adapter, the last two with a log line. A script that parses but names no adapter is kept as it
// is, giving an empty list.
std::vector<AdapterDescription> current_adapters() {
    const char* path = std::getenv("BV_D3D9_ADAPTERS");
    if (!path || !*path) return default_adapters();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_fault(std::string("adapter script \"") + path + "\" cannot be read; using the default adapter");
        return default_adapters();
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<AdapterDescription> adapters;
    std::string error;
    if (!parse_adapter_script(text.str(), adapters, error)) {
        log_fault(std::string("adapter script \"") + path + "\": " + error + "; using the default adapter");
        return default_adapters();
    }
    return adapters;
}

namespace detail {

DWORD max_texture_side_of_context() {
    // GL can only be asked with a current context, so 8192 is the answer until there is one. The
    // limits in the caps may therefore change once a device exists.
    if (!SDL_GL_GetCurrentContext()) return 8192;
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side > 0 ? DWORD(side) : 8192;
}

// GetDeviceCaps reports this structure and CreateDevice checks its flags against it, so what is
// advertised and what is accepted stay in step. Fields not set below remain zero.
void fill_caps(const AdapterDescription& a, UINT ordinal, D3DDEVTYPE type, D3DCAPS9& caps) {
    std::memset(&caps, 0, sizeof caps);
    // The reference device transforms and lights whatever the script says; a HAL device follows
    // hardware_tnl.
    const bool tnl = type == D3DDEVTYPE_REF || a.hardware_tnl;
    caps.DeviceType = type;
    caps.AdapterOrdinal = ordinal;
    caps.Caps2 = 0x20000000; // dynamic textures
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                   D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                   D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                   D3DDEVCAPS_HWRASTERIZATION;
    if (tnl) caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    // A pure device depends on hardware transform, so pure_device has no effect on a HAL adapter
    // whose hardware_tnl is off.
    if (tnl && (type == D3DDEVTYPE_REF || a.pure_device)) caps.DevCaps |= D3DDEVCAPS_PUREDEVICE;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                             D3DPMISCCAPS_BLENDOP | D3DPMISCCAPS_SEPARATEALPHABLEND;
    caps.RasterCaps = D3DPRASTERCAPS_SCISSORTEST;
    caps.ZCmpCaps = 0xFF;
    caps.SrcBlendCaps = caps.DestBlendCaps = 0x1FFF;
    caps.AlphaCmpCaps = 0xFF;
    caps.ShadeCaps = 0;
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    if (a.pow2) caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    if (a.square_only) caps.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
    if (a.nonpow2_conditional) caps.TextureCaps |= D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    caps.TextureFilterCaps = 0x03030300; // point and linear for min, mag and mip
    caps.TextureAddressCaps = 0x0F;      // wrap, mirror, clamp, border
    const DWORD side = max_texture_side_of_context();
    // Zero means the script set no limit, and the context's limit is used. Width and height are
    // decided separately.
    caps.MaxTextureWidth = a.max_texture_width ? a.max_texture_width : side;
    caps.MaxTextureHeight = a.max_texture_height ? a.max_texture_height : side;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = a.aspect;
    caps.MaxAnisotropy = 1;
    caps.MaxVertexW = 1e10f;
    caps.GuardBandLeft = caps.GuardBandTop = -1e8f;
    caps.GuardBandRight = caps.GuardBandBottom = 1e8f;
    caps.FVFCaps = 8;
    // Bit n-1 stands for texture operation n, so these are operations 1 to 7, the ones the
    // fragment program in Program.h tells apart. A new operation there needs its bit here.
    caps.TextureOpCaps = 0x7F; // disable to add
    caps.MaxTextureBlendStages = a.stages;
    // The fragment program samples two textures, so a script with 8 stages still reports 2, and
    // one with a single stage reports 1.
    caps.MaxSimultaneousTextures = std::min<DWORD>(a.stages, 2);
    // Without hardware transform these fields keep the zeros from the memset.
    if (tnl) {
        caps.VertexProcessingCaps = 0x17B;
        caps.MaxActiveLights = 8;
        caps.MaxUserClipPlanes = 6;
        caps.MaxVertexBlendMatrices = 4;
        caps.MaxVertexBlendMatrixIndex = 8;
    }
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = a.streams;
    caps.MaxStreamStride = 255;
    // Version 0.0 tells applications that there are no programmable shaders, which leaves them the
    // fixed-function path.
    caps.VertexShaderVersion = D3DVS_VERSION(0, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(0, 0);
    caps.MasterAdapterOrdinal = ordinal;
    caps.NumberOfAdaptersInGroup = 1;
    caps.NumSimultaneousRTs = 1;
    caps.StretchRectFilterCaps = 0x03000300;
}

} // namespace detail

namespace {

template <class T>
bool contains(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Answers every query from the adapter list taken at construction, so a later change to the script
// or desktop shows only in a new object. Methods count the call first, then let find check thread
// and index, and only then look at the caller's pointers.
class Direct3DImpl final : public RefCounted<IDirect3D9> {
public:
    Direct3DImpl() : adapters_(current_adapters()), owner_(std::this_thread::get_id()) {}

    UINT GetAdapterCount() override {
        count(Method::GetAdapterCount);
        // The method returns a count, not an HRESULT, so the comma drops the error code and 0 is
        // returned. The refused call has already been counted.
        if (!same_thread(owner_)) return invalid(Method::GetAdapterCount, "called off the main thread"), 0;
        return UINT(adapters_.size());
    }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
        count(Method::GetAdapterIdentifier);
        const AdapterDescription* a = find(Method::GetAdapterIdentifier, adapter);
        // find has already logged a bad adapter or thread; a null pointer is refused without a log
        // line.
        if (!a || !id) return D3DERR_INVALIDCALL;
        std::memset(id, 0, sizeof *id);
        // Copying at most size minus one bytes into the zeroed structure keeps the strings
        // terminated; longer script values are cut.
        std::strncpy(id->Driver, a->driver.c_str(), sizeof id->Driver - 1);
        std::strncpy(id->Description, a->description.c_str(), sizeof id->Description - 1);
        std::strncpy(id->DeviceName, a->device_name.c_str(), sizeof id->DeviceName - 1);
        id->DriverVersion.QuadPart = LONGLONG(a->driver_version);
        id->VendorId = a->vendor_id;
        id->DeviceId = a->device_id;
        id->WHQLLevel = 1;
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
        count(Method::GetAdapterModeCount);
        const AdapterDescription* a = find(Method::GetAdapterModeCount, adapter);
        if (!a) return 0;
        // Only modes of the given format count, so valid indices for EnumAdapterModes run from 0
        // to this result minus one for the same format.
        return UINT(std::count_if(a->modes.begin(), a->modes.end(),
                                  [&](const AdapterMode& m) { return m.format == format; }));
    }

    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* out) override {
        count(Method::EnumAdapterModes);
        const AdapterDescription* a = find(Method::EnumAdapterModes, adapter);
        if (!a || !out) return D3DERR_INVALIDCALL;
        for (const AdapterMode& m : a->modes) {
            if (m.format != format) continue;
            // The index goes down only on modes of the right format. With formats A, B, B and
            // index 1 for B, the first mode is skipped, the second takes the index to 0 and the
            // third is returned.
            if (index-- == 0) {
                *out = {m.width, m.height, m.refresh, m.format};
                return D3D_OK;
            }
        }
        return invalid(Method::EnumAdapterModes, "mode index past the adapter's modes");
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        count(Method::GetAdapterDisplayMode);
        const AdapterDescription* a = find(Method::GetAdapterDisplayMode, adapter);
        if (!a || !mode) return D3DERR_INVALIDCALL;
        *mode = {a->current.width, a->current.height, a->current.refresh, a->current.format};
        // Only the format is spoiled; size and refresh rate stay real and the call still succeeds.
        if (faults().display_mode_unknown) mode->Format = D3DFMT_UNKNOWN;
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back_buffer,
                            BOOL windowed) override {
        count(Method::CheckDeviceType);
        const AdapterDescription* a = find(Method::CheckDeviceType, adapter);
        if (!a) return D3DERR_INVALIDCALL;
        if (!offers(*a, type)) return D3DERR_NOTAVAILABLE;
        if (!contains(a->back_buffer_formats, display)) return D3DERR_NOTAVAILABLE;
        // The back buffer must match the display, with two exceptions: a windowed caller may pass
        // UNKNOWN, and an X8R8G8B8 display also accepts A8R8G8B8, which differs only in using the
        // alpha byte.
        const bool same = back_buffer == display || (windowed && back_buffer == D3DFMT_UNKNOWN) ||
                          (display == D3DFMT_X8R8G8B8 && back_buffer == D3DFMT_A8R8G8B8);
        return same ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE rtype,
                              D3DFORMAT format) override {
        count(Method::CheckDeviceFormat);
        const AdapterDescription* a = find(Method::CheckDeviceFormat, adapter);
        if (!a) return D3DERR_INVALIDCALL;
        if (!offers(*a, type)) return D3DERR_NOTAVAILABLE;
        // Depth usage is settled first, from depth_formats alone, so these formats never reach the
        // stored-size and colour-list checks below.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return (rtype == D3DRTYPE_SURFACE || rtype == D3DRTYPE_TEXTURE) && contains(a->depth_formats, format)
                       ? D3D_OK
                       : D3DERR_NOTAVAILABLE;
        if (rtype != D3DRTYPE_TEXTURE && rtype != D3DRTYPE_SURFACE) return D3DERR_NOTAVAILABLE;
        // A format without a stored size is refused even when the script lists it.
        if (stored_format_bytes(format) == 0) return D3DERR_NOTAVAILABLE;
        const auto& list = (usage & D3DUSAGE_RENDERTARGET) ? a->render_target_formats : a->texture_formats;
        return contains(list, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE samples,
                                       DWORD* quality) override {
        count(Method::CheckDeviceMultiSampleType);
        const AdapterDescription* a = find(Method::CheckDeviceMultiSampleType, adapter);
        if (!a) return D3DERR_INVALIDCALL;
        // Written before the verdict, so the caller gets 1 even when the sample type is refused.
        if (quality) *quality = 1;
        return offers(*a, type) && contains(a->multisample, int(samples)) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT,
                                   D3DFORMAT depth) override {
        count(Method::CheckDepthStencilMatch);
        const AdapterDescription* a = find(Method::CheckDepthStencilMatch, adapter);
        if (!a) return D3DERR_INVALIDCALL;
        // The display and render target formats play no part: any listed depth format matches all
        // of them.
        return offers(*a, type) && contains(a->depth_formats, depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
        // Counted and logged as GetAdapterCaps, so look for that name in the counters and the call
        // log.
        count(Method::GetAdapterCaps);
        const AdapterDescription* a = find(Method::GetAdapterCaps, adapter);
        if (!a || !caps) return D3DERR_INVALIDCALL;
        if (!offers(*a, type)) return D3DERR_NOTAVAILABLE;
        fill_caps(*a, adapter, type, *caps);
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice9** device) override {
        count(Method::CreateDevice);
        const AdapterDescription* a = find(Method::CreateDevice, adapter);
        if (!a || !pp || !device) return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (faults().create_device_fails) {
            // Cleared as it fires, so one call fails and a retry goes on normally. Calls with a
            // bad adapter or null pointer return earlier and do not use it up.
            faults().create_device_fails = false;
            log_fault("CreateDevice: failing once as scripted");
            return D3DERR_NOTAVAILABLE;
        }
        if (!offers(*a, type)) return invalid(Method::CreateDevice, "device type not offered");
        const DWORD vp = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                  D3DCREATE_MIXED_VERTEXPROCESSING);
        // Comparing the masked bits with each flag in turn rejects both none and several: software
        // together with hardware equals none of the three.
        if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
            vp != D3DCREATE_MIXED_VERTEXPROCESSING)
            return invalid(Method::CreateDevice, "exactly one vertex processing flag is needed");
        D3DCAPS9 caps;
        fill_caps(*a, adapter, type, caps);
        // Mixed processing needs hardware transform as well, so only software processing works on
        // an adapter without it.
        if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
            return invalid(Method::CreateDevice, "no hardware transform and lighting");
        if ((flags & D3DCREATE_PUREDEVICE) &&
            (vp != D3DCREATE_HARDWARE_VERTEXPROCESSING || !(caps.DevCaps & D3DDEVCAPS_PUREDEVICE)))
            return invalid(Method::CreateDevice, "a pure device needs hardware vertex processing");
        HRESULT hr = DeviceImpl::check_parameters(*a, *pp);
        if (FAILED(hr)) return hr;
        // The focus window is only the fallback when the parameters name no device window.
        HWND window = pp->hDeviceWindow ? pp->hDeviceWindow : focus;
        add_ref(); // the device holds the Direct3D object
        auto* impl = new DeviceImpl(this, *a, adapter, type, window, flags, *pp);
        if (!impl->ready()) {
            // The lower-case release drops the initial reference without being counted as an
            // application's Release call.
            impl->release();
            log_fault("CreateDevice: the window has no OpenGL 3.3 context");
            return D3DERR_NOTAVAILABLE;
        }
        *device = impl;
        return D3D_OK;
    }

private:
    // Private, so the object cannot be deleted or put on the stack from outside; it goes away when
    // release() drops the last reference.
    ~Direct3DImpl() override = default;

    // Logs the reason under the calling method's name and returns null on failure. The pointer
    // leads into adapters_, which is not changed after construction, so it stays valid as long as
    // this object.
    const AdapterDescription* find(Method method, UINT adapter) {
        if (!same_thread(owner_)) return invalid(method, "called off the main thread"), nullptr;
        if (adapter >= adapters_.size()) return invalid(method, "no such adapter"), nullptr;
        return &adapters_[adapter];
    }

    // Device types other than HAL and REF are refused whatever the script says.
    static bool offers(const AdapterDescription& a, D3DDEVTYPE type) {
        return (type == D3DDEVTYPE_HAL && a.hal) || (type == D3DDEVTYPE_REF && a.ref);
    }

    std::vector<AdapterDescription> adapters_;
    std::thread::id owner_;
};

} // namespace

// Drops a reference without touching the Release counter; null is ignored. The cast holds only for
// objects that came from Direct3DCreate9.
void release_direct3d(IDirect3D9* d3d) {
    if (d3d) static_cast<Direct3DImpl*>(d3d)->release();
}

} // namespace d3d9_standin

// Returns an object with one reference, which the caller must release, or null after logging the
// reason. The scripted fault is tested first, so it hides a wrong SDK version.
IDirect3D9* Direct3DCreate9(UINT sdk_version) {
    if (d3d9_standin::faults().direct3d_unavailable) {
        d3d9_standin::detail::log_fault("Direct3DCreate9: unavailable as scripted");
        return nullptr;
    }
    if (sdk_version != D3D_SDK_VERSION) {
        d3d9_standin::detail::log_fault("Direct3DCreate9: SDK version " + std::to_string(sdk_version) +
                                        " is not 31");
        return nullptr;
    }
    return new d3d9_standin::Direct3DImpl();
}

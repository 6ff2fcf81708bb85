// Start-up's capability tree and the device-mode search.

#include "d3d_test_util.h"

#include <m/exception.h>

namespace {

using namespace orvex::g::d3d;

class D3dMode : public d3dtest::LayerTest {
protected:
    // The script object lives until init() has returned. What the tests look at afterwards is the
    // tree that init() built from it.
    void init_with(const std::string& script) {
        d3d9kit::AdapterScript s(d3dtest::scratch(), script);
        init();
    }
    // Keeps the order of the tree, because the order of the devices is part of what the tests
    // compare.
    std::vector<int> device_ids(int adapter = 0) {
        std::vector<int> ids;
        for (auto& d : adapter_caps(adapter)->devices) ids.push_back(d->device_type);
        return ids;
    }
    // Gives the message of the exception, or an empty string when a mode was found, so an expected
    // error that does not come shows as a text mismatch. Exceptions of other types pass through to
    // the test.
    std::string create_error(const DeviceModeRequest& request) {
        try {
            DeviceMode mode;
            mode.create(request);
        } catch (const orvex::Exception& e) {
            return e.what();
        }
        return "";
    }
};

// The text begins and ends with a line break, so it can follow an "adapter" line and have more
// lines appended for the same adapter. 800 x 600 is listed in both formats, and in X8R8G8B8 at two
// rates, which gives the format and refresh choices something to decide.
const char* plain_modes = R"(
current 1024 768 60 X8R8G8B8
mode X8R8G8B8 800 600 60
mode X8R8G8B8 800 600 85
mode X8R8G8B8 1024 768 60
mode R5G6B5 800 600 70
mode R5G6B5 1024 768 75
)";

TEST_F(D3dMode, DeviceListFollowsWhatTheHardwareAccepts) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<int> ids;
    };
    // The order of the ids counts, not just their presence: in ModeSearchTable a request that
    // leaves the device type alone gets 2, the head of the full list.
    const Case cases[] = {
        {"full hardware", std::string("adapter\n") + plain_modes, {2, 3, 1, 0}},
        {"no transform and lighting", std::string("adapter\nhardware_tnl 0\n") + plain_modes, {1, 0}},
        {"HAL without back buffers", std::string("adapter\ndevices REF\n") + plain_modes, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init_with(c.script);
        EXPECT_EQ(device_ids(), c.ids);
    }
    // The software record of a device without T&L reports none and zero limits.
    init_with(cases[1].script);
    const D3DCAPS9& caps = adapter_caps(0)->device(device_hal_software_vp)->caps;
    EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    // One comparison covers five limits: small unsigned numbers add up to 0 only when each of them
    // is 0.
    EXPECT_EQ(caps.VertexProcessingCaps + caps.MaxActiveLights + caps.MaxUserClipPlanes + caps.MaxVertexBlendMatrices +
                  caps.MaxVertexBlendMatrixIndex,
              0u);
    // Even when the hardware offers them, the software record clears them.
    init_with(cases[0].script);
    const D3DCAPS9& sw = adapter_caps(0)->device(device_hal_software_vp)->caps;
    EXPECT_FALSE(sw.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(sw.MaxActiveLights, 0u);
    // The hardware record of the same adapter keeps its lights, so clearing the software record
    // must not reach the limits of its neighbour.
    EXPECT_NE(adapter_caps(0)->device(device_hal_hardware_vp)->caps.MaxActiveLights, 0u);
}

TEST_F(D3dMode, InitTwiceGivesOneFreshTree) {
    init_with(std::string("adapter\n") + plain_modes);
    // The second script has two adapters with five modes each. A tree that kept the first one's
    // entries would show three adapters, or ten modes under adapter 0.
    init_with(std::string("adapter\n") + plain_modes + "adapter\n" + plain_modes);
    ASSERT_EQ(adapters().size(), 2u);
    EXPECT_EQ(adapter_caps(0)->modes.size(), 5u);
    EXPECT_EQ(adapter_caps(0)->current_mode.width, 1024u);
}

TEST_F(D3dMode, StartUpFailuresThrowClearly) {
    {
        // The inner braces end this script's life before the second half of the test, which fails
        // for another reason.
        d3d9kit::AdapterScript none(d3dtest::scratch(), "# a machine without adapters\n");
        try {
            init();
            FAIL() << "no exception";
        } catch (const orvex::Exception& e) {
            EXPECT_STREQ(e.what(), "d3d::init. No one adapters can be found.");
        }
    }
    // The fault stays on until TearDown resets it, so it covers the check of direct3d() below as
    // well.
    d3d9_standin::faults().direct3d_unavailable = true;
    try {
        init();
        FAIL() << "no exception";
    } catch (const orvex::Exception& e) {
        EXPECT_STREQ(e.what(), "d3d::init. Direct3DCreate9() failed.");
    }
    EXPECT_EQ(direct3d(), nullptr);
}

TEST_F(D3dMode, ModeSearchTable) {
    struct Case {
        const char* name;
        std::string script;
        DeviceModeRequest request;
        std::string error;
        int device;
        D3DFORMAT format;
        int refresh;
        D3DMULTISAMPLE_TYPE multisampling;
        D3DFORMAT depth;
    };
    // Builds a request for 800 x 600 without a depth buffer and lets the row change what it is
    // about. Fields that no row touches keep the defaults of DeviceModeRequest.
    auto request = [](auto change) {
        DeviceModeRequest r;
        r.width = 800;
        r.height = 600;
        r.depth_kind = 0;
        change(r);
        return r;
    };
    const std::string plain = std::string("adapter\n") + plain_modes;
    const std::string depth = plain + "depth_formats D16 D24X8 D24S8\nmultisample 0 2 4\n";
    // Without a refresh choice the expected rate is 0, in full screen too; with choice 1, the
    // rates 60 and 85 listed for 800 x 600 in X8R8G8B8 give 85. The windowed row gets the
    // desktop's X8R8G8B8, although the same class 2 picks R5G6B5 in full screen. Of the sample
    // counts 0, 2 and 4, multisampling 1 takes 4.
    const Case cases[] = {
        {"windowed ignores class and refresh choice", plain,
         request([](auto& r) { r.full_screen = 0, r.pixel_format_class = 2, r.refresh_choice = 1; }), "", 2,
         D3DFMT_X8R8G8B8, 0, D3DMULTISAMPLE_NONE, D3DFMT_UNKNOWN},
        {"full screen takes the class's first listed format", plain,
         request([](auto& r) { r.pixel_format_class = 2; }), "", 2, D3DFMT_R5G6B5, 0, D3DMULTISAMPLE_NONE,
         D3DFMT_UNKNOWN},
        {"refresh choice 1 takes the highest rate", plain,
         request([](auto& r) { r.pixel_format_class = 1, r.refresh_choice = 1; }), "", 2, D3DFMT_X8R8G8B8, 85,
         D3DMULTISAMPLE_NONE, D3DFMT_UNKNOWN},
        {"unlisted full-screen size fails every device", plain, request([](auto& r) { r.width = 1280; }),
         "d3d::DeviceMode::create. No one valid Direct3D devices can be found.", 0, D3DFMT_UNKNOWN, 0,
         D3DMULTISAMPLE_NONE, D3DFMT_UNKNOWN},
        {"device type 4 picks REF", plain, request([](auto& r) { r.device_type = 4; }), "", 0, D3DFMT_R5G6B5, 0,
         D3DMULTISAMPLE_NONE, D3DFMT_UNKNOWN},
        {"device type 1 picks the software device", plain, request([](auto& r) { r.device_type = 1; }), "", 1,
         D3DFMT_R5G6B5, 0, D3DMULTISAMPLE_NONE, D3DFMT_UNKNOWN},
        {"multisampling 1 with type 0 only", plain, request([](auto& r) { r.multisampling = 1; }), "", 2,
         D3DFMT_R5G6B5, 0, D3DMULTISAMPLE_NONE, D3DFMT_UNKNOWN},
        {"multisampling 1 takes the largest", depth, request([](auto& r) { r.multisampling = 1; }), "", 2,
         D3DFMT_R5G6B5, 0, D3DMULTISAMPLE_4_SAMPLES, D3DFMT_UNKNOWN},
        {"depth kind 1 column 0 in order", depth, request([](auto& r) { r.depth_kind = 1; }), "", 2,
         D3DFMT_R5G6B5, 0, D3DMULTISAMPLE_NONE, D3DFMT_D16},
        {"depth kind 2 column 0 in order", depth, request([](auto& r) { r.depth_kind = 2; }), "", 2,
         D3DFMT_R5G6B5, 0, D3DMULTISAMPLE_NONE, D3DFMT_D24X8},
        {"stencil column 3 accepts only D24S8", depth,
         request([](auto& r) { r.depth_kind = 1, r.stencil_column = 3; }), "", 2, D3DFMT_R5G6B5, 0,
         D3DMULTISAMPLE_NONE, D3DFMT_D24S8},
        {"stencil column 3 without D24S8 fails", plain + "depth_formats D16 D24X4S4\n",
         request([](auto& r) { r.depth_kind = 1, r.stencil_column = 3; }),
         "d3d::DeviceMode::create. No one valid Direct3D devices can be found.", 0, D3DFMT_UNKNOWN, 0,
         D3DMULTISAMPLE_NONE, D3DFMT_UNKNOWN},
        {"an adapter no record has", plain, request([](auto& r) { r.adapter = 3; }),
         "d3d::DeviceMode::create. Invalid adapter number.", 0, D3DFMT_UNKNOWN, 0, D3DMULTISAMPLE_NONE,
         D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init_with(c.script);
        // For a row with an error the remaining columns are mere filler, since no mode comes out
        // to compare with them.
        if (!c.error.empty()) {
            EXPECT_EQ(create_error(c.request), c.error);
            continue;
        }
        DeviceMode mode;
        EXPECT_NO_THROW(mode.create(c.request));
        EXPECT_EQ(mode.device_type, c.device);
        EXPECT_EQ(mode.pixel_format, c.format);
        EXPECT_EQ(mode.refresh_rate, c.refresh);
        EXPECT_EQ(mode.multisampling, c.multisampling);
        EXPECT_EQ(mode.depth_stencil_format, c.depth);
        EXPECT_EQ(mode.width, c.request.width);
    }
}

TEST_F(D3dMode, PureDeviceOnlyWhenWishedAndOffered) {
    // Runs the four combinations of offer and wish; just the one with both may give a pure device.
    for (int offered = 0; offered < 2; ++offered)
        for (int wished = 0; wished < 2; ++wished) {
            init_with(std::string("adapter\npure_device ") + std::to_string(offered) + "\n" + plain_modes);
            DeviceModeRequest r;
            r.width = 800;
            r.height = 600;
            r.depth_kind = 0;
            r.pure_device_wish = std::uint8_t(wished);
            DeviceMode mode;
            mode.create(r);
            EXPECT_EQ(mode.pure_device, offered && wished ? 1 : 0) << offered << wished;
        }
}

TEST_F(D3dMode, EquivalentFormatsFollowTheDevice) {
    init_with(std::string("adapter\ntexture_formats A8R8G8B8 R5G6B5\n") + plain_modes);
    // The adapter accepts two texture formats, so each entry shows the search at work: A8R8G8B8
    // stands for itself, while X8R8G8B8 is not on the list and ends at R5G6B5.
    BackBufferCaps* bb = adapter_caps(0)->device(device_hal_mixed_vp)->back_buffer(D3DFMT_X8R8G8B8);
    ASSERT_NE(bb, nullptr);
    std::map<D3DFORMAT, D3DFORMAT> table;
    bb->fill_pel_equs(table, D3DRTYPE_TEXTURE, 0);
    EXPECT_EQ(table[D3DFMT_A8R8G8B8], D3DFMT_A8R8G8B8);
    EXPECT_EQ(table[D3DFMT_A4R4G4B4], D3DFMT_A8R8G8B8); // first accepted candidate
    EXPECT_EQ(table[D3DFMT_X8R8G8B8], D3DFMT_R5G6B5);
    EXPECT_EQ(table[D3DFMT_P8], D3DFMT_R5G6B5);
    EXPECT_EQ(table[D3DFMT_L8], D3DFMT_UNKNOWN);   // no candidates
    EXPECT_EQ(table[D3DFMT_A8L8], D3DFMT_UNKNOWN); // none accepted
    // Asks with count() because operator[] would insert the key it looks for.
    EXPECT_TRUE(table.count(D3DFMT_INDEX16));
    EXPECT_FALSE(table.count(D3DFMT_D16));
    std::map<D3DFORMAT, D3DFORMAT> depth;
    // With the depth-stencil usage the table is filled with depth formats in place of colour ones.
    // D16 has an entry but no equivalent, as this script lists no depth formats.
    bb->fill_pel_equs(depth, D3DRTYPE_TEXTURE, D3DUSAGE_DEPTHSTENCIL);
    EXPECT_TRUE(depth.count(D3DFMT_D16));
    EXPECT_FALSE(depth.count(D3DFMT_A8R8G8B8));
    EXPECT_EQ(depth[D3DFMT_D16], D3DFMT_UNKNOWN);
}

} // namespace

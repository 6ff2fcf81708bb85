// Missing textures in report mode 0, and in mode 1 outside design mode, are
// log lines tagged "animationA3d". One test: the log file is opened once.
#include "A3dTestSupport.h"

#include <m/log.h>

namespace a3dtest {
namespace {

TEST(TextureLog, MissingPicturesAreLoggedInModesZeroAndOne) {
    Scratch scratch;
    write_file(orvex::log_config_file_name(), "[!] +*\r\n[*] +*\r\n");
    orvex::reset_log_config_read();
    FakeLoader loader;
    EXPECT_FALSE(a3d::load_map_texture_cached("Gone.png", "Anim\\Sub", loader, 0));
    EXPECT_FALSE(a3d::load_map_texture_cached("quiet.png", "anim", loader, 2));
    EXPECT_FALSE(a3d::load_map_texture_cached("other", "anim", loader, 1));
    std::ifstream in(orvex::default_log_stream()->file_buf().file_name(), std::ios::binary);
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("[animationA3d] File :anim/sub/gone not found!\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[animationA3d] File :anim/other not found!\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("quiet"), std::string::npos) << log;
}

} // namespace
} // namespace a3dtest

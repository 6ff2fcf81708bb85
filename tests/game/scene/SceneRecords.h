// A scene written to its save record and read back as a new scene.
#pragma once

#include "orvex/brisvale/BrisvaleScene.h"

#include "stream_test_support.h"

#include <m/ptr.h>
#include <m/stream_file.h>

#include <string>

namespace scene_records {

inline std::string save(const boost::shared_ptr<orvex::brisvale::BrisvaleScene>& scene) {
    return orvex::test::write_stream([&](orvex::io::OStream& os) { orvex::io::write_shared(os, scene); });
}

// Throws on a damaged record.
inline boost::shared_ptr<orvex::brisvale::BrisvaleScene> load(const std::string& bytes) {
    orvex::test::OpenedInput in(bytes);
    in.is.exceptions(orvex::io::file_stream_exceptions);
    boost::shared_ptr<orvex::brisvale::BrisvaleScene> scene;
    orvex::io::read_shared(in.is, scene);
    return scene;
}

} // namespace scene_records

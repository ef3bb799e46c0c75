// Feature decoders by FID, an Identify Controller image that supports every
// optional feature, and settings that switch every feature on: shared by the
// feature tests (feature_fixture.h), the fuzz targets and the benchmarks.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <json/json.h>

#include "identify_image.h"
#include "nvme_features.h"

namespace vorn_test {

using FeatureDecoder = int (*)(NVME_ID, Json::Value&, Json::Value&, const Json::Value&,
                               const VORN_NVME_IDENTIFY_CONTROLLER_DATA&);

struct FeatureDecoderEntry {
    uint8_t fid;
    FeatureDecoder decoder;
};

inline const std::vector<FeatureDecoderEntry>& AllFeatureDecoders() {
    static const std::vector<FeatureDecoderEntry> decoders = {
        {0x01, vorn::GetFeature01}, {0x02, vorn::GetFeature02}, {0x04, vorn::GetFeature04},
        {0x05, vorn::GetFeature05}, {0x06, vorn::GetFeature06}, {0x08, vorn::GetFeature08},
        {0x0A, vorn::GetFeature0A}, {0x0B, vorn::GetFeature0B}, {0x0C, vorn::GetFeature0C},
        {0x0D, vorn::GetFeature0D}, {0x0E, vorn::GetFeature0E}, {0x0F, vorn::GetFeature0F},
        {0x10, vorn::GetFeature10}, {0x11, vorn::GetFeature11}, {0x12, vorn::GetFeature12},
        {0x13, vorn::GetFeature13}, {0x14, vorn::GetFeature14}, {0x15, vorn::GetFeature15},
    };
    return decoders;
}

inline FeatureDecoder DecoderFor(uint8_t fid) {
    for (const FeatureDecoderEntry& entry : AllFeatureDecoders()) {
        if (entry.fid == fid) return entry.decoder;
    }
    throw std::invalid_argument("no decoder for feature " + std::to_string(fid));
}

// "0C" for 0Ch.
inline std::string FidText(uint8_t fid) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[fid >> 4], digits[fid & 0x0F]};
}

// A 1.4 controller whose capability fields allow every optional feature
// (VWC, APSTA, HMPRE, ONCS Timestamp, KAS, HCTMA, CTRATT NOPPM), with
// `npss` + 1 power states and no asynchronous event notices.
inline IdentifyImage AllFeaturesImage(uint8_t npss = 0) {
    using namespace IDCTRL;
    IdentifyImage image(0x00010400u);
    image.SetBit(VWC, 0).SetBit(APSTA, 0).Le32(HMPRE, 8192).SetBit(ONCS, 6).Le16(KAS, 1).SetBit(HCTMA, 0)
        .SetBit(CTRATT, 1).U8(NPSS, npss);
    return image;
}

// Settings with every "read feature NNh" switch on.
inline Json::Value AllFeaturesOn(bool logHexData = false) {
    Json::Value settings(Json::objectValue);
    for (const FeatureDecoderEntry& entry : AllFeatureDecoders()) {
        settings["read feature " + FidText(entry.fid) + "h"] = true;
    }
    if (logHexData) settings["log hex data"] = true;
    return settings;
}

}  // namespace vorn_test

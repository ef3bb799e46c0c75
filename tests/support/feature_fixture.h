// Feature decoders on the simulated controller: a fixture that runs one
// decoder (feature_decoders.h) against a fresh document.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "feature_decoders.h"
#include "identify_image.h"
#include "log_capture.h"
#include "nvme_features.h"
#include "simulated_controller.h"
#include "parameter_values.h"

namespace vorn_test {

class FeatureTest : public ::testing::Test {
protected:
    // The drive id that every decoder is run with.
    static constexpr NVME_ID DRIVE_FD = 9;

    // Runs once before the suite's first test, not before each test.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // DecoderFor throws invalid_argument for a FID without a decoder; the decoder writes into
    // info_ and commandTimes_ and its int result is returned as is.
    int Run(uint8_t fid) { return DecoderFor(fid)(DRIVE_FD, info_, commandTimes_, settings_, idctrl_); }
    // A fresh document, command list and command record for the next run.
    void Reset() {
        // commandTimes_ goes back to an empty array, as it starts, rather than null.
        info_ = Json::Value();
        commandTimes_ = Json::Value(Json::arrayValue);
        drive_.ClearCommands();
        log_.Clear();
    }

    const Json::Value& Parameters() const { return info_["nvme"]["parameters"]; }
    bool Has(const std::string& name) const { return Parameters().isMember(name); }
    std::string Value(const std::string& name) const {
        return vorn_test::ParameterValue(info_, name);
    }
    const Json::Value& Records() const { return info_["_metadata"]["commands"]; }
    const Json::Value& Dumps() const { return info_["raw hex data"]; }
    std::vector<std::string> Errors() const { return log_.Messages(plog::error); }

    LogCapture log_{plog::debug};
    // Members are built in declaration order, so drive_ exists before seam_ is constructed from
    // it, and log_ is set up before both.
    SimulatedNvmeController drive_;
    ScopedIoctl seam_{drive_};
    // Defaults give a 1.4 controller and settings that switch every feature on; a test adjusts
    // them before Run.
    IdentifyImage idctrl_ = AllFeaturesImage();
    Json::Value settings_ = AllFeaturesOn();
    Json::Value info_;
    Json::Value commandTimes_{Json::arrayValue};
};

}  // namespace vorn_test

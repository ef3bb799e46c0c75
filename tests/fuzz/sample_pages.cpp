/*
 * Builds, on first use, one fixed NVMe information document that the rule and compare targets
 * check against. It adds four identity parameters, decodes the sample SMART / Health log against
 * the full Identify Controller test image, and then turns the carried highest version into its
 * parameter entry, as a finished reading does. The lambda-initialised static means every call
 * returns a reference to that same document.
 */
#include "sample_pages.h"

#include "identify_image.h"
#include "log_page_smart.h"
#include "raw_page.h"
#include "sample_drive.h"
#include "vorn_definitions.h"
#include "vorn_nvme.h"

namespace vorn_fuzz {

const Json::Value& SampleReading() {
    static const Json::Value reading = [] {
        // The dictionary is expanded here because this can run before SetUpOnce, for example from
        // the seed writer.
        vorn::ExpandParameterInfo();
        Json::Value info;
        info["_metadata"]["file type"] = "nvme info";
        Json::Value& parameters = info["nvme"]["parameters"];
        vorn::AddParameter(parameters, "Serial Number (SN)", "SN0123456789        ");
        vorn::AddParameter(parameters, "Model Number (MN)", "Example NVMe Drive 1TB                  ");
        vorn::AddParameter(parameters, "Firmware Revision (FR)", "1.0.0   ");
        vorn::AddParameter(parameters, "PCI Vendor ID (VID)", "0x8086");
        const vorn_test::IdentifyImage idctrl = vorn_test::FullImage(2);
        const vorn_test::RawPage<VORN_NVME_LOGPAGE_02_DATA> smart(vorn_test::SampleSmartLog());
        vorn::ConvertLogPage2(info, smart.Get(), idctrl, smart.BytesRead());
        // As the reading ends: the carried version becomes its parameter entry.
        vorn::AddParameter(parameters, "Highest Version Detected", vorn::GetNvmeVersion(vorn::ReadCarriedVersion(info)));
        return info;
    }();
    return reading;
}

}  // namespace vorn_fuzz

#include "sample_pages.h"

#include "byte_builder.h"
#include "identify_image.h"
#include "log_page_smart.h"
#include "raw_page.h"
#include "vorn_definitions.h"
#include "vorn_nvme.h"

namespace vorn_fuzz {

std::vector<uint8_t> SampleErrorLog() {
    vorn_test::ByteBuilder page(4 * 64);
    page.Le64(0, 3).Le16(8, 0xFFFF).Le16(10, 0xFFFF).Le16(14, 0xFFFF).Le64(16, ~uint64_t{0}).Le32(24, 0xFFFFFFFF);
    page.Le64(64, 2).Le16(72, 2).Le16(74, 0x1234).Le16(76, 0x4003).Le16(78, 0x0305).Le64(80, 1000000)
        .Le32(88, 1).Le8(92, 0xC0).Le8(93, 3).Le64(96, 0x0123456789ABCDEFull).Le16(104, 1234);
    page.Le64(128, 1).Le8(157, 0xFE);
    return page.Bytes();
}

std::vector<uint8_t> SampleSmartLog() {
    vorn_test::ByteBuilder page(512);
    page.Le8(0, 0x02).Le16(1, 310).Le8(3, 100).Le8(4, 10).Le8(5, 3).Le8(6, 0x01)
        .Le128(32, 123456789).Le128(48, 98765432).Le128(64, 5000000).Le128(80, 4000000).Le128(96, 1200)
        .Le128(112, 350).Le128(128, 8760).Le128(144, 12).Le128(160, 1).Le128(176, 42)
        .Le32(192, 30).Le32(196, 2).Le16(200, 305).Le16(202, 315).Le16(214, 0xFFFF)
        .Le32(216, 7).Le32(220, 1).Le32(224, 3600).Le32(228, 60);
    return page.Bytes();
}

const Json::Value& SampleReading() {
    static const Json::Value reading = [] {
        vorn::ExpandParameterInfo();
        Json::Value info;
        info["_metadata"]["file type"] = "nvme info";
        Json::Value& parameters = info["nvme"]["parameters"];
        vorn::AddParameter(parameters, "Serial Number (SN)", "SN0123456789        ");
        vorn::AddParameter(parameters, "Model Number (MN)", "Example NVMe Drive 1TB                  ");
        vorn::AddParameter(parameters, "Firmware Revision (FR)", "1.0.0   ");
        vorn::AddParameter(parameters, "PCI Vendor ID (VID)", "0x8086");
        const vorn_test::IdentifyImage idctrl = vorn_test::FullImage(2);
        const vorn_test::RawPage<VORN_NVME_LOGPAGE_02_DATA> smart(SampleSmartLog());
        vorn::ConvertLogPage2(info, smart.Get(), idctrl, smart.BytesRead());
        // As the reading ends: the carried version becomes its parameter entry.
        vorn::AddParameter(parameters, "Highest Version Detected", vorn::GetNvmeVersion(vorn::ReadCarriedVersion(info)));
        return info;
    }();
    return reading;
}

}  // namespace vorn_fuzz

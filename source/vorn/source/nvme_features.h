// Features: the Get Features command and the decoders of features 01h to 15h.
#pragma once

#include <json/json.h>

#include "identify_controller.h"
#include "vorn_nvme.h"

namespace vorn {

// Get Features (opcode 0Ah, namespace 1, CDW10 = fid). `result` receives
// completion dword 0 when not null; `data` of `dataLength` bytes receives the
// feature's data structure when not null. Returns 0, or the failure code of
// vorn::NvmeAdminCommand. The optional form is allowed to fail.
int ReadFeature(NVME_ID fd, unsigned int fid, unsigned int cdw11, unsigned int* result, unsigned char* data,
                int dataLength, Json::Value& metadataCommands, Json::Value& commandTimes);
int ReadOptionalFeature(NVME_ID fd, unsigned int fid, unsigned int cdw11, unsigned int* result, unsigned char* data,
                        int dataLength, Json::Value& metadataCommands, Json::Value& commandTimes);

// Each reads and decodes one feature when its setting is true and the
// controller supports it. Returns 0 when decoded or skipped, 1 on failure.
int GetFeature01(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature02(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature04(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature05(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature06(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature08(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature0A(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature0B(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature0C(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature0D(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature0E(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature0F(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature10(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature11(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature12(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature13(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature14(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);
int GetFeature15(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl);

}  // namespace vorn

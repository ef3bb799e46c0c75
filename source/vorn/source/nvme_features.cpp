#include "nvme_features.h"

namespace vorn {

int ReadFeature(NVME_ID, unsigned int, unsigned int, unsigned int*, unsigned char*, int, Json::Value&, Json::Value&) { return 0; }  // STUB
int ReadOptionalFeature(NVME_ID, unsigned int, unsigned int, unsigned int*, unsigned char*, int, Json::Value&, Json::Value&) { return 0; }  // STUB
int GetFeature01(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature02(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature04(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature05(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature06(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature08(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature0A(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature0B(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature0C(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature0D(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature0E(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature0F(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature10(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature11(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature12(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature13(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature14(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB
int GetFeature15(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&) { return 0; }  // STUB

}  // namespace vorn

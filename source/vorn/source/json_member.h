// Read-only access to the members of a JSON document: nothing is created by a
// lookup, so a document that is only read stays exactly as it was.
#pragma once

#include <string>

#include <json/json.h>

namespace vorn {

// The member `key` of `object`, or null when a null value or an object lacks
// it. An array, string, number or boolean in place of the object raises the
// JSON library's Json::LogicError, as its own member access does.
inline const Json::Value* FindMember(const Json::Value& object, const std::string& key) {
    return object.find(key.data(), key.data() + key.size());
}

// The member `key` read as text: absent or null gives the empty text, a number
// or boolean its JSON text; an array or object raises Json::LogicError.
inline std::string MemberText(const Json::Value& object, const std::string& key) {
    const Json::Value* member = FindMember(object, key);
    return member == nullptr ? std::string() : member->asString();
}

// The member at `first`/`second`, or null when either level is absent.
inline const Json::Value* FindMember(const Json::Value& object, const std::string& first, const std::string& second) {
    const Json::Value* outer = FindMember(object, first);
    return outer == nullptr ? nullptr : FindMember(*outer, second);
}

}  // namespace vorn

// The text of a JSON document exactly as the default Json::StreamWriterBuilder
// writes it (a tab per level, " : " after a member's name, every non-empty
// list and object over lines of their own, reals with 17 significant digits,
// text beyond ASCII as \u escapes), several times faster: a run writes its
// documents at every sample. Comments are the one thing it does not write.
#pragma once

#include <streambuf>
#include <vector>

#include <json/json.h>

namespace vorn {

// True when some value of the document carries a comment.
bool HasComments(const Json::Value& value);

// A list written from outside the document (vorn.h).
struct StreamedList;

enum class JsonWriteResult {
    Written,
    Failed,       // the stream took fewer bytes than it was given
    HasComments,  // a value carries a comment: nothing is complete, write it otherwise
};

// Writes the text of value into out; with lists, the elements of each go in
// place of the empty array at its path (lists with no elements leave it
// empty). A document with comments (in the lists' elements too) gives
// HasComments, with part of the text possibly written.
JsonWriteResult WriteJsonText(std::streambuf& out, const Json::Value& value,
                              const std::vector<StreamedList>* lists = nullptr);

}  // namespace vorn

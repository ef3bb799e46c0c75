// A seam of the library replaced for a scope: the value given takes the
// place of the seam's current one, which comes back when the scope ends, also
// when the test fails. Set is the seam's setter, which returns the value it
// replaces.
//
//   using ScopedSpoolWrite = ScopedSeam<vorn::SpoolWriteFunction, vorn::SetSpoolWriteFunction>;
#pragma once

#include <utility>

namespace vorn_test {

template <typename Value, Value (*Set)(Value)>
class ScopedSeam {
public:
    explicit ScopedSeam(Value value) : previous_(Set(std::move(value))) {}
    ~ScopedSeam() { Set(std::move(previous_)); }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    Value previous_;
};

}  // namespace vorn_test

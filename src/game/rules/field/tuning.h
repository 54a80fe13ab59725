// Field tuning values looked up by name in the process-wide tuning registry.
//
// A name that is not registered (or no registry at all) leaves the caller's value unchanged.
#pragma once

#include <cstdint>

namespace Gumo::Field {

// A replacement for the process-wide registry (tests); none by default.
class TuningSource {
public:
    virtual bool FindInt(const char* name, int32_t* out) const = 0;
    virtual bool FindFloat(const char* name, float* out) const = 0;

protected:
    ~TuningSource() = default;
};

// Replaces the registry (null restores the process-wide ParamEdit registry).
void SetTuningSource(const TuningSource* source);
bool TuningInt(const char* name, int32_t* out);
bool TuningFloat(const char* name, float* out);

}  // namespace Gumo::Field

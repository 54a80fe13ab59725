// Field tuning values looked up by name in the process-wide tuning registry.
//
// A name that is not registered (or no registry at all) leaves the caller's value unchanged.
#pragma once

#include <cstdint>

namespace Gumo::Field {

// The registry the field reads. Until the match creates one, nothing is registered.
class TuningSource {
public:
    virtual bool FindInt(const char* name, int32_t* out) const = 0;
    virtual bool FindFloat(const char* name, float* out) const = 0;

protected:
    ~TuningSource() = default;
};

// Replaces the source (null restores the default, which reads the process-wide registry).
void SetTuningSource(const TuningSource* source);
bool TuningInt(const char* name, int32_t* out);
bool TuningFloat(const char* name, float* out);

}  // namespace Gumo::Field

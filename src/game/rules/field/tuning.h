// Field tuning values looked up by name in the process-wide tuning registry.
//
// A name that is not registered (or no registry at all) leaves the caller's value unchanged.
// Readers that look values up every step compare a TuningStamp first and look again only when it
// moved (a source that does not count its changes is read every time).
#pragma once

#include <cstdint>

namespace Gumo::Field {

// A replacement for the process-wide registry (tests); none by default.
class TuningSource {
public:
    virtual bool FindInt(const char* name, int32_t* out) const = 0;
    virtual bool FindFloat(const char* name, float* out) const = 0;
    // A number that moves whenever a value may have changed; 0 (the default) when the source
    // does not count its changes, so that readers look every time.
    virtual uint64_t Revision() const { return 0; }

protected:
    ~TuningSource() = default;
};

// Replaces the registry (null restores the process-wide ParamEdit registry).
void SetTuningSource(const TuningSource* source);
bool TuningInt(const char* name, int32_t* out);
bool TuningFloat(const char* name, float* out);

// Which source answers and its revision: two equal stamps whose revision is not 0 give the same
// values for every name.
struct TuningStamp {
    uint64_t source = 0;    // moves with every SetTuningSource
    uint64_t revision = 0;  // 0: not counted, look again
    bool Unchanged(const TuningStamp& last) const {
        return revision != 0 && source == last.source && revision == last.revision;
    }
};
TuningStamp CurrentTuningStamp();

}  // namespace Gumo::Field

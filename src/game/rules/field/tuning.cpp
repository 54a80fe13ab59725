#include "src/game/rules/field/tuning.h"

namespace Gumo::Field {
namespace {
const TuningSource* g_source = nullptr;
}  // namespace

void SetTuningSource(const TuningSource* source) { g_source = source; }

bool TuningInt(const char* name, int32_t* out) {
    return g_source != nullptr && g_source->FindInt(name, out);
}

bool TuningFloat(const char* name, float* out) {
    return g_source != nullptr && g_source->FindFloat(name, out);
}

}  // namespace Gumo::Field

/*
 * Answers tuning lookups by name from a replacement source if one is set, otherwise from the
 * ParamEdit registry.
 */
#include "src/game/rules/field/tuning.h"

#include "src/system/core/param.h"

namespace Gumo::Field {
namespace {
const TuningSource* g_source = nullptr;
uint64_t g_sourceEpoch = 1;
}  // namespace

void SetTuningSource(const TuningSource* source) {
    // Only the pointer is stored, so a source must live until it is replaced.
    g_source = source;
    // Moves even when the same pointer is set again, so earlier stamps stop matching.
    ++g_sourceEpoch;
}

TuningStamp CurrentTuningStamp() {
    TuningStamp stamp;
    stamp.source = g_sourceEpoch;
    stamp.revision = g_source ? g_source->Revision() : gumo::ParamEdit::ParameterEditor::Revision();
    return stamp;
}

bool TuningInt(const char* name, int32_t* out) {
    // A set source answers alone: a name it lacks is not looked up in the registry.
    if (g_source) return g_source->FindInt(name, out);
    auto* registry = gumo::ParamEdit::ParameterEditor::GetInstance();
    const gumo::ParamEdit::Parameter* p = registry ? registry->Find(name, gumo::ParamEdit::kParamInt) : nullptr;
    if (!p) return false;
    *out = p->AsInt();
    return true;
}

bool TuningFloat(const char* name, float* out) {
    if (g_source) return g_source->FindFloat(name, out);
    auto* registry = gumo::ParamEdit::ParameterEditor::GetInstance();
    const gumo::ParamEdit::Parameter* p = registry ? registry->Find(name, gumo::ParamEdit::kParamFloat) : nullptr;
    if (!p) return false;
    *out = p->AsFloat();
    return true;
}

}  // namespace Gumo::Field

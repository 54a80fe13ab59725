/*
 * Holds named float and integer records in a list owned by one heap instance. The free getters go
 * through GetInstance and Find, and give the fallback when either finds nothing. Registering,
 * setting, clearing, creating and destroying all advance one shared revision counter.
 */
#include "src/system/core/param.h"

#include <cstring>

namespace gumo::ParamEdit {
namespace {
ParameterEditor* g_instance = nullptr;
// Lives outside the instance, so the count goes on across DestroyInstance and GetOrCreate instead
// of restarting at a value a reader has already seen.
uint64_t g_paramRevision = 1;

Parameter* MakeRecord(uint32_t type, const char* name) {
    auto* p = new Parameter{};
    p->type = type;
    p->name = name ? name : "";
    // These pointers aim into the record's own storage, so a Parameter must not be copied or moved
    // by value: the copy would still point into the old record.
    p->value = &p->storage[0];
    p->maximum = &p->storage[1];
    p->minimum = &p->storage[2];
    p->step = &p->storage[3];
    return p;
}
}  // namespace

ParameterEditor::~ParameterEditor() { Clear(); }

uint64_t ParameterEditor::Revision() { return g_paramRevision; }

ParameterEditor* ParameterEditor::GetOrCreate() {
    if (!g_instance) {
        g_instance = new ParameterEditor();
        ++g_paramRevision;
    }
    return g_instance;
}

ParameterEditor* ParameterEditor::GetInstance() { return g_instance; }

void ParameterEditor::DestroyInstance() {
    // The destructor's Clear advances the revision as well, so readers must test for a changed
    // number, not for a step of one.
    delete g_instance;
    g_instance = nullptr;
    ++g_paramRevision;
}

Parameter* ParameterEditor::RegisterFloat(const char* name, float value, float maximum, float minimum, float step) {
    Parameter* p = MakeRecord(kParamFloat, name);
    p->storage[0].f = value;
    p->storage[1].f = maximum;
    p->storage[2].f = minimum;
    p->storage[3].f = step;
    records_.emplace_back(p);
    ++g_paramRevision;
    return p;
}

Parameter* ParameterEditor::RegisterInt(const char* name, int32_t value, int32_t maximum, int32_t minimum,
                                        int32_t step) {
    Parameter* p = MakeRecord(kParamInt, name);
    p->storage[0].i = value;
    p->storage[1].i = maximum;
    p->storage[2].i = minimum;
    p->storage[3].i = step;
    records_.emplace_back(p);
    ++g_paramRevision;
    return p;
}

void ParameterEditor::RegisterDefaults() {
    RegisterFloat("GroundAnimSpeedRatio", 1.0f, 10.0f, 0.1f, 0.01f);
    RegisterFloat("GumoEraseSpeedRatio", 1.03f, 10.0f, 0.1f, 0.01f);
    RegisterFloat("OjamaGumoEraseSpeedRatio", 1.65f, 10.0f, 0.1f, 0.01f);
    RegisterFloat("OjamaFallPowerRatio", 0.13f, 10.0f, 0.1f, 0.01f);
    RegisterInt("ControllWaitFrame", 1, 120, 0, 1);
    RegisterInt("SeWaitFrame", 22, 120, 0, 1);
    RegisterInt("FireWaitFrame", 30, 120, 0, 1);
    RegisterInt("EffectWaitFrame", 24, 120, 0, 1);
    RegisterInt("chainEffectFirst", 5, 50, 0, 1);
    RegisterInt("chainEffectSecond", 10, 50, 0, 1);
    RegisterInt("chainEffectThird", 15, 50, 0, 1);
    RegisterInt("numOjamaForFieldDamage", 30, 50, 1, 1);
}

Parameter* ParameterEditor::Find(const char* name, uint32_t type) const {
    if (!name) return nullptr;
    // The slot comes from the address of the name, not its text: 0x1048 >> 3 is 0x209, and modulo
    // 16 that is slot 9. Names that share a slot overwrite each other's hint.
    Hint& hint = hints_[(reinterpret_cast<uintptr_t>(name) >> 3) % hints_.size()];
    // An empty hint has a null name and cannot match, so its null record is not read. The text is
    // compared too, since a reused buffer can hold another name at the same address.
    if (hint.name == name && hint.type == type && std::strcmp(hint.record->name.c_str(), name) == 0) return hint.record;
    for (const auto& r : records_)
        if ((type == kParamAnyType || r->type == type) && std::strcmp(r->name.c_str(), name) == 0) {
            hint = Hint{name, type, r.get()};
            return r.get();
        }
    return nullptr;
}

bool ParameterEditor::SetInt(const char* name, int32_t value) {
    Parameter* p = Find(name, kParamInt);
    if (!p) return false;
    p->storage[0].i = value;
    ++g_paramRevision;
    return true;
}

bool ParameterEditor::SetFloat(const char* name, float value) {
    Parameter* p = Find(name, kParamFloat);
    if (!p) return false;
    p->storage[0].f = value;
    ++g_paramRevision;
    return true;
}

void ParameterEditor::Clear() {
    // Hints hold raw record pointers; left in place, they would make a later Find read freed
    // memory.
    hints_.fill(Hint{});
    records_.clear();
    ++g_paramRevision;
}

float GetFloatParam(const char* name, float fallback) {
    const ParameterEditor* e = ParameterEditor::GetInstance();
    const Parameter* p = e ? e->Find(name, kParamFloat) : nullptr;
    return p ? p->AsFloat() : fallback;
}

int32_t GetIntParam(const char* name, int32_t fallback) {
    const ParameterEditor* e = ParameterEditor::GetInstance();
    const Parameter* p = e ? e->Find(name, kParamInt) : nullptr;
    return p ? p->AsInt() : fallback;
}

}  // namespace gumo::ParamEdit

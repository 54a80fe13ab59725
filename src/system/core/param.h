// Tuning parameters: a registry of named game-timing values.
//
// Rules of this system:
// - One process-wide ParamEdit::ParameterEditor, reached through GetInstance (null outside a
//   match). The match manager calls GetOrCreate + RegisterDefaults when a match starts and
//   DestroyInstance when it ends.
// - A parameter is a float (type 1) or an integer (type 0) with a value, maximum, minimum and
//   step (the last three serve an editor). Readers look values up by exact, case-sensitive name
//   and expected type with Find, and read through the record's value pointer.
// - Records keep their address while the registry lives, so a reader may cache a record.
// - Revision() counts every change to the registry (a record appended, a value set through
//   SetInt/SetFloat, the records cleared, the instance made or deleted), so a reader may keep the
//   values it read and read them again only when the revision moved. Values are changed through
//   SetInt/SetFloat: a write through a record's value pointer is not counted.
// - Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gumo::ParamEdit {

constexpr uint32_t kParamInt = 0;
constexpr uint32_t kParamFloat = 1;
constexpr uint32_t kParamAnyType = 0xFFFFFFFFu;

struct Parameter {
    uint32_t type;     // kParamFloat or kParamInt
    std::string name;
    void* value;       // points at an f32 or i32 (fv/iv below)
    void* maximum;
    void* minimum;
    void* step;

    float AsFloat() const { return *static_cast<const float*>(value); }
    int32_t AsInt() const { return *static_cast<const int32_t*>(value); }

    union Slot {
        float f;
        int32_t i;
    } storage[4];  // value, maximum, minimum, step
};

class ParameterEditor {
public:
    virtual ~ParameterEditor();

    // The instance, created empty when none exists.
    static ParameterEditor* GetOrCreate();
    // The instance or null.
    static ParameterEditor* GetInstance();
    // Deletes the instance (and every record); later GetInstance returns null.
    static void DestroyInstance();

    // Appends the 12 built-in parameters in their fixed order.
    void RegisterDefaults();
    // Appends one parameter; returns its record.
    Parameter* RegisterFloat(const char* name, float value, float maximum, float minimum, float step);
    Parameter* RegisterInt(const char* name, int32_t value, int32_t maximum, int32_t minimum, int32_t step);
    // First record, in registration order, with exactly this name and this type (kParamAnyType
    // matches any); null for a null name or when none matches.
    Parameter* Find(const char* name, uint32_t type) const;
    // Sets the value of the first record of that name and type, unclamped (an editor keeps to
    // the record's limits itself); false when there is none.
    bool SetInt(const char* name, int32_t value);
    bool SetFloat(const char* name, float value);
    // Removes every record.
    void Clear();
    // Moves on every change of any instance (see above); never 0.
    static uint64_t Revision();
    size_t Count() const { return records_.size(); }
    Parameter* At(size_t i) const { return i < records_.size() ? records_[i].get() : nullptr; }

private:
    ParameterEditor() = default;
    std::vector<std::unique_ptr<Parameter>> records_;
    // Where recent names were found. The field asks for the same few names every step, always
    // with the same string literals, so a hit costs one comparison instead of a scan. A hint is
    // checked against the record's own name, and appending records never changes the first match.
    struct Hint {
        const char* name = nullptr;
        uint32_t type = 0;
        Parameter* record = nullptr;
    };
    mutable std::array<Hint, 16> hints_{};
};

// Convenience for readers: the value of a registered parameter, or fallback when the registry or
// the parameter does not exist.
float GetFloatParam(const char* name, float fallback);
int32_t GetIntParam(const char* name, int32_t fallback);

}  // namespace gumo::ParamEdit

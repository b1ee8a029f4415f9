#pragma once
/// Curve-valued parameters inside the host: the custom data type that holds one `vd::CurveParam`,
/// the class through which the host allocates, copies, compares, stores and describes curves, and
/// the factory of the curve editor GUI.

#include <cstdint>
#include <limits>

#include "c4d.h"
#include "vd/CurveParam.h"

/// One curve as a host custom value. Nothing but the curve: the host copies it as plain data.
class CurveDataType : public CustomDataType {
public:
    CurveDataType() = default;
    explicit CurveDataType(vd::CurveParam const& c) : curve(c) {}
    /// Linear ends at y0 and y1 over [min, max], with the formula.
    CurveDataType(double min, double max, double y0, double y1, String const& formula);

    vd::CurveParam curve;
};

class CurveDataTypeClass : public CustomDataTypeClass {
public:
    Int32 GetId() override;
    CustomDataType* AllocData() override;
    void FreeData(CustomDataType*& data) override;
    Bool CopyData(CustomDataType const* source, CustomDataType* destination) override;
    /// 0 when either is null or the curves are equal: same vertices, range, limit, and formulas
    /// parsed from the same text (a reloaded curve equals the saved one).
    Int32 Compare(CustomDataType const* a, CustomDataType const* b) override;
    /// Writes the level 3 record; false for a null value or file or when a write fails.
    Bool WriteData(CustomDataType const* data, HyperFile* file) override;
    /// Reads a record of level 1, 2 or 3. False, with the value unchanged, for a null value or
    /// file, an unknown level, or a record that ends early or holds the wrong types.
    Bool ReadData(CustomDataType* data, HyperFile* file, Int32 level) override;
    char const* GetResourceSym() override;
    CustomProperty* GetProperties() override;
    void GetDefaultProperties(BaseContainer& container) override;
    Bool _GetDescription(CustomDataType const* data, Description& description, Int32& flags,
                         BaseContainer const& settings) override;
    Bool GetParameter(CustomDataType const* data, DescID const& id, GeData& result, Int32& flags) override;
    Bool SetDParameter(CustomDataType* data, DescID const& id, GeData const& value, Int32& flags) override;
};

/// The editor GUI's factory.
class CurveGuiData : public CustomGuiData {
public:
    Int32 GetId() override;
    /// A new curve editor for these settings, or null when it cannot be made.
    GeDialog* Alloc(BaseContainer const& settings) override;
    /// Destroys an editor that `Alloc` made; nothing when either argument is null.
    void Free(GeDialog* dialog, void* userData) override;
    char const* GetResourceSym() override;
    Int32 GetResourceDataType(Int32*& table) override;
};

/// Registers the curve data type (with its description) and its GUI. True without registering
/// anything when the type's name string is missing.
bool RegisterCurveDataType();
/// Installs the GUI's library and registers its factory.
bool RegisterCurveGui();

/// The host number format in which y values of a curve with this UNIT property are shown; any
/// unknown unit shows plain numbers.
Int32 CurveUnitFormat(Int32 unit);

/// y clamped to max when the curve's max bound is fixed and to min when its min bound is fixed.
double clampToFixed(vd::CurveParam const& c, double y);

/// Sets the curve's formula. A text that does not parse leaves the curve exactly as it was: the
/// curve's own refusal re-parses the previous formula from its printed form, which rounds its
/// constants.
bool setFormula(vd::CurveParam& c, std::string const& text);

/// The curve property ids a GUI's settings hold.
enum : Int32 { CURVE_PROP_UNIT = 1000, CURVE_PROP_FIXEDLIMITS = 1001 };
/// The sub-parameter ids of a curve: range, formula, and per vertex id*10 + 1200 to 1206.
enum : Int32 {
    CURVE_SUB_WHOLE = 0,
    CURVE_SUB_FORMULA = 1000,
    CURVE_SUB_MIN = 1001,
    CURVE_SUB_MAX = 1002,
    CURVE_SUB_VERTEX = 1200,
};
/// The largest vertex id whose sub-parameter ids fit an Int32. A stored record with a larger id
/// is refused; a vertex beyond it (only a curve edited past it could hold one) has no
/// sub-parameters.
constexpr std::uint32_t CURVE_MAX_VERTEX_ID = (std::numeric_limits<Int32>::max() - CURVE_SUB_VERTEX - 6) / 10;

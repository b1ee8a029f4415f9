/*
 * Provides the curve custom data type to the host: each value wraps a vd::CurveParam that the
 * class copies, compares, writes as a level 3 record and reads back from records of levels 1 to 3.
 * The description exposes max, min and formula. Each vertex with an id up to CURVE_MAX_VERTEX_ID
 * also gets a block of sub-parameters at id*10 + CURVE_SUB_VERTEX plus 0 to 6 (x, y,
 * interpolation, handle offsets), which GetParameter and SetDParameter find through vertexOf.
 * Registration adds the description, then the type, then the GUI library and factory.
 */
#include "CurveDataType.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "Guard.h"
#include "PluginIds.h"
#include "StdString.h"
#include "vd/Count.h"

namespace {

// The GUI properties the type accepts; the zero row ends the table.
CustomProperty g_CurveDataTypeGuiProps[] = {
    {2, CURVE_PROP_UNIT, "UNIT"},
    {1, CURVE_PROP_FIXEDLIMITS, "FIXEDLIMITS"},
    {0, 0, nullptr},
};
char const* const g_ResourceSymbol = "CURVE";
// The one data type the GUI factory serves, handed out by GetResourceDataType with a count of 1.
Int32 g_ResourceTypeTable[] = {PluginId::CurveDataType};

/// The host's default container id of a custom GUI, and its entry that enables it.
constexpr Int32 kDescCustomGui = 21;
constexpr Int32 kDescGuiOpen = 10;
/// The disk level of the stored record.
constexpr Int32 kDiskLevel = 3;
/// The size of the GUI's library table as the host expects it.
constexpr Int32 kGuiLibrarySize = 520;

// The downcasts rely on the value having come from AllocData, which makes only CurveDataType.
CurveDataType* curveOf(CustomDataType* d) {
    return static_cast<CurveDataType*>(d);
}
CurveDataType const* curveOf(CustomDataType const* d) {
    return static_cast<CurveDataType const*>(d);
}

std::string stdString(String const& s) {
    return StdString(s, STRINGENCODING_8BIT);
}

// Stored record

/// The range and limit a record ends with. A value outside what a curve holds (not finite, or
/// beyond `vd::CurveParam::valueLimit`, or a limit outside 0 to 3) gets its default, and the
/// record still reads.
void setStoredRange(vd::CurveParam& c, double max, double min, Int32 limit) {
    // Max is set before min. A setter that refuses its value falls back to a default instead of
    // failing the read: a stored NaN max becomes 1.0, and an out-of-range limit becomes none.
    if (!c.setMax(max))
        c.setMax(1.0);
    if (!c.setMin(min))
        c.setMin(0.0);
    if (!c.setLimit(limit))
        c.setLimit(vd::LimitNone);
}

/// The one interpolation of a level 1 or 2 record, set on every vertex as the interpolation menu
/// sets it on one: a value outside 0 to 3 changes nothing, and the ends refuse mirrored handles.
void setStoredInterpolation(vd::CurveParam& c, Int32 interpolation) {
    // The end vertices' interpolations (ids 0 and 1) are saved first because setInterpolation
    // changes every vertex. When the choice is mirrored Bezier, the two ends get their saved
    // interpolation back.
    vd::Interpolation const ends[2] = {c.getCvById(0)->getInterpolation(), c.getCvById(1)->getInterpolation()};
    c.setInterpolation(interpolation);
    if (interpolation == vd::InterpBezierMirrored)
        for (std::uint32_t id : {0u, 1u})
            c.setCvInterpolationById(id, ends[id]);
}

/// The tail shared by levels 1 and 2: formula, max, min, one interpolation for all, limit.
bool readOldTail(HyperFile& f, vd::CurveParam& c) {
    String formula;
    Float max = 0.0, min = 0.0;
    Int32 interpolation = 0, limit = 0;
    // The fields are read in this fixed order, and any failed read fails the whole record. The
    // formula goes through setFormula, so text it refuses leaves the previous formula in place.
    if (!f.ReadString(&formula) || !f.ReadFloat(&max) || !f.ReadFloat(&min) || !f.ReadInt32(&interpolation) ||
        !f.ReadInt32(&limit))
        return false;
    setFormula(c, stdString(formula));
    // Runs after the vertices were set, since it reads ids 0 and 1 and changes every vertex; the
    // range comes last.
    setStoredInterpolation(c, interpolation);
    setStoredRange(c, max, min, limit);
    return true;
}

/// Reads a record's vertex count; false for a count beyond what any curve holds.
bool readVertexCount(HyperFile& f, Int32& n) {
    // A negative count passes this check but makes the read loops run zero times.
    return f.ReadInt32(&n) && n <= vd::countLimit;
}

/// Whether a stored vertex id has sub-parameter ids: a record with any other is malformed.
bool storedIdFits(Int32 id) {
    // Example: -1, or any id above CURVE_MAX_VERTEX_ID, fails the record.
    return id >= 0 && static_cast<std::uint32_t>(id) <= CURVE_MAX_VERTEX_ID;
}

// The vertices of a record are read whole and then set together (`setCvs`, `addCvs`): the same
// curve as one validated edit per vertex, without a pass over the curve per vertex.

bool readLevel1(HyperFile& f, vd::CurveParam& c) {
    Int32 n = 0;
    if (!readVertexCount(f, n))
        return false;
    // Level 1 stores only x and y, with no ids or handles; addCvs adds all the points at once with
    // smooth interpolation.
    std::vector<std::pair<double, double>> points;
    for (Int32 i = 0; i < n; ++i) {
        Float x = 0.0, y = 0.0;
        if (!f.ReadFloat(&x) || !f.ReadFloat(&y))
            return false;
        points.emplace_back(x, y);
    }
    c.addCvs(points, vd::InterpSmooth);
    return readOldTail(f, c);
}

bool readLevel2(HyperFile& f, vd::CurveParam& c) {
    Int32 n = 0;
    if (!readVertexCount(f, n))
        return false;
    // Level 2 adds a stored id before each point but still no handles, so each vertex starts
    // smooth until the tail's shared interpolation replaces it.
    std::vector<vd::CurveParam::CVert> vertices;
    for (Int32 i = 0; i < n; ++i) {
        Int32 id = 0;
        Float x = 0.0, y = 0.0;
        if (!f.ReadInt32(&id) || !storedIdFits(id) || !f.ReadFloat(&x) || !f.ReadFloat(&y))
            return false;
        vertices.emplace_back(static_cast<std::uint32_t>(id), x, y, vd::InterpSmooth);
    }
    c.setCvs(vertices);
    return readOldTail(f, c);
}

bool readLevel3(HyperFile& f, vd::CurveParam& c) {
    Int32 n = 0;
    if (!readVertexCount(f, n))
        return false;
    std::vector<vd::CurveParam::CVert> vertices;
    for (Int32 i = 0; i < n; ++i) {
        Int32 id = 0, interpolation = 0;
        // Level 3 stores per vertex: id, x, y, in x, in y, out x, out y and interpolation, in the
        // order WriteData writes them.
        Float v[6] = {};
        if (!f.ReadInt32(&id) || !storedIdFits(id))
            return false;
        for (Float& x : v)
            if (!f.ReadFloat(&x))
                return false;
        if (!f.ReadInt32(&interpolation))
            return false;
        vertices.emplace_back(static_cast<std::uint32_t>(id), v[0], v[1], v[2], v[3], v[4], v[5], interpolation);
    }
    c.setCvs(vertices);
    String formula;
    Float max = 0.0, min = 0.0;
    Int32 limit = 0;
    // Unlike levels 1 and 2, this tail has no shared interpolation, since each vertex carries its
    // own.
    if (!f.ReadString(&formula) || !f.ReadFloat(&max) || !f.ReadFloat(&min) || !f.ReadInt32(&limit))
        return false;
    setFormula(c, stdString(formula));
    setStoredRange(c, max, min, limit);
    return true;
}

// Description

String indexed(std::uint32_t id, String const& text) {
    // Inner vertices are labelled by id minus one: id 2 shows as "[1] text". Ids 0 and 1 are the
    // ends and take their own names instead.
    return String("[") + String::IntToString(static_cast<Int32>(id) - 1) + String("] ") + text;
}

// The name also serves as the short name. The parameter goes under ID_CUSTOMDATA_TAG_ROOT with
// this data type's id as creator; bc is taken by value, so a caller's container can be reused.
void addParameter(Description& description, Int32 subId, Int32 type, String const& name, BaseContainer bc) {
    bc.SetString(DESC_NAME, name);
    bc.SetString(DESC_SHORT_NAME, name);
    description.SetParameter(DescID(DescLevel(subId, type, PluginId::CurveDataType)), bc,
                             DescID(DescLevel(ID_CUSTOMDATA_TAG_ROOT)));
}

BaseContainer defaults(Int32 type) {
    return GetCustomDataTypeDefault(type);
}

/// The first sub-parameter id of a vertex id up to `CURVE_MAX_VERTEX_ID`.
Int32 vertexBase(std::uint32_t id) {
    // Each vertex owns a block of ten ids, of which offsets 0 to 6 are used. Example: id 3 starts
    // at 30 + CURVE_SUB_VERTEX, and its y sits one above that.
    return static_cast<Int32>(id) * 10 + CURVE_SUB_VERTEX;
}

/// The vertex whose sub-parameters hold this sub-id (searched in position order), or null.
vd::CurveParam::CVert const* vertexOf(vd::CurveParam const& c, Int32 subId, Int32& field) {
    // Vertices with ids above CURVE_MAX_VERTEX_ID have no block and are skipped; field receives
    // the offset, 0 to 6, within the block found.
    for (unsigned i = 0; i < c.getCvCount(); ++i) {
        vd::CurveParam::CVert const* cv = c.getCv(i);
        if (cv->getId() > CURVE_MAX_VERTEX_ID)
            continue;
        Int32 const base = vertexBase(cv->getId());
        if (subId >= base && subId <= base + 6) {
            field = subId - base;
            return cv;
        }
    }
    return nullptr;
}

} // namespace

// Used by _GetDescription for max, min, vertex y and y handle offsets: unit 1 is percent, 2
// degrees, 3 meters, and anything else a plain real.
Int32 CurveUnitFormat(Int32 unit) {
    switch (unit) {
    case 1:
        return FORMAT_PERCENT;
    case 2:
        return FORMAT_DEGREE;
    case 3:
        return FORMAT_METER;
    default:
        return FORMAT_REAL;
    }
}

// Only the active limits clamp: with a max limit of 1, y 1.3 becomes 1, while without a max limit
// it stays 1.3.
double clampToFixed(vd::CurveParam const& c, double y) {
    if (c.hasMaxLimit() && y > c.getMax())
        y = c.getMax();
    if (c.hasMinLimit() && y < c.getMin())
        y = c.getMin();
    return y;
}

bool setFormula(vd::CurveParam& c, std::string const& text) {
    // The expression is tried on a copy, so text that setExpression refuses leaves c untouched and
    // the caller gets false.
    vd::CurveParam trial = c;
    if (!trial.setExpression(text))
        return false;
    c = trial;
    return true;
}

CurveDataType::CurveDataType(double min, double max, double y0, double y1, String const& formula)
    : curve(min, max, y0, y1, stdString(formula)) {}

// The data type class

Int32 CurveDataTypeClass::GetId() {
    return PluginId::CurveDataType;
}

CustomDataType* CurveDataTypeClass::AllocData() {
    // The host allocates a value before every copy it makes: a blank curve that shares one
    // parsed formula keeps copying a container of curves from parsing a formula per curve.
    static vd::CurveParam const blank;
    return new (std::nothrow) CurveDataType(blank);
}

void CurveDataTypeClass::FreeData(CustomDataType*& data) {
    // Deletes through the concrete type and nulls the caller's pointer.
    delete curveOf(data);
    data = nullptr;
}

Bool CurveDataTypeClass::CopyData(CustomDataType const* source, CustomDataType* destination) {
    if (!source || !destination)
        return false;
    curveOf(destination)->curve = curveOf(source)->curve;
    return true;
}

Int32 CurveDataTypeClass::Compare(CustomDataType const* a, CustomDataType const* b) {
    // A null on either side answers 0, meaning equal; this compare answers only 0 or 1, never an
    // order.
    if (!a || !b)
        return 0;
    vd::CurveParam const& x = curveOf(a)->curve;
    vd::CurveParam const& y = curveOf(b)->curve;
    if (x == y)
        return 0;
    // Separately parsed formulas are different trees; the same text makes them the same formula.
    if (x.getCvCount() != y.getCvCount() || x.getMin() != y.getMin() || x.getMax() != y.getMax() ||
        x.getLimit() != y.getLimit() || x.hasExpression() != y.hasExpression() ||
        x.getExpressionText() != y.getExpressionText())
        return 1;
    // Vertices are compared position by position, and each pair must match both by operator== and
    // by id.
    for (unsigned i = 0; i < x.getCvCount(); ++i)
        if (!(*x.getCv(i) == *y.getCv(i)) || x.getCv(i)->getId() != y.getCv(i)->getId())
            return 1;
    return 0;
}

Bool CurveDataTypeClass::WriteData(CustomDataType const* data, HyperFile* file) {
    if (!data || !file)
        return false;
    vd::CurveParam const& c = curveOf(data)->curve;
    // The layout is exactly the level 3 record that readLevel3 reads. Each write is chained
    // through ok, so after one failure the later writes are skipped and the call answers false.
    bool ok = file->WriteInt32(static_cast<Int32>(c.getCvCount()));
    for (unsigned i = 0; i < c.getCvCount(); ++i) {
        vd::CurveParam::CVert const* cv = c.getCv(i);
        ok = ok && file->WriteInt32(static_cast<Int32>(cv->getId())) && file->WriteFloat(cv->getX()) &&
             file->WriteFloat(cv->getY()) && file->WriteFloat(cv->getInX()) && file->WriteFloat(cv->getInY()) &&
             file->WriteFloat(cv->getOutX()) && file->WriteFloat(cv->getOutY()) &&
             file->WriteInt32(cv->getInterpolation());
    }
    // The exact text, so that constants keep every digit; older records hold the rounded form in
    // the same place and read the same way.
    return ok && file->WriteString(String(c.getExpressionText().c_str())) && file->WriteFloat(c.getMax()) &&
           file->WriteFloat(c.getMin()) && file->WriteInt32(c.getLimit());
}

/// The stored record into the value; the body of `ReadData`.
static Bool readCurve(CustomDataType* data, HyperFile* file, Int32 level) {
    if (!data || !file)
        return false;
    // Reads into a copy whose vertices are cleared but whose formula, range and limit remain. The
    // copy is stored back only when the read succeeded, so a broken record leaves the value as it
    // was.
    vd::CurveParam c = curveOf(data)->curve;
    c.clearCvs();
    bool ok = false;
    switch (level) {
    case 1:
        ok = readLevel1(*file, c);
        break;
    case 2:
        ok = readLevel2(*file, c);
        break;
    case 3:
        ok = readLevel3(*file, c);
        break;
    default:
        // The type registers disk level 3 (kDiskLevel); any level other than 1 to 3 is reported on
        // the console and fails.
        GePrint(String("Verdo Error: Invalid Instance Data Version"));
        return false;
    }
    if (ok)
        curveOf(data)->curve = c;
    return ok;
}

Bool CurveDataTypeClass::ReadData(CustomDataType* data, HyperFile* file, Int32 level) {
    // guarded labels the read "curve read" and uses false as its fallback value.
    return guarded("curve read", Bool(false), [&] { return readCurve(data, file, level); });
}

char const* CurveDataTypeClass::GetResourceSym() {
    return g_ResourceSymbol;
}

CustomProperty* CurveDataTypeClass::GetProperties() {
    return g_CurveDataTypeGuiProps;
}

void CurveDataTypeClass::GetDefaultProperties(BaseContainer& container) {
    // The type opens in the curve GUI by default, with unit 0, which formats as plain real, and no
    // fixed limits.
    container.SetInt32(kDescCustomGui, PluginId::CurveGui);
    container.SetInt32(kDescGuiOpen, 1);
    container.SetInt32(CURVE_PROP_UNIT, 0);
    container.SetBool(CURVE_PROP_FIXEDLIMITS, false);
}

Bool CurveDataTypeClass::_GetDescription(CustomDataType const* data, Description& description, Int32& flags,
                                         BaseContainer const& settings) {
    Int32 const unit = CurveUnitFormat(settings.GetInt32(CURVE_PROP_UNIT, 0));
    // Max and min show in the GUI's unit and are not animatable.
    BaseContainer real = defaults(DA_REAL);
    real.SetInt32(DESC_UNIT, unit);
    real.SetInt32(DESC_ANIMATE, 0);
    addParameter(description, CURVE_SUB_MAX, DA_REAL, GeLoadString(10032), real);
    addParameter(description, CURVE_SUB_MIN, DA_REAL, GeLoadString(10034), real);
    addParameter(description, CURVE_SUB_FORMULA, DA_STRING, GeLoadString(10053), defaults(DA_STRING));
    // Max, min and formula are described even without a value; with none, the call answers false
    // after adding them.
    if (!data)
        return false;
    vd::CurveParam const& c = curveOf(data)->curve;
    BaseContainer choices;
    // Four interpolation choices named from strings 10095 to 10098, matching the 0 to 3 range
    // SetDParameter clamps to.
    for (Int32 i = 0; i < 4; ++i)
        choices.SetString(i, GeLoadString(10095 + i));
    std::vector<vd::CurveParam::CVert const*> byId;
    for (unsigned i = 0; i < c.getCvCount(); ++i)
        byId.push_back(c.getCv(i));
    // Vertices are described in id order, not position order, so the ends (0 and 1) come first and
    // inner vertices follow by id.
    std::sort(byId.begin(), byId.end(), [](auto a, auto b) { return a->getId() < b->getId(); });

    for (vd::CurveParam::CVert const* cv : byId) {
        std::uint32_t const id = cv->getId();
        if (id > CURVE_MAX_VERTEX_ID)
            continue;
        Int32 const base = vertexBase(id);
        // Id 0 is the first end and id 1 the last; name picks a fixed end name for them and an
        // indexed name for inner vertices.
        bool const first = id == 0, last = id == 1;
        auto name = [&](Int32 firstName, Int32 lastName, Int32 innerName) {
            return first ? GeLoadString(firstName) : last ? GeLoadString(lastName) : indexed(id, GeLoadString(innerName));
        };
        BaseContainer step = defaults(DA_REAL);
        // Handle x offsets use step alone; y and y handle offsets use stepUnit, which adds the
        // GUI's unit.
        step.SetFloat(DESC_STEP, 0.05);
        BaseContainer stepUnit = step;
        stepUnit.SetInt32(DESC_UNIT, unit);
        // Only inner vertices get an editable x, bounded to 0 to 1 with both ends excluded.
        if (!first && !last) {
            BaseContainer x = defaults(DA_REAL);
            x.SetFloat(DESC_MIN, 0.0);
            x.SetFloat(DESC_MAX, 1.0);
            x.SetFloat(DESC_STEP, 0.05);
            x.SetBool(DESC_MINEX, true);
            x.SetBool(DESC_MAXEX, true);
            addParameter(description, base, DA_REAL, indexed(id, String("X")), x);
        }
        addParameter(description, base + 1, DA_REAL, name(10035, 10036, 10030), stepUnit);
        BaseContainer interpolation = defaults(DA_LONG);
        interpolation.SetContainer(DESC_CYCLE, choices);
        interpolation.SetInt32(DESC_ANIMATE, 0);
        addParameter(description, base + 2, DA_LONG, name(10037, 10038, 10039), interpolation);
        // Handle offsets appear only for the two Bezier interpolations. The first end has no in
        // handle (offsets 3 and 4), and the last end has no out handle (offsets 5 and 6).
        bool const handles = cv->getInterpolation() == vd::InterpBezierMirrored ||
                             cv->getInterpolation() == vd::InterpBezierFree;
        if (handles && !first) {
            addParameter(description, base + 3, DA_REAL, last ? GeLoadString(10041) : indexed(id, GeLoadString(10042)),
                         step);
            addParameter(description, base + 4, DA_REAL, last ? GeLoadString(10044) : indexed(id, GeLoadString(10045)),
                         stepUnit);
        }
        if (handles && !last) {
            addParameter(description, base + 5, DA_REAL, first ? GeLoadString(10046) : indexed(id, GeLoadString(10048)),
                         step);
            addParameter(description, base + 6, DA_REAL, first ? GeLoadString(10049) : indexed(id, GeLoadString(10051)),
                         stepUnit);
        }
    }
    // The parameters are flagged handled before the base class adds its own part.
    flags |= DESCFLAGS_PARAM_HANDLED;
    return CustomDataTypeClass::_GetDescription(data, description, flags, settings);
}

Bool CurveDataTypeClass::GetParameter(CustomDataType const* data, DescID const& id, GeData& result, Int32& flags) {
    if (!data)
        return false;
    vd::CurveParam const& c = curveOf(data)->curve;
    Int32 const subId = id[0].id;
    bool handled = true;
    Int32 field = 0;
    // CURVE_SUB_WHOLE answers a copy of the whole value; formula, min and max answer the curve's
    // current ones.
    if (subId == CURVE_SUB_WHOLE)
        result = GeData(PluginId::CurveDataType, *curveOf(data));
    else if (subId == CURVE_SUB_FORMULA)
        result = GeData(String(c.getExpressionText().c_str()));
    else if (subId == CURVE_SUB_MIN)
        result = GeData(c.getMin());
    else if (subId == CURVE_SUB_MAX)
        result = GeData(c.getMax());
    else if (vd::CurveParam::CVert const* cv = vertexOf(c, subId, field)) {
        // x and y are absolute, while handle values are offsets from the vertex: with x 0.5 and in
        // handle x 0.4, offset 3 reads -0.1. Slot 2 is a placeholder, since interpolation is
        // answered as an integer.
        double const values[] = {cv->getX(), cv->getY(), 0.0, cv->getInX() - cv->getX(),
                                 cv->getInY() - cv->getY(), cv->getOutX() - cv->getX(), cv->getOutY() - cv->getY()};
        result = field == 2 ? GeData(cv->getInterpolation()) : GeData(values[field]);
    } else
        handled = false;
    // Unknown sub-ids go to the base class without the handled flag.
    if (handled)
        flags |= DESCFLAGS_PARAM_HANDLED;
    return CustomDataTypeClass::GetParameter(data, id, result, flags);
}

Bool CurveDataTypeClass::SetDParameter(CustomDataType* data, DescID const& id, GeData const& value, Int32& flags) {
    if (!data)
        return false;
    vd::CurveParam& c = curveOf(data)->curve;
    Int32 const subId = id[0].id;
    Int32 field = 0;
    if (subId == CURVE_SUB_WHOLE) {
        // When value holds no curve of this type, the cast gives null and nothing changes.
        if (auto const* whole = curveOf(value.GetCustomDataType(PluginId::CurveDataType)))
            c = whole->curve;
    } else if (subId == CURVE_SUB_FORMULA)
        setFormula(c, stdString(value.GetString()));
    else if (subId == CURVE_SUB_MIN)
        c.setMin(value.GetFloat());
    else if (subId == CURVE_SUB_MAX)
        c.setMax(value.GetFloat());
    else if (vd::CurveParam::CVert const* found = vertexOf(c, subId, field)) {
        // The vertex is copied: handle moves are made on the copy and written back with setCv,
        // while x, y and interpolation go through the id-based setters. A refused formula, min or
        // max keeps the old one.
        vd::CurveParam::CVert cv = *found;
        std::uint32_t const vid = cv.getId();
        double const v = value.GetFloat();
        switch (field) {
        case 0:
            c.setCvXById(vid, v);
            break;
        case 1:
            // Y is clamped to the active limits, and limitsEnlarge runs afterwards unless both
            // limits are fixed.
            c.setCvYById(vid, clampToFixed(c, v));
            if (c.getLimit() != vd::LimitBoth)
                c.limitsEnlarge();
            break;
        case 2:
            // Example: an interpolation of 7 is stored as 3, and -1 as 0.
            c.setCvInterpolationById(vid, std::clamp(value.GetInt32(), 0, 3));
            break;
        case 3:
            // The GUI value is an offset from the vertex, so the move passed is the target minus
            // the current position: offset 0.2 with the vertex at 0.5 and the in handle at 0.4
            // passes 0.5 + 0.2 - 0.4 = 0.3.
            cv.moveInTangentByX(cv.getX() + v - cv.getInX());
            c.setCv(cv, false);
            break;
        case 4:
            // The y handle targets are clamped to the active limits before the difference is
            // taken.
            cv.moveInTangentByY(clampToFixed(c, cv.getY() + v) - cv.getInY());
            c.setCv(cv, false);
            break;
        case 5:
            cv.moveOutTangentByX(cv.getX() + v - cv.getOutX());
            c.setCv(cv, false);
            break;
        case 6:
            cv.moveOutTangentByY(clampToFixed(c, cv.getY() + v) - cv.getOutY());
            c.setCv(cv, false);
            break;
        default:
            break;
        }
    }
    // Every sub-id, known or not, is flagged handled here, unlike in GetParameter.
    flags |= DESCFLAGS_PARAM_HANDLED;
    return CustomDataTypeClass::SetDParameter(data, id, value, flags);
}

// The GUI factory

Int32 CurveGuiData::GetId() {
    return PluginId::CurveGui;
}

char const* CurveGuiData::GetResourceSym() {
    return g_ResourceSymbol;
}

Int32 CurveGuiData::GetResourceDataType(Int32*& table) {
    table = g_ResourceTypeTable;
    return 1;
}

// Registration

bool RegisterCurveGui() {
    BaseCustomGuiLib lib{};
    FillBaseCustomGui(lib);
    // FillBaseCustomGui fills the library table, which is installed under the GUI's id with the
    // size the host expects.
    if (!InstallLibrary(PluginId::CurveGui, &lib, 1000, kGuiLibrarySize))
        return false;
    return RegisterCustomGuiPlugin(String("CurveGuiData"), 1, new CurveGuiData);
}

bool RegisterCurveDataType() {
    // Without a loaded name string, nothing is registered and the call still answers true.
    String const name = GeLoadString(10028);
    if (!name.GetLength())
        return true;
    RegisterDescription(PluginId::CurveDataType, String("Dcurve"));
    // The description resource Dcurve is registered before the type, and the GUI only after the
    // type succeeded.
    if (!RegisterCustomDataTypePlugin(name, 7, new CurveDataTypeClass, kDiskLevel))
        return false;
    return RegisterCurveGui();
}

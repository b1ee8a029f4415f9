/*
 * Streams geometry as keywords, tokens, numbers and bracketed lists, and OBaseGeomStream tracks
 * the grammar state those values arrive in. Each operator<< and bulk write on the base stream
 * forwards to an Add* method, so a derived stream overrides only those. The base versions update
 * keyword, state and token, and keep stacks of transforms and attributes that group, node and
 * transform keywords push and pop. A keyword sets the state in which the following values are
 * read, and ']' (through End) closes lists of knots, indices or token values. writeLinearAxis
 * emits one patch axis in the order the patch states expect.
 */
#include "vd/GeomStream.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <vector>

#include "vd/Budget.h"
#include "vd/Message.h"

namespace vd {

OGeomStream& OGeomStream::writePoints(std::span<mt::Point const> points) {
    for (mt::Point const& p : points)
        *this << p;
    return *this;
}

OGeomStream& OGeomStream::writeFloats(std::span<double const> values) {
    for (double d : values)
        *this << d;
    return *this;
}

OGeomStream& OGeomStream::writeInts(std::span<int const> values) {
    for (int i : values)
        *this << i;
    return *this;
}

// With no budget attached, every request succeeds; otherwise the budget decides whether n more
// steps may be taken.
bool OGeomStream::takeSteps(long long n) {
    GeometryBudget* const b = budget();
    return !b || b->takeSteps(n);
}

void writeLinearAxis(OGeomStream& out, int n) {
    // The knots go out in runs from a buffer on the stack: no count, however large, allocates,
    // and the sums are taken in 64 bits, so none wraps.
    long long const last = n;
    // The axis goes out as count, order 2, bracketed knots, then the range 0 to n. For n = 3 that
    // is 4 2 [0 0 1 2 3 3] 0 3, a clamped linear knot vector of n + 3 entries. The count is capped
    // at INT_MAX because n + 1 does not fit in an int for n = INT_MAX.
    out << static_cast<int>(std::min(last + 1, static_cast<long long>(INT_MAX))) << 2 << '[';
    std::array<int, 64> run;
    std::size_t filled = 0;
    auto const put = [&](int knot) {
        run[filled++] = knot;
        if (filled == run.size()) {
            out.writeInts({run.data(), filled});
            filled = 0;
        }
    };
    // The first and last knots repeat once more around 0..n, which clamps the axis at both ends.
    put(0);
    for (long long k = 0; k <= last; ++k)
        put(static_cast<int>(k));
    put(n);
    // Flushes the part of the last run that did not fill the buffer; when filled is 0 this writes
    // an empty span.
    out.writeInts({run.data(), filled});
    out << ']' << 0 << n;
}

// Starts with one bottom transform and one bottom attribute set, which the pops in AddKeyWord
// never remove, so back() always has an entry.
OBaseGeomStream::OBaseGeomStream() : transforms(1), attributes(1) {}

unsigned int OBaseGeomStream::declareString(std::string const& s) {
    // The returned index is the string's position in declared, which AddNumber maps back to the
    // string for an attribute name.
    declared.push_back(s);
    return static_cast<unsigned int>(declared.size() - 1);
}

// Operators: each forwards to its named twin so that derived streams override one place.

OGeomStream& OBaseGeomStream::operator<<(mt::Normal const& n) {
    AddNormal(n);
    return *this;
}

OGeomStream& OBaseGeomStream::operator<<(mt::Hpoint const& p) {
    AddHpoint(p);
    return *this;
}

OGeomStream& OBaseGeomStream::operator<<(mt::BaseMatrix<double> const& m) {
    AddMatrix(m);
    return *this;
}

OGeomStream& OBaseGeomStream::operator<<(std::string const& s) {
    AddString(s);
    return *this;
}

OGeomStream& OBaseGeomStream::operator<<(int i) {
    AddNumber(i);
    return *this;
}

OGeomStream& OBaseGeomStream::operator<<(double d) {
    AddFloat(d);
    return *this;
}

OGeomStream& OBaseGeomStream::operator<<(GEKeyWord k) {
    AddKeyWord(k);
    return *this;
}

OGeomStream& OBaseGeomStream::operator<<(GEToken t) {
    AddToken(t);
    return *this;
}

OGeomStream& OBaseGeomStream::operator<<(char c) {
    if (c == '[')
        Begin();
    else if (c == ']')
        End();
    return *this;
}

OGeomStream& OBaseGeomStream::writeFloats(std::span<double const> values) {
    AddFloats(values);
    return *this;
}

OGeomStream& OBaseGeomStream::writeInts(std::span<int const> values) {
    AddNumbers(values);
    return *this;
}

// Grammar

void OBaseGeomStream::AddNormal(mt::Normal const&) {}

void OBaseGeomStream::AddHpoint(mt::Hpoint const&) {}

void OBaseGeomStream::AddPoint(mt::Point const&) {}

void OBaseGeomStream::AddMatrix(mt::BaseMatrix<double> const& m) {
    // Only matrices after the transform keyword count; each multiplies onto the innermost
    // transform on the right.
    if (keyword == KwTransform && state == Matrices)
        transforms.back() = transforms.back() * m;
}

void OBaseGeomStream::AddString(std::string const& s) {
    if (keyword == KwAttribute && state == TokenValues && token == TkName)
        attributes.back().name = s;
}

void OBaseGeomStream::AddNumber(int i) {
    if (keyword == KwPatch) {
        switch (state) {
        case PatchNu:
        case PatchUOrder:
        case PatchNv:
        case PatchVOrder:
            // Counts and orders are not stored; each only moves the state to the next enumerator.
            // This relies on the enum order matching the patch layout of count, order, knots and
            // range, for u and then v.
            ++state;
            return;
        default:
            // Knots, ranges and texture values may be written as ints.
            AddFloat(static_cast<double>(i));
            return;
        }
    }
    if (isPolygonKeyword()) {
        // Only the first number after a polygon keyword is the count; it opens the index list, and
        // the indices that follow are not tracked.
        if (state == PolyCount)
            state = PolyIndices;
        return;
    }
    if (state == MaterialValue) {
        attributes.back().material = i;
        return;
    }
    if (keyword == KwAttribute && state == TokenValues && token == TkName) {
        // Writers send only indices that declareString answered; any other index names nothing.
        bool known = i >= 0 && static_cast<std::size_t>(i) < declared.size();
        attributes.back().name = known ? declared[static_cast<std::size_t>(i)] : std::string();
        // After the name, the attribute waits for its next token, so a second value for the same
        // token is ignored.
        state = AwaitToken;
    }
}

void OBaseGeomStream::AddFloat(double) {
    if (keyword != KwPatch)
        return;
    // Patch floats walk the range states: u min, u max, then v min, and v max, which returns the
    // patch to AwaitToken. Knots and token values leave the state unchanged, and any other state
    // is reported as an error.
    switch (state) {
    case PatchUKnots:
    case PatchVKnots:
    case TokenValues:
        return;
    case PatchUMin:
        state = PatchUMax;
        return;
    case PatchUMax:
        state = PatchNv;
        return;
    case PatchVMin:
        state = PatchVMax;
        return;
    case PatchVMax:
        state = AwaitToken;
        return;
    default:
        msg.error("Unexpected value for currrent GeometryStream State: " + std::to_string(state));
        return;
    }
}

void OBaseGeomStream::AddKeyWord(GEKeyWord k) {
    keyword = k;
    switch (k) {
    case KwGroupBegin:
    case KwNodeBegin:
        // A group or node begins with copies of the current attributes and transform, so changes
        // made inside it are undone when it ends.
        attributes.push_back(attributes.back());
        transforms.push_back(transforms.back());
        break;
    case KwGroupEnd:
    case KwNodeEnd:
        // An unmatched close would leave no attributes or transform in force: the bottom
        // entries stay.
        if (attributes.size() > 1)
            attributes.pop_back();
        if (transforms.size() > 1)
            transforms.pop_back();
        break;
    case KwTransformBegin:
        transforms.push_back(transforms.back());
        break;
    case KwTransformEnd:
        if (transforms.size() > 1)
            transforms.pop_back();
        break;
    case KwTransform:
        state = Matrices;
        break;
    case KwMaterial:
        state = MaterialValue;
        break;
    case KwAttribute:
        state = AwaitToken;
        break;
    case KwPolygon:
    case KwPolygonList:
        token = TkNone;
        state = PolyCount;
        break;
    case KwPatch:
        token = TkNone;
        state = PatchNu;
        break;
    case KwReverseOrientation:
        // Toggles the innermost attribute set, so two reversals cancel and a reversal ends with
        // its group.
        attributes.back().reversed = !attributes.back().reversed;
        break;
    default:
        break;
    }
}

void OBaseGeomStream::AddToken(GEToken t) {
    // Tokens that arrive outside an attribute list, or before the previous token's values are
    // closed, are dropped.
    if (state != AwaitToken)
        return;
    token = t;
    state = TokenValues;
}

void OBaseGeomStream::AddPoints(std::span<mt::Point const> points) {
    for (mt::Point const& p : points)
        AddPoint(p);
}

void OBaseGeomStream::AddFloats(std::span<double const> values) {
    for (double d : values)
        AddFloat(d);
}

void OBaseGeomStream::AddNumbers(std::span<int const> values) {
    for (int i : values)
        AddNumber(i);
}

void OBaseGeomStream::Begin() {}

void OBaseGeomStream::End() {
    // Closing a token's values takes precedence, so inside a patch it returns to AwaitToken
    // without touching the knot states.
    if (state == TokenValues) {
        state = AwaitToken;
    } else if (keyword == KwPatch) {
        // Closing the u knots moves on to the u range, and closing the v knots moves on to the v
        // range, where AddFloat takes over.
        if (state == PatchUKnots)
            state = PatchUMin;
        else if (state == PatchVKnots)
            state = PatchVMin;
    } else if (isPolygonKeyword() && state == PolyIndices) {
        state = AwaitToken;
    }
}

} // namespace vd

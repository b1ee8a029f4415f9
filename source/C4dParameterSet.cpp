/*
 * Reads and writes a component's parameters against a host container, answering reserved ids from
 * the scene around the object instead. InitObject or InitContainer must come first: they set the
 * object, container and document that every reader and writer consults, and with none set each
 * answers its default. Scene lookups climb the hierarchy through FindDataTag,
 * FindTreeOrSweepParent and the branch grandparent, each stepping to parents and cache parents.
 * Curves are handed out from the container itself, their formula variables bound by bindState on
 * every read. The four node fields are owned here and deleted with the set.
 */
#include "C4dParameterSet.h"

#include <map>
#include <set>
#include <vector>

#include "Axes.h"
#include "CurveDataType.h"
#include "PluginIds.h"
#include "StdString.h"

namespace {

// found is optional: callers that pass null learn nothing about whether the id had an answer.
void setFound(bool* found, bool value) {
    if (found)
        *found = value;
}

/// The nearest data tag's container, or null.
BaseContainer const* dataTagContainer(BaseObject* op) {
    // The depth argument is ignored by FindDataTag, so 0 sets no limit.
    BaseTag* tag = FindDataTag(op, 0);
    return tag ? tag->GetDataInstance() : nullptr;
}

} // namespace

// Free functions

BaseTag* FindDataTag(BaseObject* op, int) {
    // Parents first, then the cache parent, depth-first with a list of its own. Every object of a
    // cache answers the same generator, so the generator is met once per level of the cache and
    // again in each cache it sits in: an object searched before found nothing then and is passed
    // over, which keeps the search linear in the objects above op and its stack flat.
    std::vector<BaseObject*> pending{op};
    // Objects already searched are skipped, so an object reached both as a parent and as a cache
    // parent is searched only once.
    std::set<BaseObject const*> searched;
    while (!pending.empty()) {
        BaseObject* const o = pending.back();
        pending.pop_back();
        // A null from the top of the hierarchy or from an object outside any cache ends that
        // branch of the search.
        if (!o || !searched.insert(o).second)
            continue;
        if (BaseTag* tag = o->GetTag(PluginId::DataTag))
            return tag;
        // The cache parent is pushed before the parent, so the parent is popped first. For op with
        // parent P and cache parent G, P and all of P's ancestors are searched before G.
        pending.push_back(o->GetCacheParent());
        pending.push_back(o->GetUp());
    }
    return nullptr;
}

BaseObject* FindTreeOrSweepParent(BaseObject* op, int levels) {
    // Each step spends one level. From getFloat's 3, that covers op, its parent or cache parent,
    // and one generation more; a fourth generation sees 0 and gets null.
    if (!op || levels < 1)
        return nullptr;
    GePrint(op->GetName());
    if (op->GetType() == Osweep || op->GetType() == PluginId::BranchObject)
        return op;
    if (BaseObject* found = FindTreeOrSweepParent(op->GetUp(), levels - 1))
        return found;
    return FindTreeOrSweepParent(op->GetCacheParent(), levels - 1);
}

// Set-up

C4dParameterSet::~C4dParameterSet() {
    // Deleting a null field does nothing; copying is deleted, so no two sets delete the same node.
    delete node1006;
    delete node1007;
    delete node7002;
    delete node1120;
}

void C4dParameterSet::InitObject(BaseObject* op, BaseDocument* doc) {
    object = op;
    container = op ? op->GetDataInstance() : nullptr;
    document = doc;
}

void C4dParameterSet::InitContainer(BaseContainer* bc, BaseDocument* doc) {
    object = nullptr;
    container = bc;
    document = doc;
}

BaseObject* C4dParameterSet::branchGrandparent() const {
    BaseObject* up = object ? object->GetUp() : nullptr;
    BaseObject* grand = up ? up->GetUp() : nullptr;
    // Only the parent chain is followed here, never the cache parent.
    return grand && grand->GetType() == PluginId::BranchObject ? grand : nullptr;
}

// Writing

bool C4dParameterSet::setString(long, std::string const&) {
    // The string is not stored, yet success is reported whether or not a container exists.
    return true;
}

bool C4dParameterSet::setFloat(long id, double value) {
    if (!container)
        return false;
    container->SetFloat(static_cast<Int32>(id), value);
    return true;
}

bool C4dParameterSet::setInt(long id, int value) {
    if (!container)
        return false;
    container->SetInt32(static_cast<Int32>(id), static_cast<Int32>(value));
    return true;
}

bool C4dParameterSet::setBool(long id, bool value) {
    if (!container)
        return false;
    container->SetBool(static_cast<Int32>(id), value);
    return true;
}

bool C4dParameterSet::setVector(long, mt::Vector const&) {
    return container != nullptr;
}

bool C4dParameterSet::setMatrix(long, mt::BaseMatrix<double> const&) {
    return container != nullptr;
}

bool C4dParameterSet::setCurve(long id, vd::CurveParam const& value) {
    if (!container)
        return false;
    // Wrapped in the plugin's curve type, so getCurve finds it again through GetCustomDataType
    // with the same id.
    container->SetData(static_cast<Int32>(id), GeData(PluginId::CurveDataType, CurveDataType(value)));
    return true;
}

bool C4dParameterSet::setObject(long, vd::BaseNode const*) {
    return true;
}

// Reading

std::string C4dParameterSet::getString(long id, bool* found) const {
    // Only the name id is answered; any other id reports not found, even when a container is set.
    if (id != vd::ReservedId::Name || !object) {
        setFound(found, false);
        return std::string();
    }
    setFound(found, true);
    // The host hands the name over in a buffer of 1024 characters.
    std::string name = StdString(object->GetName(), STRINGENCODING_8BIT);
    // A 1500-character name comes back as its first 1023 characters.
    if (name.size() > 1023)
        name.resize(1023);
    return name;
}

double C4dParameterSet::getFloat(long id, bool* found) const {
    switch (id) {
    case vd::ReservedId::Growth:
    case vd::ReservedId::Thickness:
    case vd::ReservedId::Density: {
        // Found is reported even without a data tag, the value then being 1.0.
        setFound(found, true);
        BaseContainer const* bc = dataTagContainer(object);
        return bc ? bc->GetFloat(static_cast<Int32>(id), 1.0) : 1.0;
    }
    case vd::ReservedId::Inherited: {
        BaseObject* parent = FindTreeOrSweepParent(object, 3);
        setFound(found, parent != nullptr);
        if (!parent)
            return 1.0;
        // Whether a sweep or a branch was met decides which of the ancestor's entries is read;
        // either defaults to 1.0.
        return parent->GetType() == Osweep ? parent->GetDataInstance()->GetFloat(1002, 1.0)
                                           : parent->GetDataInstance()->GetFloat(1103, 1.0);
    }
    case vd::ReservedId::GrandparentFloat: {
        BaseObject* grand = branchGrandparent();
        setFound(found, grand != nullptr);
        // The two defaults differ: a branch grandparent without the entry answers 0.0, no branch
        // grandparent at all answers 10.0.
        return grand ? grand->GetDataInstance()->GetFloat(1301, 0.0) : 10.0;
    }
    default:
        setFound(found, container != nullptr);
        return container ? container->GetFloat(static_cast<Int32>(id), 0.0) : 0.0;
    }
}

int C4dParameterSet::getInt(long id, bool* found) const {
    if (id == vd::ReservedId::CopyIndex || id == vd::ReservedId::CopyCount) {
        setFound(found, true);
        BaseContainer const* bc = dataTagContainer(object);
        // With a tag that lacks the entry the answer is 0; with no tag it is 1. Found is true in
        // both cases.
        return bc ? bc->GetInt32(static_cast<Int32>(id), 0) : 1;
    }
    setFound(found, container != nullptr);
    return container ? container->GetInt32(static_cast<Int32>(id), 0) : 0;
}

bool C4dParameterSet::getBool(long id, bool* found) const {
    setFound(found, container != nullptr);
    // With a container, a missing entry reads true. Without one the answer is false and not found.
    return container ? container->GetBool(static_cast<Int32>(id), true) : false;
}

mt::Vector C4dParameterSet::getVector(long id, bool* found) const {
    Vector64 v;
    bool known = object != nullptr;
    if (known) {
        switch (id) {
        case vd::ReservedId::Position:
            v = object->GetRelPos();
            break;
        case vd::ReservedId::Rotation:
            v = object->GetRelRot();
            break;
        case vd::ReservedId::Scale:
            v = object->GetRelScale();
            break;
        default:
            // Ids other than position, rotation and scale, or no object, report not found with a
            // default vector.
            known = false;
        }
    }
    setFound(found, known);
    return mt::Vector(v.x, v.y, v.z);
}

mt::BaseMatrix<double> C4dParameterSet::getMatrix(long id, bool* found) const {
    if (object && id == vd::ReservedId::ParentToObject) {
        setFound(found, true);
        return C4dToVerdo(object->GetMl());
    }
    if (object && id == vd::ReservedId::World) {
        setFound(found, true);
        Matrix64 m = object->GetMl();
        BaseObject const* at = object;
        while (true) {
            // Every object of a cache answers its generator as cache parent; stepping there before
            // the parents inside the cache would leave their matrices out.
            BaseObject const* next = at->GetUp() ? at->GetUp() : at->GetCacheParent();
            if (!next)
                break;
            // Each further ancestor multiplies on the left. For O under P, itself in the cache of
            // G, m becomes Ml(G) * Ml(P) * Ml(O).
            m = next->GetMl() * m;
            at = next;
        }
        return C4dToVerdo(m);
    }
    setFound(found, false);
    return mt::BaseMatrix<double>();
}

vd::CurveParam const* C4dParameterSet::getCurve(long id, bool* found) const {
    BaseContainer const* from = container;
    Int32 key = static_cast<Int32>(id);
    // The grandparent curves come from the branch grandparent's own container, not from this
    // set's. With no such grandparent, from is null and the curve is not found.
    if (id == vd::ReservedId::GrandparentCurveA || id == vd::ReservedId::GrandparentCurveB) {
        BaseObject* grand = branchGrandparent();
        from = grand ? grand->GetDataInstance() : nullptr;
        key = id == vd::ReservedId::GrandparentCurveA ? 1306 : 1309;
    }
    // Without a document no curve is returned, even one the container holds.
    GeData const* value = document && from ? from->GetDataPointer(key) : nullptr;
    auto* data = value ? static_cast<CurveDataType*>(value->GetCustomDataType(PluginId::CurveDataType)) : nullptr;
    setFound(found, data != nullptr);
    if (!data)
        return nullptr;
    // Binding rewrites the curve's state on every read, so f and t follow the document's current
    // time.
    bindState(data->curve);
    return &data->curve;
}

void C4dParameterSet::bindState(vd::CurveParam& curve) const {
    std::set<char> used;
    curve.getExprUsedVariables(used);
    std::map<char, double> state;
    for (char v : used) {
        switch (v) {
        case 'f':
            state[v] = document ? document->GetTime().GetFrame(document->GetFps()) : 0.0;
            break;
        case 't':
            state[v] = document ? document->GetTime().Get() : 0.0;
            break;
        case 'i':
            // Through getInt, so i and n read 1 without a data tag and 0 from a tag lacking the
            // entry.
            state[v] = getInt(vd::ReservedId::CopyIndex);
            break;
        case 'n':
            state[v] = getInt(vd::ReservedId::CopyCount);
            break;
        // Variables other than f, t, i and n are left out of the state.
        default:
            break;
        }
    }
    curve.setState(state, 4357);
}

vd::BaseNode const* C4dParameterSet::getObject(long id, bool* found) const {
    // Any node field is reported found once an object is set, even when that field is still null.
    if (object) {
        switch (id) {
        case vd::ReservedId::Primitive:
            setFound(found, true);
            return node1006;
        case vd::ReservedId::Path:
            setFound(found, true);
            return node1007;
        case vd::ReservedId::DeformerLink:
            setFound(found, true);
            return node7002;
        case vd::ReservedId::Linked:
            setFound(found, true);
            return node1120;
        default:
            break;
        }
    }
    setFound(found, false);
    return nullptr;
}

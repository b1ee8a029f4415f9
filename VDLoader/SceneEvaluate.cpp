#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "PlacementParameters.h"
#include "vd/Budget.h"
#include "vd/GeomStream.h"
#include "vd/MeshData.h"
#include "vd/Message.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/Simple.h"

namespace vd {

namespace {

/// The index under which `name` is declared in `out`, declaring it on first use. `names` must be
/// the map that belongs to `out`: an index is meaningful only in the stream that answered it.
int selectionIndex(std::map<std::string, int>& names, OGeomStream& out, std::string const& name) {
    auto it = names.find(name);
    if (it != names.end())
        return it->second;
    int index = static_cast<int>(out.declareString(name));
    names.emplace(name, index);
    return index;
}

bool isDegenerate(Link const& link) {
    return link.frame.isZero3(1e-6);
}

/// Number of child evaluations the placement loop will make: one per non-degenerate link of
/// every segment whose type is the child's flag.
unsigned int countPlacements(std::vector<Node*> const& children, std::vector<LinkTypeFlag> const& flags,
                             std::vector<LinkSegment> const& segments) {
    unsigned int n = 0;
    for (std::size_t i = 0; i < children.size() && i < flags.size(); ++i) {
        if (!children[i])
            continue;
        for (LinkSegment const& seg : segments)
            if (seg.type == flags[i])
                for (Link const& link : seg.links)
                    if (!isDegenerate(link))
                        ++n;
    }
    return n;
}

/// The link behaviour and the link segments of one node evaluation.
struct NodeScratch {
    std::vector<LinkTypeFlag> flags;
    std::vector<LinkSegment> segments;
};

/// Scratch lists kept from one node evaluation to the next on this thread, so that a node does not
/// allocate its lists anew. Evaluations nest (children, and components that evaluate nodes of
/// their own), so each takes the next free entry and gives it back when done.
class ScratchLease {
public:
    ScratchLease() : pool_(pool()) {
        if (pool_.used == pool_.items.size())
            pool_.items.push_back(std::make_unique<NodeScratch>());
        scratch_ = pool_.items[pool_.used++].get();
    }
    ~ScratchLease() {
        scratch_->flags.clear();
        scratch_->segments.clear();
        --pool_.used;
    }
    ScratchLease(ScratchLease const&) = delete;
    ScratchLease& operator=(ScratchLease const&) = delete;

    NodeScratch& operator*() const { return *scratch_; }

private:
    struct Pool {
        // Entries stay where they are while the list grows: a lease holds one by address.
        std::vector<std::unique_ptr<NodeScratch>> items;
        std::size_t used = 0;
    };
    static Pool& pool() {
        thread_local Pool p;
        return p;
    }

    Pool& pool_;
    NodeScratch* scratch_ = nullptr;
};

/// What `Node::makesNothing` has found in the walk under way on this thread; a walk starts afresh
/// at its root, since the graph may change between walks.
std::unordered_map<Node const*, bool>& nothingKnown() {
    thread_local std::unordered_map<Node const*, bool> known;
    return known;
}

} // namespace

bool Node::makesNothing() const {
    auto const found = nothingKnown().find(this);
    if (found != nothingKnown().end())
        return found->second;
    bool nothing = true;
    if (!hide_ && object_) {
        // A deformer writes what it gathers; any other component says for itself.
        PlacementParameters params(parameters_);
        std::vector<LinkTypeFlag> flags;
        object_->getLinkBehaviour(params, flags, static_cast<unsigned int>(children_.size()));
        Node const* primitive = nullptr;
        for (std::size_t i = 0; i < children_.size() && i < flags.size(); ++i)
            if (flags[i] == LinkPrimitive)
                primitive = children_[i];
        params.layer.setPrimitive(primitive);
        nothing = !object_->isDeformer() && object_->writesNothing(params);
        for (std::size_t i = 0; nothing && i < children_.size() && i < flags.size(); ++i)
            if (children_[i] && flags[i] != LinkPrimitive)
                nothing = children_[i]->makesNothing();
    }
    nothingKnown()[this] = nothing;
    return nothing;
}

bool Node::evaluate(EHierarchyHelp& help, OGeomStream& out) const {
    if (help.depth == 0)
        nothingKnown().clear();
    // Each placement is work, whether or not it makes anything.
    if (!out.takeSteps(1)) {
        out.budget()->noteCrossing(getName());
        return false;
    }
    help.world = help.world * parentToObject_;
    if (materialID_ >= 0)
        help.materialID = materialID_;
    if (hide_)
        return true;
    if (object_ && object_->type() == "ClassicPrune")
        help.prune = this;

    // A deformer gathers its children into a local mesh instead of writing them to `out`.
    int const kind = object_ ? object_->isDeformer() : 0;
    std::unique_ptr<MeshData> local;
    if (kind & (Simple::DeformMesh | Simple::DeformMeshLinked)) {
        local.reset(new (std::nothrow) MeshData());
        if (!local) {
            msg.debug("no localMesh!");
            return false;
        }
    }

    // The component's own geometry and its link frames.
    ScratchLease const scratch;
    std::vector<LinkTypeFlag>& flags = (*scratch).flags;
    std::vector<LinkSegment>& segments = (*scratch).segments;
    if (object_) {
        // The stored values are read in place; the placement's state lies over them.
        PlacementParameters params(parameters_);
        params.layer.setState(parentToObject_, help.world, help.materialID, help.state6000, help.state6003,
                              help.state6004, help.stateIndex, help.stateCount);
        object_->getLinkBehaviour(params, flags, static_cast<unsigned int>(children_.size()));

        // The cross-section child is handed over as a parameter, not asked for as links.
        Node const* primitive = nullptr;
        int mask = 0;
        for (std::size_t i = 0; i < children_.size() && i < flags.size(); ++i) {
            if (flags[i] == LinkPrimitive)
                primitive = children_[i];
            else
                mask |= flags[i];
        }
        params.layer.setPrimitive(primitive);
        params.layer.setPrune(help.prune);

        if (!local) {
            out << KwNodeBegin << KwTransform << help.world.inverted();
            out << KwAttribute << TkName << selectionIndex(*help.selections, out, getName());
            if (help.materialID >= 0)
                out << KwMaterial << help.materialID;
            object_->evaluate(params, out, mask, segments, help.getLod());
            out << KwNodeEnd;
            if (GeometryBudget* budget = out.budget()) {
                budget->noteCrossing(getName());
                if (budget->exceeded())
                    return false;
            }
        } else {
            // Only the deformer's links matter; its own geometry is dropped.
            OMeshDummy dummy;
            OPolygonStream linksOnly(dummy, true);
            object_->evaluate(params, linksOnly, mask, segments, 1.0);
        }
    }

    // Progress: the node's own share, then one equal share per placement.
    double const own = help.depth / 512.0;
    double const total = own + countPlacements(children_, flags, segments);
    double const share = total > 0.0 ? help.progressRange / total : 0.0;
    double current = help.progressStart + own * help.progressRange;
    help.progress->setVal(current);

    // Children, once per link frame of their link type.
    int lastMaterial = -1;
    std::string lastName;
    bool placed = false;
    for (std::size_t i = 0; i < children_.size() && i < flags.size(); ++i) {
        Node const* child = children_[i];
        if (!child)
            continue;
        // A subtree that makes nothing is not walked once per link: the walk would only cost.
        // Under a deformer each placement still names the gathered mesh, so it is walked there.
        if (!local && child->makesNothing())
            continue;
        for (LinkSegment const& seg : segments) {
            if (seg.type != flags[i])
                continue;
            for (Link const& link : seg.links) {
                if (isDegenerate(link))
                    continue;
                // A crossed budget ends the walk: what is left would only be dropped.
                if (out.budget() && out.budget()->exceeded())
                    return false;
                EHierarchyHelp sub(help);
                sub.depth = help.depth + 1;
                sub.world = help.world * link.frame.inverted();
                if (link.hasState) {
                    sub.state6000 = link.state6000;
                    sub.state6003 = link.state6003;
                    sub.state6004 = link.state6004;
                    sub.stateIndex = link.index;
                    sub.stateCount = link.count;
                }
                sub.progressStart = current;
                sub.progressRange = share;
                if (!local) {
                    child->evaluate(sub, out);
                    // A crossing in the last placement ends this walk all the same.
                    if (out.budget() && out.budget()->exceeded())
                        return false;
                } else {
                    // Gathered in the deformer's own coordinates, into a stream of its own
                    // whose names are declared there and nowhere else.
                    sub.world = mt::BaseMatrix<double>();
                    std::map<std::string, int> localNames;
                    sub.selections = &localNames;
                    {
                        // Counted against a copy of the budget: the gathered mesh counts once,
                        // when it is written below.
                        std::optional<GeometryBudget> ahead;
                        OPolygonStream gather(*local, true);
                        if (out.budget()) {
                            ahead.emplace(*out.budget());
                            gather.setBudget(&*ahead);
                        }
                        child->evaluate(sub, gather);
                        gather.flush();
                        if (ahead)
                            out.budget()->takeSteps(ahead->steps() - out.budget()->steps());
                        if (ahead && ahead->exceeded()) {
                            out.budget()->take(ahead->polygons() - out.budget()->polygons(),
                                               ahead->points() - out.budget()->points());
                            out.budget()->noteCrossing(ahead->crossedBy().empty() ? child->getName()
                                                                                  : ahead->crossedBy());
                            return false;
                        }
                    }
                    lastMaterial = sub.materialID;
                    lastName = child->getName();
                    placed = true;
                }
                current += share;
            }
        }
    }

    // A deformer adds its gathered mesh once, deformed, under the last placed child's name and
    // material. With no child placed there is no name to give.
    if (local) {
        out << KwNodeBegin << KwTransform << help.world.inverted();
        if (placed)
            out << KwAttribute << TkName << selectionIndex(*help.selections, out, lastName);
        out << KwMaterial << lastMaterial;
        if (kind & Simple::DeformMesh)
            object_->deform(parameters_, *local);
        else
            object_->deform(parameters_, *local, segments, const_cast<Node*>(this));
        AddToStream(out, *local);
        out << KwNodeEnd;
        if (GeometryBudget* budget = out.budget()) {
            budget->noteCrossing(getName());
            if (budget->exceeded())
                return false;
        }
    }
    return true;
}

void AddToStream(OGeomStream& out, MeshData const& mesh) {
    unsigned int const nPolys = mesh.getPolyCount();
    unsigned int const nPoints = mesh.getPointCount();
    out << KwPolygonList << static_cast<int>(nPolys);
    out << '[';
    for (unsigned int i = 0; i < nPolys; ++i) {
        Polygon const p = mesh.getPolygon(i);
        out << static_cast<int>(p.a) << static_cast<int>(p.b) << static_cast<int>(p.c)
            << static_cast<int>(p.d);
    }
    out << ']';
    out << '[' << TkPoints;
    for (unsigned int i = 0; i < nPoints; ++i)
        out << mesh.getPoint(i);
    out << ']';
    out << '[' << TkTexCoords;
    for (unsigned int i = 0; i < nPolys; ++i) {
        TexturePolygon const t = mesh.getTexturePolygon(i);
        for (mt::Point const& corner : t.p)
            out << corner.x << corner.y;
    }
    out << ']';
}

} // namespace vd

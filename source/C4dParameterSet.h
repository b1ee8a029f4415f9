#pragma once
/// The parameter set of a component running inside the host. Ordinary ids are read from and
/// written to a host container; reserved ids are answered from the host scene around the object:
/// its name and matrices, the state values of the nearest data tag, values of a branch or sweep
/// ancestor, and the engine nodes the caller has wrapped around related objects.
///
/// Where the host has no answer it uses its own defaults, which differ from the in-memory set's:
/// a missing bool reads true, and the copy index and count read 1 without a data tag.

#include "c4d.h"
#include "vd/BaseNode.h"
#include "vd/CurveParam.h"
#include "vd/ParameterSet.h"

class C4dParameterSet : public vd::ParameterSet {
public:
    C4dParameterSet() = default;
    C4dParameterSet(C4dParameterSet const&) = delete;
    C4dParameterSet& operator=(C4dParameterSet const&) = delete;
    /// Deletes the nodes that are set.
    ~C4dParameterSet() override;

    /// Over op's own container, with op's scene answering the reserved ids.
    void InitObject(BaseObject* op, BaseDocument* doc);
    /// Over a bare container: reserved ids that need an object answer their defaults.
    void InitContainer(BaseContainer* bc, BaseDocument* doc);
    BaseContainer* GetDataInstance() const { return container; }

    // Writing: kinds the host container holds are written; the others are taken and dropped.
    bool setString(long id, std::string const& value) override;
    bool setFloat(long id, double value) override;
    bool setInt(long id, int value) override;
    bool setVector(long id, mt::Vector const& value) override;
    bool setMatrix(long id, mt::BaseMatrix<double> const& value) override;
    bool setCurve(long id, vd::CurveParam const& value) override;
    bool setBool(long id, bool value) override;
    bool setObject(long id, vd::BaseNode const* value) override;

    // Reading
    std::string getString(long id, bool* found = nullptr) const override;
    double getFloat(long id, bool* found = nullptr) const override;
    int getInt(long id, bool* found = nullptr) const override;
    mt::Vector getVector(long id, bool* found = nullptr) const override;
    mt::BaseMatrix<double> getMatrix(long id, bool* found = nullptr) const override;
    /// The curve held in the container (not a copy), its formula's variables bound anew.
    vd::CurveParam const* getCurve(long id, bool* found = nullptr) const override;
    bool getBool(long id, bool* found = nullptr) const override;
    vd::BaseNode const* getObject(long id, bool* found = nullptr) const override;

    /// Binds the formula variables the curve uses: f the document's frame, t its time in
    /// seconds, i and n the copy index and count.
    void bindState(vd::CurveParam& curve) const;

    vd::BaseNode* node1006 = nullptr;
    vd::BaseNode* node1007 = nullptr;
    vd::BaseNode* node7002 = nullptr;
    vd::BaseNode* node1120 = nullptr;
    BaseContainer* container = nullptr;
    BaseObject* object = nullptr;
    BaseDocument* document = nullptr;

private:
    /// The object's grandparent when that is a branch object, else null.
    BaseObject* branchGrandparent() const;
};

/// The nearest data tag: on op, else up its parents, else up its cache parent; null when none.
/// The depth (steps taken before) sets no limit; each object above op is searched once.
BaseTag* FindDataTag(BaseObject* op, int depth);
/// op itself when it is a sweep or branch object, else the search repeated on its parent and
/// then its cache parent, over at most `levels` generations; every object visited is named on the
/// console.
BaseObject* FindTreeOrSweepParent(BaseObject* op, int levels);

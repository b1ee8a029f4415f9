#pragma once
/// The records of a parsed plant file: structs with their primitive and component, ranges,
/// colour sets and key frames, and the readers that fill them from blocks (`Chunk`).
/// Readers never fail: unknown keywords and blocks are skipped, missing values read as 0 or
/// the empty string, and every record starts from the defaults below. Each reader hands
/// level + 1 to the readers of sub-blocks; no result depends on the level.
///
/// Defaults written as 0.1f and the like are the single-precision values held in a double
/// (0.1f is 0.10000000149011612); they differ from the double-precision 0.1.

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Chunk.h"
#include "mt/Color.h"
#include "mt/Point.h"
#include "mt/Vector.h"

namespace vd {

class VdrLoader;

/// A value, a minimum and a maximum; only the value takes part in an import.
using Triple = std::array<double, 3>;
/// The points of a profile block, in file order.
using Profile = std::vector<mt::Point>;
/// The switch words of a struct: bit b of word w is switch 16 w + b; set means "exists".
using SwitchWords = std::vector<std::bitset<16>>;

// Ranges

/// A classic animatable value: a curve from `start` to `end` over [minimum, maximum], shaped by
/// a classic expression. Text form: start,end,"expression",minimum,maximum.
struct RangeData {
    double start = 0.0;
    double end = 0.0;
    double minimum = 0.0;
    double maximum = 1.0;
    std::string expression = "id";

    RangeData() = default;
    RangeData(double start, double end, std::string const& expression, double minimum, double maximum);

    /// Reads the five comma-separated fields in order. An empty field ends the reading with
    /// false; the fields before it keep their new values, the rest their old ones. Text after
    /// the fifth comma is ignored. `text` itself is not changed.
    bool getFromString(std::string_view text);
};

// Primitives

/// The colour set of a primitive.
struct GXFColor {
    mt::Color ambient{0.1f};
    mt::Color diffuse{0.5f};
    mt::Color specular{0.0f};
    mt::Color emission{0.0f};
    double alpha = 1.0;
};

/// The placement read from a Transform block: value, minimum and maximum of each part.
struct Placement {
    std::array<mt::Vector, 3> scale{mt::Vector(1, 1, 1), mt::Vector(-1, -1, -1), mt::Vector(20, 20, 20)};
    /// Radians.
    std::array<mt::Vector, 3> rotation{mt::Vector(0, 0, 0), mt::Vector(-3.14159, -3.14159, -3.14159),
                                       mt::Vector(3.14159, 3.14159, 3.14159)};
    std::array<mt::Point, 3> translation{mt::Point(0, 0, 0), mt::Point(-50, -50, -50), mt::Point(50, 50, 50)};
};

/// The Primitive block of a struct.
struct PrimitiveData : Placement {
    std::string type = "Undefined";
    double points = 3.0;
    bool separator = false;
    bool deformable = true;
    Triple torusMinor{double(0.2f), 0.0, 1.0};
    double resolution = 1.0;
    RangeData displace{0.0, 0.0, "rnd", -0.5, 0.5};
    std::string colorName;
    std::string texture;
    std::string textureFile = "Default";
    /// "Texture_Handler" sets it; a "Texture_Mode" line sets 0. The later line wins.
    int textureHandler = 2;
    Triple textureScaleS{1.0, double(0.01f), 10.0};
    Triple textureScaleT{1.0, double(0.01f), 10.0};
    Triple textureShiftS{0.0, -10.0, 10.0};
    Triple textureShiftT{0.0, -10.0, 10.0};
    Triple textureSpeed{1.0, 0.0, 1.0};
    Triple alpha{1.0, 0.0, 1.0};
    double attractorCenter = double(0.1f);
    Triple attractorStrength{1.0, -5.0, 5.0};
    int attractorMode = -1;
    bool useGFXColor = false;
    GXFColor gfxColors;
    bool flat = false;
    Profile profile;
    bool applyProfil3D = false;
    bool applyProfil = false;

    /// Reads a Primitive block over the current values: a second block overrides only what it
    /// sets. Always true.
    bool getFromChunk(unsigned int level, Chunk const& block);
};

// Components

/// The component block of a struct; without one the type is "Simple" with these defaults.
struct ComponentData {
    std::string type = "Simple";

    // Lines
    /// A Leaf block reads one number into all three.
    Triple segments{20.0, 1.0, 100.0};
    bool top = true;
    /// "Scale" of Horn, PhiBall and Hydra blocks.
    RangeData scaleRange{1.0, 1.0, "id", 0.0, 5.0};
    /// "Scale" of every other block: value, minimum, maximum.
    std::array<mt::Vector, 3> scale{mt::Vector(1, 1, 1), mt::Vector(0, 0, 0), mt::Vector(10, 10, 10)};
    RangeData shape{0.0, double(1.57f), "cos", -double(3.14159f), double(3.14159f)};
    RangeData dense{0.0, 0.0, "cos", -double(3.14159f), double(3.14159f)};
    RangeData steps{1.0, 1.0, "id", 1.0, 200.0};
    RangeData flap{0.0, 0.0, "id", -7.0, 7.0};
    RangeData screw{0.0, 0.0, "id", -50.0, 50.0};
    RangeData rotX{0.0, 0.0, "id", -1.0, 1.0};
    RangeData rotY{0.0, 0.0, "id", -1.0, 1.0};
    RangeData rotZ{0.0, 0.0, "id", -1.0, 1.0};
    RangeData trX{0.0, 0.0, "id", -20.0, 20.0};
    RangeData trY{0.0, 0.0, "id", -20.0, 20.0};
    RangeData trZ{0.0, 0.0, "cos", -double(3.14159f), double(3.14159f)};
    bool smooth = false;
    int characteristic = 5;
    bool applyShape = false;
    double moveScale = 20.0;
    /// "Length" or "Len".
    Triple length{1.0, double(0.001f), 20.0};
    bool spline = false;
    int pairs = 0;
    Triple branchNum{10.0, 1.0, 100.0};
    Triple kruschtlKnots{2.0, 0.0, 10.0};
    Triple iniScale{1.0, 0.0, 1.0};
    std::uint16_t version = 6;
    Triple number{10.0, 1.0, 500.0};
    Triple radius{0.5, 0.0, 10.0};
    Triple influence{1.0, 0.0, 1.0};
    RangeData fan{0.0, double(3.14159f), "id", 0.0, double(3.14159f)};
    RangeData trans{0.0, 0.0, "id", -10.0, 10.0};
    RangeData angle{1.0, 1.0, "phi", -10.0, 10.0};
    RangeData twist{0.0, 0.0, "id", -double(3.14159f), double(3.14159f)};
    RangeData spin{0.0, 0.0, "id", -double(3.14159f), double(3.14159f)};
    Triple translation{0.0, 0.0, 0.0};
    std::uint16_t method = 1;
    std::uint16_t basis = 0;
    std::uint16_t operation = 0;
    bool deformPoints = false;
    bool separator = false;

    // Sub-blocks
    Profile knots;
    /// "ShapeKnots" or "Shape".
    Profile shapeKnots{mt::Point(0, 0.9, 0), mt::Point(0.5, 0.6, 0), mt::Point(1, 0, 0)};
    /// "Ribs" or "Branches": names of further structs that hang on the component.
    std::set<std::string> ribs;
    Profile branchiness;
    Profile scaleProfile{mt::Point(0, 0.5, 0), mt::Point(0.5, 0.5, 0), mt::Point(1, 0, 0)};
    Profile deviate{mt::Point(0, 0, 0), mt::Point(0.5, 0, 0), mt::Point(1, 0, 0)};
    Profile geomScale;
    Profile angleProfile{mt::Point(0, 0.4, 0), mt::Point(0.5, 0.4, 0), mt::Point(1, 0.6, 0)};
    Profile screwProfile;
    Profile phototropism;
    Profile gravitropism;
    Profile kruschtl;
    Profile denseProfile{mt::Point(0, 0, 0), mt::Point(0.5, 0.5, 0), mt::Point(1, 0.2, 0)};
    Profile patchPoints;

    /// Makes `type` the component's type and reads its block over the current values; the
    /// type's own rules (Leaf segments, range scales, Tree without Shape/Dense lines) apply.
    void getFromChunk(unsigned int level, std::string const& type, Chunk const& block);
};

// Structs

/// One "Struct" block: an object of the plant with its placement, primitive and component.
struct StructData : Placement {
    std::string name;
    bool hide = false;
    std::string photoDir = "Y";
    std::string photoMode = "Vector";
    Triple photo{0.0, -1.0, 1.0};
    RangeData existence;
    SwitchWords switches;
    /// Ordered byte-wise; each name once.
    std::set<std::string> children;
    PrimitiveData primitive;
    ComponentData component;

    StructData() = default;
    /// Reads a Struct block; never fails.
    StructData(unsigned int level, Chunk const& block);
};

/// True for the ten component block names: Camera, Leaf, PhiBall, Prune, Revo, Tree, Wreath,
/// Horn, Hydra and HyperPatch ("Simple" is not one).
bool isComponentIdentifier(std::string_view name);
/// A string-list block: the quoted name of each line (a line without two quotes adds "").
std::set<std::string> processStringListChunk(unsigned int level, Chunk const& block);
/// A switch block: every comma-separated hex word of every line, in order.
SwitchWords processSwitchChunk(unsigned int level, Chunk const& block);
/// A profile block: "Size N" and then up to N lines of x,y,z. No Size line: empty.
Profile processProfileChunk(unsigned int level, Chunk const& block);
/// A Transform block: "Scale", "Rotation" and "Translation" lines of three brace groups each,
/// into value, minimum and maximum. Always true.
bool processTransformationChunk(unsigned int level, Chunk const& block, mt::Vector* scale,
                                mt::Vector* rotation, mt::Point* translation);

// Key frames and the file's top level

/// The structs of one moment of the animation, by name.
struct KeyFrame {
    std::string name = "Key 1";
    double time = 0.0;
    std::string timeText = "0";
    std::map<std::string, StructData> structs;

    KeyFrame() = default;
    /// Reads a KeyFrame block: its Name and Time lines and every Model block in it.
    KeyFrame(unsigned int level, Chunk const& block);
};

/// The key frames of a file by time; a time is always a finite number.
using KeyFrameMap = std::map<double, KeyFrame>;

/// Reads the Struct blocks of a Model block into `frame` (a later struct of the same name
/// replaces an earlier one). False only for a null `frame`.
bool processModelChunk(unsigned int level, Chunk const& block, KeyFrame* frame);
/// One block of the file's top level: Queue (Frames lines go to the loader), Unit, Entity and
/// KeySequence hand their sub-blocks on as top-level blocks; KeyFrame and Model blocks become
/// key frames in `frames`, replacing one of the same time. Other blocks are ignored. Always
/// true.
bool processChunk(VdrLoader& loader, unsigned int level, std::string const& name, Chunk const& block,
                  KeyFrameMap& frames);

} // namespace vd

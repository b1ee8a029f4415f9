#pragma once
// A plant whose curves draw random numbers, shared by the reference test that pins its mesh down
// and the concurrency test, where each thread must draw its own.

namespace randomplant {

// Leaves and a horn whose curves draw random numbers (the leaves' turns and moves along all three
// axes): their meshes depend on how many values are drawn, and in which order, from the
// thread's generator, which the caller restarts first.
inline char const* const kText = R"vdr(Version 0.93
Model {
Struct {
Name "Cam"
Camera {
}
Children {
"Stem"
"Horn"
}
}
Struct {
Name "Stem"
Tree {
Segments {8,1,100}
Branch_Num {5,1,100}
Length {3,0,20}
Branches {
"Blade"
}
}
Primitive {
Type "Tube"
Points 6
}
}
Struct {
Name "Blade"
Leaf {
Segments 5
RotX 0.2,0.6,"rnd",-1,1
TrX 0,0.2,"rnd(0.3)",-1,1
TrY 0,0.3,"x*rnd(0.5)",-1,1
Dense 1,1.2,"x+rnd(0.1)",0,2
}
Primitive {
Type "Area"
ApplyProfil
Profil {
Size 3
0,0.2,0
0,0.5,0
0,0.2,0
}
}
}
Struct {
Name "Horn"
Horn {
Steps 10,10,"id",1,200
Scale 1,0.5,"id",0,5
RotY 0.3,0.3,"rnd",-1,1
Shape 1,0.5,"x+0.1*rnd(1)",0,2
}
Primitive {
Type "Tube"
Points 6
}
}
}
)vdr";

} // namespace randomplant

// The relative position, scale and rotation of an object, read from its local matrix.

#include <algorithm>
#include <cmath>

#include "BaseObject.h"

Vector64 BaseObject::GetRelPos() const {
    return ml_.off;
}

Vector64 BaseObject::GetRelScale() const {
    return {ml_.v1.GetLength(), ml_.v2.GetLength(), ml_.v3.GetLength()};
}

Vector64 BaseObject::GetRelRot() const {
    // With M = RotY(h) RotX(p) RotZ(b): v3 = (-cos p sin h, sin p, cos p cos h),
    // v1.y = -sin b cos p and v2.y = cos b cos p.
    Vector64 const v1 = ml_.v1.GetNormalized(), v2 = ml_.v2.GetNormalized(), v3 = ml_.v3.GetNormalized();
    Float const p = std::asin(std::clamp(v3.y, -1.0, 1.0));
    Float const h = std::atan2(-v3.x, v3.z);
    Float const b = std::atan2(-v1.y, v2.y);
    return {h, p, b};
}

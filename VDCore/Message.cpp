#include "vd/Message.h"

namespace vd {

Message msg;
Progress progress;

} // namespace vd

#pragma once
/// The host's interface as a plug-in sees it: everything of the stand-in except its test facade.

#include "BaseContainer.h"
#include "BaseDocument.h"
#include "BaseObject.h"
#include "Bitmap.h"
#include "Entry.h"
#include "GeData.h"
#include "GeListNode.h"
#include "HostMath.h"
#include "HostString.h"
#include "HostTypes.h"
#include "NodeData.h"
#include "Output.h"
#include "Registry.h"
#include "Resource.h"

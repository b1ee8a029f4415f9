#pragma once
/// Registration of plug-ins with the host. Each call answers whether the host took it; the host
/// refuses a second registration of an id already taken (plug-in ids and description ids are
/// counted apart). What the host records of every call is in host/Session.h.

#include "Bitmap.h"
#include "Command.h"
#include "HostString.h"
#include "NodeData.h"
#include "SceneLoader.h"

/// An object plug-in: the menu name, info flags, allocator, description resource name, icon and
/// small icon file names, and disk level.
Bool RegisterObjectPlugin(Int32 id, String const& name, Int32 info, DataAllocator* allocator,
                          String const& description, String const& icon, String const& smallIcon,
                          Int32 diskLevel);

/// A tag plug-in: the name, info flags, allocator, description resource name, icon bitmap (may be
/// null) and disk level.
Bool RegisterTagPlugin(Int32 id, String const& name, Int32 info, DataAllocator* allocator,
                       String const& description, BaseBitmap* icon, Int32 diskLevel);

/// A description resource under an id of its own.
Bool RegisterDescription(Int32 id, String const& name);

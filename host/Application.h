#pragma once
/// What the host does for a plug-in outside documents: load a file into the application, open a
/// web address, name the operating system, and find a file under a folder. The stand-in records
/// the first two for tests (host/README.md).

#include "HostString.h"

/// The operating systems GeGetCurrentOS answers.
enum : Int32 {
    OPERATINGSYSTEM_WIN = 1,
    OPERATINGSYSTEM_OSX = 2,
    OPERATINGSYSTEM_LINUX = 3,
};

/// Loads a file the host knows (a scene, a layout ...); answers whether it could.
Bool LoadFile(Filename const& name);
/// Opens the address in the user's browser; answers whether it could.
Bool GeOpenHTML(String const& address);
/// The operating system the host runs on.
Int32 GeGetCurrentOS();
/// Looks for a file called `name` under `directory` and its folders; on success found holds its
/// path.
Bool GeSearchFile(Filename const& directory, Filename const& name, Filename* found);

#pragma once
/// Custom data types and custom GUIs that a plug-in registers with the host. The host reaches a
/// custom value only through its registered class: it allocates, copies, compares, stores,
/// describes and frees values, and reads and writes their sub-parameters.

#include "BaseContainer.h"
#include "Description.h"
#include "GeData.h"
#include "HyperFile.h"

/// The base of every custom value. It has no operations: the host never touches a value itself.
class CustomDataType {};

/// One property a data type offers its GUIs: (type, id, identifier). A row of type 0 ends a table.
struct CustomProperty {
    Int32 type;
    Int32 id;
    char const* ident;
};

/// The flag added to description, get and set flags by a class that served the parameter.
enum : Int32 { DESCFLAGS_PARAM_HANDLED = 2 };

class CustomDataTypeClass {
public:
    virtual ~CustomDataTypeClass() = default;
    virtual Int32 GetId() = 0;
    virtual CustomDataType* AllocData() = 0;
    /// Frees the value and sets the pointer to null.
    virtual void FreeData(CustomDataType*& data) = 0;
    virtual Bool CopyData(CustomDataType const* source, CustomDataType* destination) = 0;
    /// 0 when equal.
    virtual Int32 Compare(CustomDataType const* a, CustomDataType const* b) = 0;
    virtual Bool WriteData(CustomDataType const* data, HyperFile* file) = 0;
    virtual Bool ReadData(CustomDataType* data, HyperFile* file, Int32 level) = 0;
    virtual char const* GetResourceSym() = 0;
    virtual CustomProperty* GetProperties() { return nullptr; }
    virtual void GetDefaultProperties(BaseContainer& container) { (void)container; }
    /// The base adds nothing and answers true.
    virtual Bool _GetDescription(CustomDataType const* data, Description& description, Int32& flags,
                                 BaseContainer const& settings);
    /// The base answers true.
    virtual Bool GetParameter(CustomDataType const* data, DescID const& id, GeData& result, Int32& flags);
    /// The base answers true.
    virtual Bool SetDParameter(CustomDataType* data, DescID const& id, GeData const& value, Int32& flags);
};

/// Registers a data type; the host owns the class from then on (also when it refuses it).
Bool RegisterCustomDataTypePlugin(String const& name, Int32 info, CustomDataTypeClass* dataClass,
                                  Int32 diskLevel);
/// The class registered for a data type id, or null.
CustomDataTypeClass* FindCustomDataTypeClass(Int32 id);

/// The host's table of a library: its version and size, as installed.
struct C4DLibrary {
    Int32 version = 0;
    Int32 size = 0;
};

/// The library table of a custom GUI. `FillBaseCustomGui` fills in the host's entries.
struct BaseCustomGuiLib : C4DLibrary {
    bool filled = false;
};

void FillBaseCustomGui(BaseCustomGuiLib& lib);
/// Installs a library under an id; the host keeps a copy of the table.
Bool InstallLibrary(Int32 id, C4DLibrary const* lib, Int32 version, Int32 size);

class GeDialog;
struct CUSTOMGUIPLUGIN;

/// The factory of a custom GUI.
class CustomGuiData {
public:
    virtual ~CustomGuiData() = default;
    virtual Int32 GetId() = 0;
    /// The GUI's dialog for these settings, or null.
    virtual GeDialog* Alloc(BaseContainer const& settings) = 0;
    /// Destroys a dialog that `Alloc` made; the host passes that dialog as both arguments.
    virtual void Free(GeDialog* dialog, void* userData) = 0;
    /// The host's handle of this GUI plug-in.
    CUSTOMGUIPLUGIN* GetPlugin() { return reinterpret_cast<CUSTOMGUIPLUGIN*>(this); }
    virtual char const* GetResourceSym() = 0;
    /// Hands out the table of data type ids the GUI edits; answers its length.
    virtual Int32 GetResourceDataType(Int32*& table) = 0;
};

/// Registers a custom GUI; the host owns the factory from then on (also when it refuses it).
Bool RegisterCustomGuiPlugin(String const& name, Int32 info, CustomGuiData* gui);
/// The factory registered under an id, or null.
CustomGuiData* FindCustomGui(Int32 id);

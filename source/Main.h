#pragma once
/// The plug-in's life in the host: the entry `c4d_main`, which the host calls with its message,
/// start and end actions, and the three calls it turns them into.

#include "c4d.h"

class VerdoUpdateFeedback;

/// The status-bar feedback of rebuilds; lives from `PluginStart` to `PluginEnd`.
extern VerdoUpdateFeedback* updateFeedback;
/// Set when the classic plug-in has announced itself; never reset.
extern bool classicVerdoPluginLoaded;
/// The plug-in's resources, loaded on the system-initialisation message.
extern GeResource resource;

/// Message 0 stores the load priority 110; message 1 loads the resources and answers whether
/// that worked; the classic plug-in's announcement is answered and remembered; any other id
/// answers false.
Bool PluginMessage(Int32 id, void* data);
/// Installs the message receivers, creates `updateFeedback`, registers every element, prints the
/// banner, and answers whether the registrations that start-up cannot do without succeeded.
Bool PluginStart();
/// Deletes `updateFeedback`.
void PluginEnd();

/// The entry the host calls (actions in host/Entry.h); answers 1 for success.
extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3);

#pragma once
/// What the host shows and measures: the console, the debug output, the status bar, the timer,
/// and messages between plug-ins.

#include "HostString.h"

/// One console line.
void GePrint(String const& line);
/// One line on the host's debug output, which users do not see in the console.
void GeDebugOut(String const& line);

void StatusClear();
void StatusSetSpin();
/// The status bar's progress in percent.
void StatusSetBar(Int32 percent);
void StatusSetText(String const& text);

/// The host timer in milliseconds.
Int32 GeGetTimer();

/// Sends a plug-in message to every started plug-in (the sender included); true when one of them
/// answered true.
Bool GePluginMessage(Int32 id, void* data);

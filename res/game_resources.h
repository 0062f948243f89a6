// The program's resources, installed into the framework once at start-up.
#pragma once

#include "framework/resources.h"

// Everything below, in one table.
fw::ResourceTable GameResources();
// Installs GameResources() into the framework (once per process; later calls do nothing).
void InstallGameResources();

// The parts, each in its own file of res/.
void AddDialogs(fw::ResourceTable& table);        // templates 100, 102, 181 and the strings
void AddIcons(fw::ResourceTable& table);          // icon 128
void AddSpriteBitmaps(fw::ResourceTable& table);  // bitmaps 129..180

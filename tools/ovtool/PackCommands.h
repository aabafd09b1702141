#pragma once
// Reading a pack named on the command line, shared by the pack subcommand and
// the pack inspector.
#include "engine/resources/PackFile.h"
#include "tools/ovtool/ToolEngine.h"

// Loads the pack with the engine's own reader; false after reporting why on
// standard error.
bool LoadPack(CToolEngine& engine, CPackFile& pack, const char* argument);

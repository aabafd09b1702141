#pragma once
// Reading a pack named on the command line, shared by the pack subcommand and
// the pack inspector.
#include <string>

#include "engine/resources/PackFile.h"
#include "tools/ovtool/ToolEngine.h"

// Loads the pack with the engine's own reader; false after reporting why on
// standard error.
bool LoadPack(CToolEngine& engine, CPackFile& pack, const char* argument);

// An entry's name as it can be shown on a terminal: control characters
// (which could move the cursor or end the line) are written as \xHH.
std::string PrintableName(const char* name);

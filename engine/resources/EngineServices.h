#pragma once
// The services the engine hands to the managers it starts, as one record:
// the messages and the log, memory, the files with the pack files, and the
// engine's clock. A manager keeps what it uses; a member left empty is a
// service that this start goes without (a tool that reads no packs, a test
// without a clock).
class CMessageManager;
class CMemoryManager;
class CFileManager;
class CTimer;

struct SEngineServices {
  CMessageManager* messages = nullptr;
  CMemoryManager* memory = nullptr;
  CFileManager* files = nullptr;
  CTimer* timer = nullptr;
};

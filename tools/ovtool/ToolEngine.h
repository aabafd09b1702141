#pragma once
// The engine's message, memory and file managers for one tool command. The
// log goes to a folder of its own in the temporary folder, which is removed
// afterwards; packs are looked for only in that folder, so none is read.
#include <filesystem>
#include <string>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/FileManager.h"
#include "os/TemporaryFolder.h"

class CToolEngine {
 public:
  CToolEngine();
  ~CToolEngine();
  CToolEngine(const CToolEngine&) = delete;
  CToolEngine& operator=(const CToolEngine&) = delete;

  CMessageManager* Messages() { return &m_messages; }
  CMemoryManager* Memory() { return &m_memory; }
  // None when no temporary folder could be made: loaders then open loose
  // files directly.
  CFileManager* Files() { return m_logFolder.Path().empty() ? nullptr : &m_files; }

  // The text of the last error the engine wrote (without "Error: " and the
  // closing "!"), or fallback when it wrote none.
  std::string LastError(const char* fallback) const;
  // Prints every error stored from message number first on, each as a
  // "warning: TEXT" line on standard output.
  void PrintErrorsAsWarnings(int first) const;

  // A path from the command line made absolute before the engine sees it
  // (the engine resolves relative names against the program's folder).
  static std::string Absolute(const char* argument);

 private:
  os::CTemporaryFolder m_logFolder;
  CMessageManager m_messages;
  CMemoryManager m_memory;
  CFileManager m_files;
};

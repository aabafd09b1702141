// The engine's managers for a tool command, logging into a temporary folder.
#include "tools/ovtool/ToolEngine.h"

#include <cstdio>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

// The order matters: the memory manager is given the message manager, and the file manager both.
// Without a temporary folder m_files stays uninitialised, which is why Files() then returns null.
CToolEngine::CToolEngine() : m_logFolder("ovtool-") {
  m_messages.Initialise(m_logFolder.Path().empty() ? nullptr : m_logFolder.Path().c_str(), "ovtool");
  m_memory.Initialise(&m_messages);
  if (!m_logFolder.Path().empty()) m_files.Initialise(&m_messages, &m_memory, m_logFolder.Path().c_str());
}

CToolEngine::~CToolEngine() {
  // Shuts down in reverse order, so messages remain available to the others. The folder, declared
  // first, is destroyed last, after the log's manager has shut down.
  m_files.Shutdown();
  m_memory.Release();
  m_messages.Shutdown();
}

std::string CToolEngine::LastError(const char* fallback) const {
  const char* text = m_messages.LastMessage(CMessageManager::Error_);
  return text ? text : fallback;
}

void CToolEngine::PrintErrorsAsWarnings(int first) const {
  for (int i = first; i < m_messages.GetCount(); ++i)
    if (m_messages.GetKind(i) == CMessageManager::Error_)
      std::printf("warning: %s\n", m_messages.GetMessage(i));
}

std::string CToolEngine::Absolute(const char* argument) {
  std::error_code ec;
  const fs::path path = fs::absolute(argument, ec);
  return ec ? std::string(argument) : path.string();
}

// The output folder and the engine managers the writers use.
#include "content/generator/Output.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace content {

COutput::COutput(const std::string& root) : m_root(root) {
  // The engine's log of the run goes beside the theme folder.
  const std::string parent = fs::path(root).parent_path().string();
  m_messages.Initialise(parent.c_str(), "ov_content");
  m_memory.Initialise(&m_messages);
}

COutput::~COutput() {
  m_memory.Release();
  m_messages.Shutdown();
}

std::string COutput::PathOf(const std::string& resourceName) {
  std::string relative = resourceName;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const fs::path path = fs::path(m_root) / relative;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) Fail("cannot make the folder " + path.parent_path().string());
  return path.string();
}

void COutput::Fail(const std::string& reason) {
  if (m_error.empty()) m_error = reason;
}

}  // namespace content

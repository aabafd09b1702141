#pragma once
// Where the generated theme goes: a folder that becomes the pack's root
// ("Data\Models\room.mlf" is written as DIR/Data/Models/room.mlf), and the
// engine's message and memory managers its writers need. The first failure
// is kept; later writes still happen so that one run reports one fault.
#include <string>
#include <vector>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"

namespace content {

class COutput {
 public:
  explicit COutput(const std::string& root);
  ~COutput();
  COutput(const COutput&) = delete;
  COutput& operator=(const COutput&) = delete;

  // The native path of a resource name given with backslashes; its folders
  // are made.
  std::string PathOf(const std::string& resourceName);
  void Fail(const std::string& reason);
  bool Failed() const { return !m_error.empty(); }
  const std::string& Error() const { return m_error; }

  CMessageManager* Messages() { return &m_messages; }
  CMemoryManager* Memory() { return &m_memory; }

 private:
  std::string m_root;
  std::string m_error;
  CMessageManager m_messages;
  CMemoryManager m_memory;
};

}  // namespace content

#pragma once
// The engine's build of the file object: storage from the memory manager
// (pool blocks for the in-memory copy), errors to the message manager,
// SFileErrorExceptionStruct when asked for exceptions, and relative names
// resolved against the program's folder.
#include "shared/catalogue/FileCore.h"

class CMessageManager;
class CMemoryManager;

class CFile : public CFileCore {
 public:
  CFile() = default;
  // The buffer goes back to the memory manager while the host still exists.
  ~CFile() { Close(); }

  bool Open(CMessageManager* messages, CMemoryManager* memory, const char* name, int mode, bool throwOnError,
            int32_t size = -1, const void* data = nullptr);

  // The data path a name stands for: an absolute name as it is, a relative
  // one below the program's folder.
  static std::string PathOf(const char* name);

 private:
  class CHost final : public IFileHost {
   public:
    CMessageManager* messages = nullptr;
    CMemoryManager* memory = nullptr;
    void* Allocate(int32_t size, bool fromPool) override;
    void Free(void* block) override;
    void ReportError(const char* text) override;
    [[noreturn]] void Throw(const char* text) override;
    std::string ResolvePath(const char* name) override;
  };
  CHost m_host;
};

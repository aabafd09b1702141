// The engine's build of the file object.
#include "engine/resources/File.h"

#include <new>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "os/Paths.h"

bool CFile::Open(CMessageManager* messages, CMemoryManager* memory, const char* name, int mode,
                 bool throwOnError, int32_t size, const void* data) {
  // What this file holds goes back to the manager it came from before the
  // managers of the new content are taken.
  Close();
  m_host.messages = messages;
  m_host.memory = memory;
  return OpenWith(&m_host, name, mode, throwOnError, size, data);
}

void* CFile::CHost::Allocate(int32_t size, bool fromPool) {
  if (size < 1) size = 1;
  if (memory) return memory->Allocate(size, fromPool);
  return ::operator new(static_cast<size_t>(size));
}

void CFile::CHost::Free(void* block) {
  if (memory)
    memory->Free(block);
  else
    ::operator delete(block);
}

void CFile::CHost::ReportError(const char* text) {
  if (messages) messages->Error("%s", text);
}

void CFile::CHost::Throw(const char* text) {
  throw MakeExceptionRecord<SFileErrorExceptionStruct>(text);
}

std::string CFile::CHost::ResolvePath(const char* name) {
  return PathOf(name);
}

std::string CFile::PathOf(const char* name) {
  if (os::IsAbsoluteName(name)) return name;
  return os::ProgramFolder() + "\\" + name;
}

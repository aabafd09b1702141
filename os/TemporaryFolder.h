#pragma once
// A folder of its own in the system's temporary folder, for tools and tests
// that need room for a run: made empty and private when the object is made,
// removed with everything in it when the object goes.
#include <string>

namespace os {

// Makes a new empty folder, readable only by the user, in $TMPDIR (else /tmp),
// its name `prefix` followed by six random characters; empty when none can be
// made.
std::string MakeTemporaryFolder(const char* prefix);

// Removes a folder and everything below it (links are removed, not followed);
// harmless when it is not there.
void RemoveFolderTree(const std::string& path);

class CTemporaryFolder {
 public:
  explicit CTemporaryFolder(const char* prefix = "ov-") : m_path(MakeTemporaryFolder(prefix)) {}
  ~CTemporaryFolder() { RemoveFolderTree(m_path); }
  CTemporaryFolder(const CTemporaryFolder&) = delete;
  CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

  // Empty when the folder could not be made.
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace os

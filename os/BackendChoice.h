#pragma once
// The choice among the backends of one kind that the core lists: an entry
// chosen by name, else the first entry that can make its product. Each kind's
// core (os/VideoDriver.cpp, os/TrackPlayer.cpp, ...) keeps its list, ending
// with none, and one of these over it.
#include <cstring>
#include <utility>

namespace os {

// The entry of that name in a list that ends with none; none when no entry
// has the name.
template <typename Bootstrap>
const Bootstrap* FindBootstrap(const Bootstrap* const* list, const char* name) {
  if (!name) return nullptr;
  for (; *list; ++list)
    if (std::strcmp((*list)->name, name) == 0) return *list;
  return nullptr;
}

template <typename Bootstrap>
class CBackendChoice {
 public:
  explicit constexpr CBackendChoice(const Bootstrap* const* list) : m_list(list) {}

  // Chooses the entry of that name for every later Create; false, leaving the
  // choice as it was, when no entry has it.
  bool Select(const char* name) {
    const Bootstrap* entry = FindBootstrap(m_list, name);
    if (!entry) return false;
    m_chosen = entry;
    return true;
  }

  // The product of the chosen entry, else of the first entry that makes one;
  // none when none can.
  auto Create() const -> decltype(std::declval<const Bootstrap&>().create()) {
    if (m_chosen) return m_chosen->create();
    for (const Bootstrap* const* entry = m_list; *entry; ++entry)
      if (auto made = (*entry)->create()) return made;
    return nullptr;
  }

 private:
  const Bootstrap* const* m_list;
  const Bootstrap* m_chosen = nullptr;
};

}  // namespace os

// The core of the input devices: the list of drivers, the choice among them,
// and the platform's devices, which take the chosen driver's at Open.
#include "os/Input.h"

#include "os/BackendChoice.h"
#include "os/Backends.h"

namespace os {
namespace {

// In the order of preference.
const SInputBootstrap* const kBootstraps[] = {
    &kX11InputBootstrap,
    &kSdlInputBootstrap,
    nullptr,
};

CBackendChoice<SInputBootstrap> g_choice(kBootstraps);

// The chosen driver's devices from Open to Close; the next Open chooses
// again, so a display that has come or gone since is taken into account.
class CPlatformInput final : public IInputDevices {
 public:
  bool Open() override {
    if (m_chosen) return true;
    const SInputDriver* driver = g_choice.Create();
    if (!driver || !driver->devices->Open()) return false;
    m_chosen = driver->devices;
    return true;
  }
  void Close() override {
    if (m_chosen) m_chosen->Close();
    m_chosen = nullptr;
  }
  const char* GetName() const override { return m_chosen ? m_chosen->GetName() : "none"; }
  bool ReadKeyboard(uint8_t keys[256]) override { return m_chosen && m_chosen->ReadKeyboard(keys); }
  bool ReadMouse(SMouseState& state) override { return m_chosen && m_chosen->ReadMouse(state); }
  bool Reacquire() override { return m_chosen ? m_chosen->Reacquire() : Open(); }

 private:
  IInputDevices* m_chosen = nullptr;
};

IInputDevices* g_installed = nullptr;

}  // namespace

bool SelectInputDriver(const char* name) {
  if (!name || !*name) {
    g_choice = CBackendChoice<SInputBootstrap>(kBootstraps);
    return true;
  }
  return g_choice.Select(name);
}

void InstallInputDevices(IInputDevices* devices) {
  g_installed = devices;
}

IInputDevices& ActiveInputDevices() {
  static CPlatformInput platform;
  return g_installed ? *g_installed : platform;
}

}  // namespace os

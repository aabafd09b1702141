// The "qt" event loop: the application's own loop, whose socket notifiers
// watch the descriptors and whose queued calls run the deferred ones.
#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QSocketNotifier>

#include "os/Backends.h"

namespace os {

namespace {

class CQtReadableWatch final : public IReadableWatch {
 public:
  CQtReadableWatch(int descriptor, std::function<void()> onReadable)
      : m_notifier(descriptor, QSocketNotifier::Read), m_onReadable(std::move(onReadable)) {
    QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { m_onReadable(); });
  }

 private:
  QSocketNotifier m_notifier;
  std::function<void()> m_onReadable;
};

class CQtEventLoop final : public IEventLoop {
 public:
  void Defer(std::function<void()> call) override {
    // Queued on the application object, so a call still waiting when the
    // application ends is dropped with it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
  }
  std::unique_ptr<IReadableWatch> WatchReadable(int descriptor, std::function<void()> onReadable) override {
    if (descriptor < 0) return nullptr;
    return std::make_unique<CQtReadableWatch>(descriptor, std::move(onReadable));
  }
};

const SEventLoopDriver* MakeQt() {
  // The loop exists once the program has made its application object.
  if (!QCoreApplication::instance()) return nullptr;
  static CQtEventLoop loop;
  static const SEventLoopDriver driver{"qt", &loop};
  return &driver;
}

}  // namespace

const SEventLoopBootstrap kQtEventLoopBootstrap{"qt", "the Qt application's event loop", MakeQt};

}  // namespace os

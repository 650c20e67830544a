// GoogleTest's customization point, used by the Windows builds. Their compiler's win32 thread
// model (chosen so that the programs start on Windows XP) has no std::mutex or
// std::condition_variable, which GoogleTest's own Notification needs; everything else of its
// thread support uses the platform's critical sections and thread-local storage directly.
// Notification only pauses GoogleTest's own threads in its self-tests, so a flag suffices.
#ifndef KIT_GTEST_CUSTOM_GTEST_PORT_H_
#define KIT_GTEST_CUSTOM_GTEST_PORT_H_

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true); }
  void WaitForNotification() {
    while (!notified_.load()) {
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace internal
}  // namespace testing

#endif  // KIT_GTEST_CUSTOM_GTEST_PORT_H_

#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sdbus {
class IConnection;
}

namespace corvane::bluetooth {

// One D-Bus connection served by a thread of its own. The thread opens the connection, runs
// the work handed to it with post() and dispatches the connection's replies, signals and
// method calls, so everything that touches the connection happens on that one thread and
// nothing on it needs a lock. Work and handlers must not block: they make asynchronous calls.
//
// The bus is the one at `address`, or the system bus when the address is empty. When the bus
// cannot be reached, or `ownName` cannot be owned, work still runs, with no connection
// (`connection()` is nullptr) and `openError()` telling why.
//
// Destroying it runs the work posted so far, flushes what the connection has to send, and
// joins the thread. post() may be called from any thread, the bus thread too; the destructor
// from any thread but the bus thread.
class DBusThread {
 public:
  using Work = std::function<void()>;

  explicit DBusThread(std::string address, std::optional<std::string> ownName = std::nullopt);
  ~DBusThread();
  DBusThread(const DBusThread&) = delete;
  DBusThread& operator=(const DBusThread&) = delete;

  void post(Work work);
  // Runs `work` on the bus thread once `seconds` of real time have passed (a bound on how long
  // something on the bus is waited for). Bus thread only; dropped when the thread ends.
  void postAfter(double seconds, Work work);
  // Runs on the bus thread when the bus hangs up (the bus daemon went away). Set it from the
  // bus thread.
  void setClosedHandler(Work handler) { closedHandler_ = std::move(handler); }

  // Bus thread only. nullptr when the bus could not be reached or has hung up; objects made
  // on a connection that hung up stay valid until the thread ends.
  sdbus::IConnection* connection() const { return open_ ? connection_.get() : nullptr; }
  const std::string& openError() const { return openError_; }
  bool isBusThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void run();
  bool runQueued();  // false once stopping
  void runDue();
  // Milliseconds until the next delayed work is due (-1: none).
  int delayedTimeout() const;
  void wake();
  void closed();  // the bus hung up: no connection from now on

  std::string address_;
  std::optional<std::string> ownName_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::string openError_;
  bool open_ = false;
  Work closedHandler_;
  int wakeFd_ = -1;
  std::mutex mutex_;
  std::vector<Work> queue_;
  std::multimap<std::chrono::steady_clock::time_point, Work> delayed_;  // bus thread only
  bool stopping_ = false;
  std::thread thread_;
};

// The bus address the Bluetooth layer uses: $CORVANE_BLUETOOTH_BUS when set, else empty (the
// system bus, which itself honours $DBUS_SYSTEM_BUS_ADDRESS).
std::string bluetoothBusAddress();

}  // namespace corvane::bluetooth

#include "platform/bluetooth/DBusThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace corvane::bluetooth {

std::string bluetoothBusAddress() {
  const char* address = std::getenv("CORVANE_BLUETOOTH_BUS");
  return address ? std::string(address) : std::string();
}

DBusThread::DBusThread(std::string address, std::optional<std::string> ownName)
    : address_(std::move(address)), ownName_(std::move(ownName)) {
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) std::abort();  // out of descriptors at start-up: nothing sensible to do
  thread_ = std::thread([this] { run(); });
}

DBusThread::~DBusThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  thread_.join();
  ::close(wakeFd_);
}

void DBusThread::post(Work work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake();
}

void DBusThread::wake() {
  const std::uint64_t one = 1;
  // A full counter already means "wake up"; nothing is lost when the write fails.
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
}

void DBusThread::postAfter(double seconds, Work work) {
  const auto due = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds));
  delayed_.emplace(due, std::move(work));
}

void DBusThread::runDue() {
  const auto now = std::chrono::steady_clock::now();
  while (!delayed_.empty() && delayed_.begin()->first <= now) {
    Work work = std::move(delayed_.begin()->second);
    delayed_.erase(delayed_.begin());
    try {
      work();
    } catch (const sdbus::Error& error) {
      (void)error;
    }
  }
}

int DBusThread::delayedTimeout() const {
  if (delayed_.empty()) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(delayed_.begin()->first -
                                                                 std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

bool DBusThread::runQueued() {
  std::vector<Work> work;
  bool stopping;
  {
    std::lock_guard lock(mutex_);
    work.swap(queue_);
    stopping = stopping_;
  }
  for (auto& item : work) {
    try {
      item();
    } catch (const sdbus::Error& error) {
      // Work reports its own failures; a stray bus error must not end the thread.
      (void)error;
    }
  }
  return !stopping;
}

void DBusThread::closed() {
  open_ = false;
  openError_ = "the bus connection was closed";
  if (closedHandler_) closedHandler_();
}

void DBusThread::run() {
  try {
    connection_ = address_.empty() ? sdbus::createSystemBusConnection()
                                   : sdbus::createSessionBusConnectionWithAddress(address_);
    if (ownName_) connection_->requestName(*ownName_);
    open_ = true;
  } catch (const sdbus::Error& error) {
    openError_ = error.getName() + ": " + error.getMessage();
  }

  for (;;) {
    runDue();
    const bool goOn = runQueued();
    if (open_) {
      try {
        while (connection_->processPendingRequest()) {
        }
      } catch (const sdbus::Error& error) {
        (void)error;  // a broken connection is seen when asking for its poll data below
      }
    }
    if (!goOn) break;

    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
    int timeout = -1;
    if (open_) {
      try {
        const auto data = connection_->getEventLoopPollData();
        fds[1] = {data.fd, data.events, 0};
        timeout = data.getPollTimeout();
      } catch (const sdbus::Error& error) {
        // Reading met the end of the stream before a poll could report the hang-up: the
        // connection is closed already and has no descriptor left to wait on.
        (void)error;
        closed();
      }
    }
    if (const int delayed = delayedTimeout(); delayed >= 0) {
      timeout = timeout < 0 ? delayed : std::min(timeout, delayed);
    }
    ::poll(fds, open_ ? 2 : 1, timeout);
    if (fds[0].revents & POLLIN) {
      std::uint64_t count;
      [[maybe_unused]] auto got = ::read(wakeFd_, &count, sizeof count);
    }
    if (open_ && (fds[1].revents & (POLLHUP | POLLERR))) closed();
  }
  delayed_.clear();
  // Closing flushes what is still queued (a last Disconnect, say) before the thread ends.
  connection_.reset();
}

}  // namespace corvane::bluetooth

#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Result.h"

namespace corvane::service {

// Accepts TCP connections and hands each to one of a fixed set of worker threads. Accepted
// connections wait in a queue of at most `maxWaiting` for a free worker; past that they are
// closed at once, so a flood costs file descriptors only briefly. The handler owns the
// socket it is given (non-blocking) and must close it.
//
// bind() and run() on one thread; stop() from any thread, also more than once.
class SocketServer {
 public:
  // `stopFd` becomes readable once the server stops; handlers poll it between requests.
  using Handler = std::function<void(int fd, int stopFd)>;

  SocketServer(Handler handler, std::size_t workers, std::size_t maxWaiting);
  ~SocketServer();
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  // Listens on `host` (an address or a name); port 0 picks a free port. Returns the port.
  foundation::Result<int> bind(const std::string& host, int port);
  // Accepts until stop(), then lets the workers finish the connections they hold.
  void run();
  void stop();

 private:
  void work();
  bool enqueue(int fd);

  Handler handler_;
  std::size_t workerCount_;
  std::size_t maxWaiting_;
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<int> waiting_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace corvane::service

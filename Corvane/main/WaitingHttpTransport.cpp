/*
 * Makes the inner transport blocking: start waits until the inner completion fills a shared
 * promise, then passes that result to done on the calling thread.
 */
#include "Corvane/main/WaitingHttpTransport.h"

#include <future>

namespace corvane::app {

void WaitingHttpTransport::start(net::HttpRequest request, Completion done) {
  auto answer = std::make_shared<std::promise<foundation::Result<net::HttpResponse>>>();
  auto arrived = answer->get_future();
  inner_->start(std::move(request), [answer](foundation::Result<net::HttpResponse> result) {
    answer->set_value(std::move(result));
  });
  done(arrived.get());
}

}  // namespace corvane::app

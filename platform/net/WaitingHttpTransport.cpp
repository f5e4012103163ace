/*
 * Blocks start() on a promise until the inner transport's completion fills it, then hands that
 * result to done on the calling thread.
 */
#include "platform/net/WaitingHttpTransport.h"

#include <future>

namespace corvane::net {

void WaitingHttpTransport::start(HttpRequest request, Completion done) {
  auto answer = std::make_shared<std::promise<foundation::Result<HttpResponse>>>();
  auto arrived = answer->get_future();
  inner_->start(std::move(request), [answer](foundation::Result<HttpResponse> result) {
    answer->set_value(std::move(result));
  });
  done(arrived.get());
}

}  // namespace corvane::net

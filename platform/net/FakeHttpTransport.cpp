/*
 * Stands in for a transport by recording each request and its completion at the index of its
 * start() call, and answering nothing on its own. The caller later answers by index through
 * respond or fail, or answers the oldest open one with respondNext. take clears the slot, so a
 * completion runs at most once. Answered slots stay where they are, which keeps every index
 * stable.
 */
#include "platform/net/FakeHttpTransport.h"

#include <string>

#include "platform/base/Check.h"

namespace corvane::net {

void FakeHttpTransport::start(HttpRequest request, Completion done) {
  requests_.push_back(std::move(request));
  completions_.push_back(std::move(done));
}

const HttpRequest& FakeHttpTransport::request(std::size_t index) const {
  CORVANE_CHECK(index < requests_.size(), "no request " + std::to_string(index));
  return requests_[index];
}

std::vector<std::size_t> FakeHttpTransport::openRequests() const {
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < completions_.size(); ++i) {
    if (completions_[i]) open.push_back(i);
  }
  return open;
}

bool FakeHttpTransport::isOpen(std::size_t index) const {
  return index < completions_.size() && completions_[index];
}

FakeHttpTransport::Completion FakeHttpTransport::take(std::size_t index) {
  CORVANE_CHECK(isOpen(index), "request " + std::to_string(index) + " is unknown or answered");
  Completion done = std::move(completions_[index]);
  // A moved-from std::function is left unspecified, so the slot is cleared explicitly for isOpen
  // to see it as answered.
  completions_[index] = nullptr;
  return done;
}

void FakeHttpTransport::respond(std::size_t index, int status, std::string body,
                                std::string contentType) {
  // take moves the completion out first, so a completion that calls start() again can grow the
  // vectors safely.
  take(index)(HttpResponse{status, std::move(body), std::move(contentType)});
}

void FakeHttpTransport::fail(std::size_t index, foundation::Error error) {
  take(index)(std::move(error));
}

void FakeHttpTransport::respondNext(int status, std::string body, std::string contentType) {
  auto open = openRequests();
  CORVANE_CHECK(!open.empty(), "no request is waiting for an answer");
  // The lowest open index is the oldest request still waiting.
  respond(open.front(), status, std::move(body), std::move(contentType));
}

}  // namespace corvane::net

/*
 * Runs the extension's side of the protocol. `start` adopts the socket and routes each incoming
 * message to `handle`, which checks the id and passes the header to `dispatchRequest`. The
 * registry's service answers through a `ReplyCallback`, which writes a message carrying the same
 * id back on the socket. The server and its reply callbacks hold only weak pointers, so answers
 * arriving after the socket is gone are dropped. When the socket ends, the main loop is told to
 * quit.
 */
#include "platform/extensions/ExtensionServer.h"

#include "platform/extensions/ExtensionEntry.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::extensions {

using foundation::ErrorKind;
using foundation::makeError;

void dispatchRequest(ExtensionRegistry& registry, const std::string& bundleIdentifier,
                     const json::Value& request, ReplyCallback reply) {
  const std::string serviceName = textAt(request, "service");
  const std::string method = textAt(request, "method");
  // Absent arguments become an empty object; arguments that are present but not an object fail
  // with InvalidInput.
  const json::Value given =
      request.contains("arguments") ? request["arguments"] : json::Value::object();
  if (!given.isObject()) {
    reply(makeError(ErrorKind::InvalidInput, "the arguments are not an object"));
    return;
  }
  // The "extension" service is answered before the registry is asked, so a registered service of
  // that name would never be reached.
  if (serviceName == kExtensionServiceName) {
    if (method != "hello") {
      reply(makeError(ErrorKind::NotFound, "no method \"" + method + "\" of the extension"));
      return;
    }
    Reply hello;
    json::Value services = json::Value::array();
    for (const std::string& name : registry.serviceNames()) services.append(name);
    hello.result = json::Value::object({{"interfaceVersion", kExtensionInterfaceVersion},
                                        {"bundleIdentifier", bundleIdentifier},
                                        {"services", std::move(services)}});
    reply(std::move(hello));
    return;
  }
  auto service = registry.service(serviceName);
  if (!service) {
    reply(makeError(ErrorKind::NotFound, "the extension offers no \"" + serviceName + "\""));
    return;
  }
  service->handle(method, given, std::move(reply));
}

std::shared_ptr<ExtensionServer> ExtensionServer::start(int fd,
                                                        std::shared_ptr<ExtensionRegistry> registry,
                                                        std::string bundleIdentifier) {
  std::shared_ptr<ExtensionServer> server(
      new ExtensionServer(std::move(registry), std::move(bundleIdentifier)));
  // The socket's callbacks capture only a weak pointer, so they do not keep the server alive.
  std::weak_ptr<ExtensionServer> weak = server;
  server->socket_ = MessageSocket::adopt(
      fd,
      [weak](Message request) {
        if (auto self = weak.lock()) self->handle(std::move(request));
      },
      [weak](std::optional<foundation::Error> failure) {
        // On the socket's end, with or without an error, the main loop quits even if the server is
        // already gone.
        if (failure) foundation::Console::print("extension: " + failure->message);
        if (auto self = weak.lock()) self->hostGone_ = true;
        foundation::MainLoop::main().quit();
      });
  return server;
}

void ExtensionServer::stop() {
  if (socket_) socket_->close();
}

void ExtensionServer::handle(Message request) {
  const json::Value id = request.header["id"];
  // A request without a usable id cannot be answered, since the host matches answers by id.
  if (!id.isInteger() || id.asInt64() < 0) {
    foundation::Console::print("extension: a request without an id was ignored");
    return;
  }
  const std::int64_t requestId = id.asInt64();
  // The reply callback holds the socket weakly; an answer arriving after it is gone is dropped.
  std::weak_ptr<MessageSocket> socket = socket_;
  dispatchRequest(*registry_, bundleIdentifier_, request.header,
                  ReplyCallback([socket, requestId](ReplyResult answer) {
                    auto open = socket.lock();
                    if (!open) return;
                    Message reply;
                    reply.header.set("id", requestId);
                    if (answer) {
                      reply.header.set("result", std::move(answer->result));
                      reply.payload = std::move(answer->payload);
                    } else {
                      reply.header.set("error", errorJson(answer.error()));
                    }
                    // An answer too large for a message fails as a message, so the host's
                    // request ends now rather than waiting for its time-out.
                    if (auto sent = open->send(reply);
                        !sent && sent.error().kind == ErrorKind::InvalidInput) {
                      // Only an InvalidInput failure from `send` gets a second, small message;
                      // other send failures go unanswered here.
                      Message failed;
                      failed.header.set("id", requestId);
                      failed.header.set("error", errorJson(sent.error()));
                      (void)open->send(failed);
                    }
                    // A host that went away hears nothing; the closing ends this process.
                  }));
}

}  // namespace corvane::extensions

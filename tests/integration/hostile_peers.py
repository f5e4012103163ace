"""Hostile peers of the clients and the service on loopback, for the program tests.

  hostile_peers.py redirect CERT KEY PORTS_FILE SECONDS
      An HTTPS server (with the service's certificate) that answers every request with a
      redirect to the same path on a plain-HTTP server beside it, which answers 200 and logs
      each request it gets to PORTS_FILE.plain-requests. Writes "HTTPS_PORT PLAIN_PORT" to
      PORTS_FILE once both listen. Ends after SECONDS.

  hostile_peers.py flood PORT COUNT SECONDS
      Holds COUNT connections to 127.0.0.1:PORT from 127.0.0.2 without ever starting TLS,
      opening a new one whenever the service closes one. Prints "holding COUNT" once they are
      all open. Ends after SECONDS.
"""
import http.server
import os
import resource
import selectors
import socket
import ssl
import sys
import threading
import time


def redirect(cert, key, ports_file, seconds):
    plain_log = ports_file + ".plain-requests"
    open(plain_log, "w").close()

    class Plain(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            with open(plain_log, "a") as log:
                log.write(self.command + " " + self.path.split("?")[0] + "\n")
            body = b"{}"
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        do_POST = do_GET

        def log_message(self, *args):
            pass

    plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Plain)

    class Redirecting(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(302)
            self.send_header("Location",
                             "http://127.0.0.1:%d%s" % (plain.server_address[1], self.path))
            self.send_header("Content-Length", "0")
            self.end_headers()

        do_POST = do_GET

        def log_message(self, *args):
            pass

    secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Redirecting)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    for server in (plain, secure):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(ports_file + ".part", "w") as out:
        out.write("%d %d\n" % (secure.server_address[1], plain.server_address[1]))
    os.rename(ports_file + ".part", ports_file)
    time.sleep(seconds)


def flood(port, count, seconds):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 256)), hard))
    selector = selectors.DefaultSelector()

    def connect():
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.bind(("127.0.0.2", 0))
        sock.settimeout(5)
        try:
            sock.connect(("127.0.0.1", port))
        except OSError:
            sock.close()
            return False
        sock.setblocking(False)
        selector.register(sock, selectors.EVENT_READ)
        return True

    held = 0
    end = time.monotonic() + seconds
    announced = False
    while time.monotonic() < end:
        while held < count and time.monotonic() < end:
            held += connect()
        if not announced:
            print("holding %d" % held, flush=True)
            announced = True
        # What the service closed (or answered) is let go and opened again.
        for ready, _ in selector.select(timeout=0.05):
            selector.unregister(ready.fileobj)
            ready.fileobj.close()
            held -= 1


if __name__ == "__main__":
    if sys.argv[1] == "redirect":
        redirect(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]))
    elif sys.argv[1] == "flood":
        flood(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]))
    else:
        sys.exit("usage: hostile_peers.py redirect|flood ...")

"""Hostile peers of the clients and the service on loopback, for the program tests.

  hostile_peers.py redirect CERT KEY PORTS_FILE SECONDS
      An HTTPS server (with the service's certificate) that answers every request with a
      redirect to the same path on a plain-HTTP server beside it, which answers 200 and logs
      each request it gets to PORTS_FILE.plain-requests. Writes "HTTPS_PORT PLAIN_PORT" to
      PORTS_FILE once both listen. Ends after SECONDS.

  hostile_peers.py flood PORT COUNT SECONDS [SOURCE [KINDS]]
      Holds COUNT connections to 127.0.0.1:PORT from SOURCE (127.0.0.2 by default), opening a
      new one whenever the service closes one. KINDS "silent" (the default): none ever starts
      TLS; "mixed": a third each stay silent, finish their TLS handshake and then stay silent,
      or finish it and then trickle a request's head, a byte each half second, that never
      ends. Prints "holding COUNT" once they are all open, and at the end "reopened N" (how
      many the service closed). Ends after SECONDS.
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


def flood(port, count, seconds, source="127.0.0.2", kinds="silent"):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 256)), hard))
    selector = selectors.DefaultSelector()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    order = ["silent"] if kinds == "silent" else ["silent", "handshake", "trickle"]
    head = b"GET /app/corvane/v2/getipaddress.aspx HTTP/1.1\r\nX-Trickle: "
    trickling = {}  # socket -> bytes of its head sent so far
    opened = [0]

    def connect():
        kind = order[opened[0] % len(order)]
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.bind((source, 0))
        sock.settimeout(5)
        try:
            sock.connect(("127.0.0.1", port))
        except OSError:
            sock.close()
            return False
        opened[0] += 1
        sock.setblocking(False)
        if kind == "silent":
            selector.register(sock, selectors.EVENT_READ, "held")
            return True
        tls = context.wrap_socket(sock, do_handshake_on_connect=False)
        selector.register(tls, selectors.EVENT_READ | selectors.EVENT_WRITE, kind)
        return True

    def let_go(sock):
        selector.unregister(sock)
        trickling.pop(sock, None)
        sock.close()

    held = 0
    end = time.monotonic() + seconds
    next_trickle = time.monotonic()
    announced = False
    while time.monotonic() < end:
        while held < count and time.monotonic() < end:
            held += connect()
        if not announced:
            print("holding %d" % held, flush=True)
            announced = True
        for ready, _ in selector.select(timeout=0.05):
            sock, state = ready.fileobj, ready.data
            if state in ("handshake", "trickle"):
                try:
                    sock.do_handshake()
                except (ssl.SSLWantReadError, ssl.SSLWantWriteError):
                    continue
                except OSError:
                    let_go(sock)
                    held -= 1
                    continue
                selector.modify(sock, selectors.EVENT_READ, "held")
                if state == "trickle":
                    trickling[sock] = 0
                continue
            # Readable: the service closed it (or said something first); a TLS record that
            # holds no data (a session ticket) is no close.
            try:
                data = sock.recv(4096)
            except (ssl.SSLWantReadError, ssl.SSLWantWriteError, BlockingIOError):
                continue
            except OSError:
                data = b""
            let_go(sock)
            held -= 1
        now = time.monotonic()
        if now >= next_trickle:
            next_trickle = now + 0.5
            for sock, sent in list(trickling.items()):
                piece = head[sent:sent + 1] or b"x"
                try:
                    sock.send(piece)
                    trickling[sock] = sent + 1
                except (ssl.SSLWantReadError, ssl.SSLWantWriteError, BlockingIOError):
                    pass
                except OSError:
                    let_go(sock)
                    held -= 1
    print("reopened %d" % (opened[0] - count), flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "redirect":
        redirect(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]))
    elif sys.argv[1] == "flood":
        flood(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), *sys.argv[5:7])
    else:
        sys.exit("usage: hostile_peers.py redirect|flood ...")

// A small HTTP peer for the web-client tests: Python's http.server on
// 127.0.0.1 with a handler whose paths answer in known ways. It runs while
// the object lives and is ended by its process id.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>

#include "Platforms/TempFolder.h"
#include "Platforms/files/Python.h"

class PythonHTTPServer
{
 public:
  // Writes the script into the temp folder, starts it through popen with its standard output piped
  // back, and blocks in fgets until the script prints "pid port" once it has bound an OS-chosen
  // port. If popen fails or that line never comes, pid and port stay 0 and Running() is false.
  PythonHTTPServer()
  {
    std::string script = folder / "server.py";
    TempFolder::WriteText(script, Script());
    // The script path is wrapped in single quotes so spaces in the temp folder's path do not split
    // the shell command.
    std::string command = std::string(PythonProgram()) + " '" + script + "'";
    pipe = popen(command.c_str(), "r");
    if(!pipe) return;
    char line[64] = {0};
    // If only one number parses, port stays 0, so Running() still reports false.
    if(std::fgets(line, sizeof(line), pipe)) std::sscanf(line, "%d %d", &pid, &port);
  }
  ~PythonHTTPServer()
  {
    // The pid is the Python process's own, as the script printed it. Without this signal, pclose
    // would wait until the script's 120-second deadline ends its loop.
    if(pid > 0) kill(pid, SIGTERM);
    if(pipe) pclose(pipe);
  }
  bool Running() const { return pid > 0 && port > 0; }

  // The loopback port the script reported, or 0 until then.
  int port = 0;

 private:
  // Unlisted paths echo the request as name=value lines, and a POST hands its body to the same
  // echo. /silent sends headers, then stalls 4 s. /short promises 100 bytes and sends 10, and
  // /long promises 5 and sends 10. /big sends 300000 bytes with no Content-Length. The serve loop
  // polls in 0.5 s slices, so the process also ends by itself after 120 s.
  static std::string Script()
  {
    return R"PY(
import os, sys, time, base64
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def report(self, body):
        lines = ["method=" + self.command, "path=" + self.path, "version=" + self.request_version]
        for name in ("Host", "Authorization", "Content-Length", "Connection", "User-Agent", "X-Extra"):
            lines.append(name.lower() + "=" + str(self.headers.get(name)))
        auth = self.headers.get("Authorization")
        if auth and auth.startswith("Basic "):
            lines.append("credentials=" + base64.b64decode(auth[6:]).decode("latin-1"))
        lines.append("body=" + body.decode("latin-1"))
        return ("\n".join(lines) + "\n").encode("latin-1")

    def answer(self, code, body, length=True, extra=None):
        self.send_response(code)
        if length:
            self.send_header("Content-Length", str(len(body)))
        for key, value in (extra or {}).items():
            self.send_header(key, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self, body=b""):
        if self.path == "/missing":
            self.answer(404, b"no")
        elif self.path == "/redirect":
            self.answer(302, b"moved here", extra={"Location": "/elsewhere"})
        elif self.path == "/silent":
            self.send_response(200)
            self.end_headers()
            self.wfile.flush()
            time.sleep(4)
        elif self.path == "/short":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
        elif self.path == "/long":
            self.send_response(200)
            self.send_header("Content-Length", "5")
            self.end_headers()
            self.wfile.write(b"abcdefghij")
        elif self.path == "/ip.json":
            self.answer(200, b'{"status": "ok", "data": {"n": 7, "ip": "203.0.113.7"}}')
        elif self.path == "/other.json":
            self.answer(200, b'{"status": "ok"}')
        elif self.path == "/ip.html":
            self.answer(200, b'<html><b>IP: 203. 0.113.9 </b><b>again</b></html>')
        elif self.path == "/bad.html":
            self.answer(200, b'<html><b>IP: 999.1.1.1</b></html>')
        elif self.path == "/big":
            self.answer(200, bytes((i * 31 + i // 97) % 256 for i in range(300000)), length=False)
        else:
            self.answer(200, self.report(body))

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.do_GET(self.rfile.read(length))

server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(os.getpid(), server.server_address[1], flush=True)
deadline = time.time() + 120
server.timeout = 0.5
while time.time() < deadline:
    server.handle_request()
)PY";
  }

  TempFolder folder;
  // Stays open for the object's life; pclose in the destructor reaps the interpreter.
  FILE* pipe = nullptr;
  // Stays 0 when nothing was read, and then the destructor sends no signal.
  int pid = 0;
};

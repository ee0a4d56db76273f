/*
 * Serves HTTP/1.1 on a loopback port the kernel picks, plain or over TLS, so tests have a real
 * peer. The constructor binds, then starts one background thread running Run, which accepts
 * connections one at a time and hands each to Serve. Serve reads one request, stores a copy in
 * requests_ under mu_, asks handler_ for the response and writes it with the framing, size and cut
 * the response asks for. Each connection is closed after its single answer. The destructor sets
 * stop_ and joins, which Run notices between its 20 ms accept polls.
 */
#include "tests/support/httptestserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vt {
namespace {

// Header names compare without case; tolower gets each char as unsigned so bytes above 127 are
// never passed as negative values.
bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

// One accepted connection, plain or TLS.
struct Conn {
    int fd = -1;
    SSL* ssl = nullptr;
};

// Loops because send and SSL_write may take only part of the data; a zero or negative result stops
// with false.
bool SendAll(Conn& c, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = c.ssl ? ::SSL_write(c.ssl, data.data(), int(data.size()))
                          : ::send(c.fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

// Reads more bytes into buf; false on end, error or 5 s of silence.
bool ReadMore(Conn& c, std::string& buf) {
    // With TLS, SSL_pending counts bytes already decrypted and buffered inside OpenSSL that the
    // socket no longer shows, so polling then could wait the full 5 s with data at hand.
    if (!c.ssl || ::SSL_pending(c.ssl) == 0) {
        pollfd p{c.fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
    }
    char tmp[16384];
    ssize_t n = c.ssl ? ::SSL_read(c.ssl, tmp, int(sizeof tmp)) : ::recv(c.fd, tmp, sizeof tmp, 0);
    if (n <= 0) return false;
    buf.append(tmp, std::size_t(n));
    return true;
}

}  // namespace

// The first header of that name wins; a missing header gives the same empty string as an empty
// one, so HasHeader is the way to tell them apart.
std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (SameNoCase(k, name)) return v;
    return "";
}

bool HttpRequest::HasHeader(std::string_view name) const {
    for (const auto& h : headers)
        if (SameNoCase(h.first, name)) return true;
    return false;
}

HttpTestServer::HttpTestServer(Handler handler, std::optional<TlsFiles> tls)
    : handler_(std::move(handler)) {
    // Only the TLS path needs this: plain sends pass MSG_NOSIGNAL, and SSL_write takes no such
    // flag.
    if (tls) {
        // A client that gives up mid-answer must not end the test with SIGPIPE.
        ::signal(SIGPIPE, SIG_IGN);
        SSL_CTX* ctx = ::SSL_CTX_new(::TLS_server_method());
        if (!ctx || ::SSL_CTX_use_certificate_chain_file(ctx, tls->certFile.c_str()) != 1 ||
            ::SSL_CTX_use_PrivateKey_file(ctx, tls->keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            ::SSL_CTX_free(ctx);
            throw std::runtime_error("TLS certificate or key");
        }
        tls_ = ctx;
    }
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_ < 0) throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads it back into port_.
    addr.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_, 16) != 0)
        throw std::runtime_error("bind/listen");
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, so Run never sees a half-built server.
    thread_ = std::thread([this] { Run(); });
}

HttpTestServer::~HttpTestServer() {
    // Run checks stop_ only between 20 ms accept polls, and a connection being served is finished
    // first, so this join can wait for the current request.
    stop_ = true;
    thread_.join();
    ::close(listen_);
    ::SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

std::string HttpTestServer::Url(std::string_view path) const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) +
           std::string(path);
}

std::vector<HttpRequest> HttpTestServer::Requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

void HttpTestServer::Run() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        // Counted at accept, so connections whose TLS handshake fails count too.
        ++connections_;
        if (!tls_) {
            // Served on this same thread: a second client waits in the listen backlog of 16 until
            // the first connection is closed.
            Serve(fd, nullptr);
        } else if (SSL* ssl = ::SSL_new(static_cast<SSL_CTX*>(tls_))) {
            // A client that refuses the certificate ends the handshake; never wait long.
            timeval limit{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            ::SSL_set_fd(ssl, fd);
            if (::SSL_accept(ssl) == 1) Serve(fd, ssl);
            ::SSL_free(ssl);
            ::ERR_clear_error();
        }
        ::close(fd);
    }
}

void HttpTestServer::Serve(int fd, void* tlsSession) {
    Conn conn{fd, static_cast<SSL*>(tlsSession)};
    std::string buf;
    std::size_t end;
    // Reads until the blank line that ends the head; the first byte is checked after each read, so
    // a client that is not speaking HTTP is dropped at once instead of waiting for a terminator
    // that never comes.
    while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
        if (!ReadMore(conn, buf)) return;
        if (!std::isupper((unsigned char)buf[0])) return;  // not HTTP (a TLS hello, say)
    }
    HttpRequest req;
    std::string head = buf.substr(0, end);
    buf.erase(0, end + 4);
    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // For "GET /x HTTP/1.1", s1 is 3 and s2 is 6, giving target "/x"; a line with a single space
    // gives s1 == s2 and an empty target.
    std::size_t s1 = requestLine.find(' '), s2 = requestLine.rfind(' ');
    req.method = requestLine.substr(0, s1);
    req.target = s1 == s2 ? "" : requestLine.substr(s1 + 1, s2 - s1 - 1);
    // pos sits on the CRLF before each header line; lines with no colon are skipped, and only the
    // value's leading blanks are trimmed.
    for (std::size_t pos = lineEnd; pos != std::string::npos && pos < head.size();) {
        std::size_t next = head.find("\r\n", pos + 2);
        std::string line =
            head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
        if (auto colon = line.find(':'); colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            req.headers.emplace_back(line.substr(0, colon), value);
        }
        pos = next;
    }
    // With no Content-Length, strtoull of the empty string gives 0 and no body is read; a body cut
    // short by 5 s of silence is kept as far as it came.
    std::size_t want = std::strtoull(req.Header("Content-Length").c_str(), nullptr, 10);
    while (buf.size() < want)
        if (!ReadMore(conn, buf)) break;
    req.body = buf.substr(0, want);
    {
        // Recorded before the handler runs, so Requests shows it even while the answer is still
        // being written.
        std::lock_guard lock(mu_);
        requests_.push_back(req);
    }
    HttpResponse res = handler_(req);
    // A generated size replaces the body: the bytes come from GeneratedByte by offset and body is
    // ignored.
    std::size_t size = res.generated > 0 ? res.generated : res.body.size();
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + res.reason + "\r\n";
    for (const auto& [k, v] : res.headers) out += k + ": " + v + "\r\n";
    // Any other framing gets neither header, so the client finds the end only when the connection
    // closes.
    if (res.framing == HttpResponse::Framing::Length)
        out += "Content-Length: " + std::to_string(size) + "\r\n";
    else if (res.framing == HttpResponse::Framing::Chunked) out += "Transfer-Encoding: chunked\r\n";
    out += "Connection: close\r\n\r\n";
    // HEAD gets the full head, including a Content-Length for the whole size, and no body.
    if (!SendAll(conn, out) || req.method == "HEAD") return;

    // cutAfter stops the body early while the head still announces the full size: size 100 with
    // cutAfter 40 sends 40 bytes and closes.
    std::size_t limit = res.cutAfter >= 0 ? std::min(size, std::size_t(res.cutAfter)) : size;
    std::string block;
    for (std::size_t sent = 0; sent < limit;) {
        // At most 64 KiB per write; when chunked, each block becomes one chunk, and 65536 is
        // written as the size line "10000".
        std::size_t n = std::min<std::size_t>(limit - sent, 65536);
        if (res.generated > 0) {
            block.resize(n);
            // Indexed by absolute offset, so the generated content does not depend on how it is
            // split into blocks.
            for (std::size_t i = 0; i < n; ++i) block[i] = GeneratedByte(sent + i);
        } else {
            block = res.body.substr(sent, n);
        }
        if (res.framing == HttpResponse::Framing::Chunked) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "%zx\r\n", n);
            block = hex + block + "\r\n";
        }
        if (!SendAll(conn, block)) return;
        sent += n;
    }
    // The closing zero chunk goes out only when nothing was cut, so a cut chunked body also lacks
    // its end marker.
    if (res.framing == HttpResponse::Framing::Chunked && limit == size) SendAll(conn, "0\r\n\r\n");
    if (conn.ssl) ::SSL_shutdown(conn.ssl);
    ::shutdown(fd, SHUT_WR);
    // Let the client read to the end before the socket goes away.
    char tmp[4096];
    pollfd p{fd, POLLIN, 0};
    // Drains until the client closes or stays quiet for a second.
    while (::poll(&p, 1, 1000) > 0 && ::recv(fd, tmp, sizeof tmp, 0) > 0) {
    }
}

}  // namespace vt

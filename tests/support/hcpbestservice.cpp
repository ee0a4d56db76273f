#include "tests/support/hcpbestservice.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDomDocument>

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/wakepause.h"

namespace vt {

namespace {

// The CMD attribute of the document's DATA element; "" when it has none.
std::string CommandOf(const std::string& document) {
    QDomDocument doc;
    if (!doc.setContent(QByteArray::fromStdString(document))) return "";
    return doc.documentElement().firstChildElement("DATA").attribute("CMD").toStdString();
}

// Inner blanks before the closing root tag until the reply is size bytes long.
std::string Padded(const std::string& reply, int size) {
    std::size_t at = reply.rfind("</");
    if (size <= 0 || at == std::string::npos || reply.size() >= std::size_t(size)) return reply;
    return reply.substr(0, at) + std::string(std::size_t(size) - reply.size(), ' ') +
           reply.substr(at);
}

}  // namespace

namespace {

// A listening socket on 127.0.0.1 at port (0: one the system picks); -1 on failure.
int Listen(int* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(*port));
    socklen_t len = sizeof address;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), len) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0 || listen(fd, 8) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

HcpBestService::HcpBestService() {
    listener_ = Listen(&port_);
    if (listener_ >= 0 && pipe2(wake_, O_CLOEXEC) != 0) {
        close(listener_);
        listener_ = -1;
    }
    if (listener_ >= 0) thread_ = std::thread([this] { Run(); });
}

HcpBestService::~HcpBestService() {
    stop_ = true;
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (auto& t : connections_) t.join();
    for (int fd : {listener_.load(), wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
}

void HcpBestService::SetFaults(const HcpBestFaults& faults) {
    std::lock_guard lock(mu_);
    faults_ = faults;
}

HcpBestFaults HcpBestService::Faults() const {
    std::lock_guard lock(mu_);
    return faults_;
}

void HcpBestService::Refuse(bool on) {
    if (refusing_ == on) return;
    if (on) {
        refusing_ = true;
        // A listening socket shut down stops listening but keeps its port.
        shutdown(listener_, SHUT_RD);
        return;
    }
    // It does not listen again: a new one takes the same port.
    const int old = listener_;
    int port = port_;
    listener_ = Listen(&port);
    refusing_ = false;
    close(old);
}

void HcpBestService::SetClock(const std::string& vreme) {
    std::lock_guard lock(mu_);
    clock_ = vreme;
}

std::vector<std::string> HcpBestService::Documents() const {
    std::lock_guard lock(mu_);
    return documents_;
}

std::vector<std::string> HcpBestService::Commands() const {
    std::vector<std::string> commands;
    for (const auto& d : Documents()) commands.push_back(CommandOf(d));
    return commands;
}

std::string HcpBestService::Reply(const std::string& number, const std::vector<std::string>& data) {
    std::string reply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ODGOVOR>\r\n";
    for (const auto& line : data) reply += line + "\r\n";
    reply += "<ROOT><REZULTAT NUMBER=\"" + number + "\" DESCRIPTION=\"\"/></ROOT>\r\n";
    return reply + "</ODGOVOR>\r\n";
}

std::string HcpBestService::Answer(const std::string& document) const {
    const std::string command = CommandOf(document);
    HcpBestFaults faults = Faults();
    if (!faults.failCommand.empty() && faults.failCommand == command)
        return Reply(faults.failNumber, {});
    if (command == "STANJE_KASE") {
        std::lock_guard lock(mu_);
        return Reply("0", {"<STANJE_KASE VREME=\"" + clock_ + "\" RACUN=\"0\"/>"});
    }
    return Reply("102", {});  // "Nepostojeća komanda."
}

void HcpBestService::Run() {
    while (!stop_) {
        pollfd fds[2] = {{refusing_ ? -1 : listener_.load(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, 50) < 0 && errno != EINTR) break;
        if (stop_) break;
        if (refusing_ || !(fds[0].revents & POLLIN)) continue;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted_;
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

std::string HcpBestService::ReadDocument(int fd) {
    std::string document;
    char buf[512];
    while (!stop_) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, 200) < 0 && errno != EINTR) break;
        if (stop_ || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) break;  // the driver's end of the document
        document.append(buf, std::size_t(n));
    }
    return document;
}

void HcpBestService::Serve(int fd) {
    const std::string document = ReadDocument(fd);
    if (!stop_) {
        {
            std::lock_guard lock(mu_);
            documents_.push_back(document);
        }
        QDomDocument doc;
        QString error;
        if (!doc.setContent(QByteArray::fromStdString(document), &error))
            ADD_FAILURE() << "not well-formed XML (" << error.toStdString() << "): " << document;
        HcpBestFaults faults = Faults();
        if (faults.silent) {
            PauseUnlessStopped(wake_[0], stop_, 3600 * 1000);
        } else {
            std::string reply = faults.rawReply.empty() ? Padded(Answer(document), faults.replySize)
                                                        : faults.rawReply;
            Write(fd, faults.replyPrefix + reply + faults.replySuffix, faults);
        }
    }
    close(fd);
}

void HcpBestService::Write(int fd, const std::string& reply, const HcpBestFaults& faults) {
    std::string bytes = faults.cutReply ? reply.substr(0, reply.size() / 2) : reply;
    const int pieces = std::max(faults.pieces, 1);
    const std::size_t size = (bytes.size() + std::size_t(pieces) - 1) / std::size_t(pieces);
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        if (at > 0 && !PauseUnlessStopped(wake_[0], stop_, faults.pieceGapMs)) return;
        (void)!send(fd, bytes.data() + at, std::min(size, bytes.size() - at), MSG_NOSIGNAL);
    }
}

}  // namespace vt

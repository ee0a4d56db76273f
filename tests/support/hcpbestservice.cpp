/*
 * Serves one XML command document per TCP connection and answers it as a fiscal service would,
 * with faults a test sets. Run accepts connections on a background thread and starts a Serve
 * thread for each. Serve reads until the peer's end, records the document and picks a fault path;
 * the normal path goes through Answer and Carry to FiscalDeviceModel. mu_ guards the faults,
 * documents, clock, silence flag and the count of documents being carried out, while the listener,
 * refusal and stop flags are atomics read by the poll loops. The destructor stops everything by
 * setting stop_ and writing one byte into the wake pipe that every poll watches.
 */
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
#include <chrono>
#include <optional>

#include "runtime/number.h"

#include "tests/support/wakepause.h"

namespace vt {

namespace {

QDomElement RootOf(const std::string& document, QDomDocument& doc) {
    // On text that does not parse it returns a null element, so later lookups give null elements
    // and empty attributes instead of failing.
    if (!doc.setContent(QByteArray::fromStdString(document))) return {};
    return doc.documentElement();
}

std::string Attr(const QDomElement& e, const char* name) { return e.attribute(name).toStdString(); }

// A whole number or an amount as the driver writes them; nullopt when it does not read.
std::optional<long long> Whole(const std::string& text) {
    // Only digits and a minus sign pass: "12.50" and "" give nullopt, while "-7" reads as -7.
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// Maps the model's results to the service's NUMBER codes; a result not listed gets "1".
std::string NumberOf(FiscalDeviceModel::Result r) {
    using R = FiscalDeviceModel::Result;
    switch (r) {
        case R::Ok: return "0";
        case R::ReceiptOpen: return "31";
        case R::NotPaid: return "34";
        case R::UnknownArticle: return "18";
        case R::BadQuantity: return "33";
        case R::TooMuch: return "37";
        case R::NoReceipt: return "103";
    }
    return "1";
}

// Inner blanks before the closing root tag until the reply is size bytes long.
std::string Padded(const std::string& reply, int size) {
    // The last "</" is taken to be the root's closing tag. A 90-byte reply with size 100 gets 10
    // blanks just before "</ODGOVOR>".
    std::size_t at = reply.rfind("</");
    if (size <= 0 || at == std::string::npos || reply.size() >= std::size_t(size)) return reply;
    return reply.substr(0, at) + std::string(std::size_t(size) - reply.size(), ' ') +
           reply.substr(at);
}

}  // namespace

namespace {

// A listening socket on 127.0.0.1 at port (0: one the system picks); -1 on failure.
// Never blocking in accept: a connection the poll saw may be gone by then, or the listener
// replaced by a restart, and a blocked accept would hold the service's end for good.
int Listen(int* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(*port));
    socklen_t len = sizeof address;
    // getsockname reads back the port the system picked when *port was 0; any failing step closes
    // the socket and returns -1.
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

HcpBestService::HcpBestService(int port) : port_(port) {
    listener_ = Listen(&port_);
    // Without the wake pipe the service could not stop its polls, so the listener is dropped,
    // IsValid() turns false and no thread is started.
    if (listener_ >= 0 && pipe2(wake_, O_CLOEXEC) != 0) {
        close(listener_);
        listener_ = -1;
    }
    if (listener_ >= 0) thread_ = std::thread([this] { Run(); });
}

HcpBestService::~HcpBestService() {
    stop_ = true;
    // The byte is never read, so the pipe stays readable and every poll watching wake_[0] returns
    // at once from then on.
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
    // Run is joined first so that connections_ no longer grows while its threads are joined.
    if (thread_.joinable()) thread_.join();
    for (auto& t : connections_) t.join();
    for (int fd : {listener_.load(), wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
}

void HcpBestService::SetFaults(const HcpBestFaults& faults) {
    std::lock_guard lock(mu_);
    faults_ = faults;
    // Setting faults again lifts a silence begun by silentFrom or holdReplyOf.
    silenced_ = false;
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
    // Each call parses every recorded document again.
    for (const auto& d : Documents()) commands.push_back(KindOf(d));
    return commands;
}

std::string HcpBestService::KindOf(const std::string& document) {
    QDomDocument doc;
    const QDomElement data = RootOf(document, doc).firstChildElement("DATA");
    // CMD wins over PAY, and PAY over BCR; a document with none of them, or one that does not
    // parse, gives "".
    if (data.hasAttribute("CMD")) return Attr(data, "CMD");
    if (data.hasAttribute("PAY")) return "PAY";
    if (data.hasAttribute("BCR")) return "RACUN";
    return "";
}

std::string HcpBestService::Reply(const std::string& number, const std::vector<std::string>& data,
                                  const std::string& description) {
    std::string reply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ODGOVOR>\r\n";
    for (const auto& line : data) reply += line + "\r\n";
    reply += "<ROOT><REZULTAT NUMBER=\"" + number + "\" DESCRIPTION=\"" + description +
             "\"/></ROOT>\r\n";
    return reply + "</ODGOVOR>\r\n";
}

std::string HcpBestService::Refusal(const std::string& kind) {
    std::lock_guard lock(mu_);
    // failTimes -1 is never counted down and refuses every time, and 0 refuses nothing. With 2,
    // the first two documents of the kind are refused and the third is carried out.
    if (faults_.failCommand.empty() || faults_.failCommand != kind || faults_.failTimes == 0)
        return "";
    if (faults_.failTimes > 0) --faults_.failTimes;
    return faults_.failNumber;
}

std::string HcpBestService::Answer(const std::string& document) {
    // A refused document never reaches the model and leaves carrying_ untouched.
    if (std::string number = Refusal(KindOf(document)); !number.empty()) return Reply(number, {});
    {
        std::lock_guard lock(mu_);
        // The count rises before Carry and falls after it, under mu_, so WaitCarried returns only
        // once the model has the whole document.
        ++carrying_;
    }
    std::string reply = Carry(document);
    {
        std::lock_guard lock(mu_);
        --carrying_;
    }
    carried_.notify_all();
    return reply;
}

bool HcpBestService::PayOnKeys() {
    return device_.PayRestAndClose() == FiscalDeviceModel::Result::Ok;
}

bool HcpBestService::WaitCarried(int limitMs) {
    std::unique_lock lock(mu_);
    // The predicate makes an already-zero count return at once and lets spurious wakeups wait
    // again.
    return carried_.wait_for(lock, std::chrono::milliseconds(limitMs),
                             [this] { return carrying_ == 0; });
}

std::string HcpBestService::Carry(const std::string& document) {
    using R = FiscalDeviceModel::Result;
    QDomDocument doc;
    const QDomElement root = RootOf(document, doc);
    const QDomElement data = root.firstChildElement("DATA");
    const std::string kind = KindOf(document);
    if (root.tagName() == "KOMANDE") {
        if (kind == "STANJE_KASE") {
            std::lock_guard lock(mu_);
            // clock_ is read under mu_ because SetClock writes it from the test's thread.
            return Reply("0", {"<STANJE_KASE VREME=\"" + clock_ + "\" RACUN=\"0\"/>"});
        }
        if (kind == "STANJE_RACUNA") {
            if (!device_.ReceiptOpen()) return Reply("38", {}, "ERROR_FISCAL_BILL_NOT_STARTED");
            return Reply("0", {"<STANJE_RACUNA MEDJUZBIR=\"" +
                               std::to_string(device_.Total().Para()) + "\"/>"});
        }
        if (kind == "ARTIKLI") {
            std::string list = "<ARTICAL>";
            for (const auto& [plu, a] : device_.Articles()) {
                // A document per article lets Qt escape the attribute values; toString(-1) puts
                // the element on one line.
                QDomDocument one;
                QDomElement e = one.createElement("A");
                e.setAttribute("PLU", QString::fromStdString(device_.ListedNumber(plu)));
                e.setAttribute("DESC", QString::fromStdString(a.name));
                e.setAttribute("VAT", QString::fromStdString(a.tax));
                e.setAttribute("PRC", QString::number(a.price.Para()));
                one.appendChild(e);
                list += one.toString(-1).trimmed().toStdString();
            }
            return Reply("0", {list + "</ARTICAL>"});
        }
        if (kind == "OBRISI_SVE_ARTIKLE") {
            device_.RemoveAllArticles();
            return Reply("0", {});
        }
        if (kind == "DNEVNI_IZVESTAJ") return Reply(NumberOf(device_.ZReport()), {});
        if (kind == "PRESEK_STANJA") return Reply(NumberOf(device_.XReport()), {});
        if (kind == "PRODATI_ARTIKLI") {
            device_.Print("PRODATI ARTIKLI");
            return Reply("0", {});
        }
        if (kind == "PERIODICNI_IZVESTAJ") {
            const std::string from = Attr(data, "FROM"), to = Attr(data, "TO");
            // FROM and TO must each be six digits, or the request is answered 21.
            if (from.size() != 6 || to.size() != 6 || !Whole(from) || !Whole(to))
                return Reply("21", {});
            device_.Print("PERIODICNI " + from + "-" + to);
            return Reply("0", {});
        }
        return Reply("102", {});  // "Nepostojeća komanda."
    }
    if (root.tagName() == "ARTICAL") {
        const auto plu = Whole(Attr(data, "PLU"));
        // A missing, non-numeric or non-positive PLU is refused with 11 before any other check,
        // for every kind.
        if (!plu || *plu <= 0) return Reply("11", {});
        if (kind == "D") return Reply(device_.RemoveArticle(*plu) ? "0" : "18", {});
        const auto prc = Whole(Attr(data, "PRC"));
        const std::string name = Attr(data, "DESC");
        // A name the service cannot read is refused.
        if (name.empty() || QString::fromStdString(name).toStdString() != name)
            return Reply("21", {});
        if (!prc || *prc <= 0) return Reply("12", {});
        if (kind == "P" && !device_.FindArticle(*plu)) return Reply("18", {});
        // This check comes after the name and price checks, so an unknown kind with a bad price is
        // answered 12, not 82.
        if (kind != "N" && kind != "P") return Reply("82", {});
        // A new article under a number the device holds is refused, not written over.
        if (kind == "N" && device_.FindArticle(*plu)) return Reply("10", {});
        device_.SetArticle(*plu, {name, Attr(data, "VAT"), rt::Money::FromPara(*prc), "", 0});
        return Reply("0", {});
    }
    if (root.tagName() != "RACUN" || data.isNull()) return Reply("102", {});
    if (kind == "PAY") {
        // "Nije započet račun.": a result the driver's verdict counts as success.
        if (!device_.ReceiptOpen()) return Reply("38", {}, "ERROR_FISCAL_BILL_NOT_STARTED");
        // Each DATA sibling is one payment. A bad amount or a refused payment stops the loop, and
        // nothing here takes back the payments added before it.
        for (QDomElement d = data; !d.isNull(); d = d.nextSiblingElement("DATA")) {
            const std::string pay = Attr(d, "PAY");
            const auto amount = rt::Money::Parse(Attr(d, "AMN"));
            if (!amount) return Reply("21", {});
            // G is cash, C a cheque, and any other PAY value a card.
            const auto how = pay == "G"   ? FiscalDeviceModel::Pay::Cash
                             : pay == "C" ? FiscalDeviceModel::Pay::Cheque
                                          : FiscalDeviceModel::Pay::Card;
            if (R r = device_.AddPayment(how, *amount, pay); r != R::Ok)
                return Reply(NumberOf(r), {});
        }
        return Reply(NumberOf(device_.Close()), {});
    }
    // A receipt document while one is open: refused, or, where the service is set so, its
    // lines added to the open receipt.
    if (!(device_.ReceiptOpen() && Faults().addToOpenReceipt))
        if (R r = device_.Open(); r != R::Ok) return Reply(NumberOf(r), {});
    // Each DATA sibling is one line, sold at the quantity in AMN.
    for (QDomElement d = data; !d.isNull(); d = d.nextSiblingElement("DATA")) {
        const auto plu = Whole(Attr(d, "BCR"));
        const auto price = rt::Money::Parse(Attr(d, "PRC"));
        const auto article = plu ? device_.FindArticle(*plu) : std::nullopt;
        // The device sells at its own price: a line at another one is refused.
        R r = !article ? R::UnknownArticle
              : !price || *price != article->price
                  ? R::TooMuch
                  : device_.Sell(*plu, rt::ParseNumber(Attr(d, "AMN")).value());
        if (r != R::Ok) {
            // Any refused line cancels the whole receipt, lines sold before it included; a price
            // mismatch is answered 12 instead of TooMuch's 37.
            device_.Cancel();
            return Reply(r == R::TooMuch ? "12" : NumberOf(r), {});
        }
    }
    return Reply("0", {});
}

void HcpBestService::Run() {
    while (!stop_) {
        // poll ignores a negative descriptor, so while refusing only the wake pipe is watched; the
        // 50 ms timeout lets stop_ be checked again.
        pollfd fds[2] = {{refusing_ ? -1 : listener_.load(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, 50) < 0 && errno != EINTR) break;
        if (stop_) break;
        if (refusing_ || !(fds[0].revents & POLLIN)) continue;
        // A connection the poll saw may be gone by now; the failed accept is skipped.
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted_;
        // One thread per connection, joined only by the destructor.
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

std::string HcpBestService::ReadDocument(int fd) {
    std::string document;
    char buf[512];
    while (!stop_) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, 200) < 0 && errno != EINTR) break;
        // POLLHUP and POLLERR are included so that recv reports the peer's end or the error and
        // the loop ends.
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
    // A connection closed without a document (a port probe) is no command: nothing to answer.
    if (!stop_ && !document.empty()) {
        {
            std::lock_guard lock(mu_);
            documents_.push_back(document);
        }
        QDomDocument doc;
        QString error;
        if (!doc.setContent(QByteArray::fromStdString(document), &error))
            ADD_FAILURE() << "not well-formed XML (" << error.toStdString() << "): " << document;
        // A local copy decides this connection. Counted settings change in faults_ under mu_, so
        // the next connection sees the new count.
        HcpBestFaults faults = Faults();
        const std::string kind = KindOf(document);
        {
            std::lock_guard lock(mu_);
            if (!faults_.silentFrom.empty() && faults_.silentFrom == kind) silenced_ = true;
            if (silenced_) faults.silent = true;
            // A counted drop strikes as often as it was set to, then no more.
            if (faults_.dropReplyOf == kind && faults_.dropTimes >= 0) {
                if (faults_.dropTimes == 0) faults.dropReplyOf.clear();
                else --faults_.dropTimes;
            }
        }
        if (faults.silent) {
            // Holds the connection open for up to an hour, or until the service stops.
            PauseUnlessStopped(wake_[0], stop_, 3600 * 1000);
        } else if (!faults.holdReplyOf.empty() && faults.holdReplyOf == kind) {
            // Carried out, its reply never sent: the program stops waiting for it.
            Answer(document);
            {
                std::lock_guard lock(mu_);
                silenced_ = true;
            }
            ++held_;
            PauseUnlessStopped(wake_[0], stop_, 3600 * 1000);
        } else if (!faults.dropReplyOf.empty() && faults.dropReplyOf == kind) {
            Answer(document);  // carried out, the reply lost
        } else if (!faults.stream.empty()) {
            // Until the reader goes away or the service stops.
            while (!stop_ &&
                   send(fd, faults.stream.data(), faults.stream.size(), MSG_NOSIGNAL) > 0) {
            }
        } else {
            // A raw reply replaces the answer, so the document is not carried out; padding applies
            // only to the model's answer.
            std::string reply = faults.rawReply.empty() ? Padded(Answer(document), faults.replySize)
                                                        : faults.rawReply;
            // A service that forgets its open receipt once it has answered.
            if (faults.forgetAfter == kind) device_.Cancel();
            // Prefix and suffix lie outside the padding, so replySize counts the answer alone.
            Write(fd, faults.replyPrefix + reply + faults.replySuffix, faults);
            if (faults.keepOpen) PauseUnlessStopped(wake_[0], stop_, 3600 * 1000);
        }
    }
    // Closing the socket is how the driver learns the reply is complete.
    close(fd);
}

void HcpBestService::Write(int fd, const std::string& reply, const HcpBestFaults& faults) {
    // cutReply keeps the first half, rounded down: 101 bytes send 50.
    std::string bytes = faults.cutReply ? reply.substr(0, reply.size() / 2) : reply;
    const int pieces = std::max(faults.pieces, 1);
    // A ceiling division: 10 bytes in 3 pieces gives a size of 4, sent as 4, 4 and 2 with a gap
    // before each later piece.
    const std::size_t size = (bytes.size() + std::size_t(pieces) - 1) / std::size_t(pieces);
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        if (at > 0 && !PauseUnlessStopped(wake_[0], stop_, faults.pieceGapMs)) return;
        (void)!send(fd, bytes.data() + at, std::min(size, bytes.size() - at), MSG_NOSIGNAL);
    }
}

}  // namespace vt

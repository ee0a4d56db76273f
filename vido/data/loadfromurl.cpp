/*
 * Carries out one HTTP or HTTPS request with libcurl and hands back the body, or NIL. URLDEREF
 * splits the address into a request record, which LOADFROMURL completes from its arguments. The
 * header, body and debug callbacks fill an Exchange that lives on LOADFROMURL's stack for the one
 * transfer. While the request is prepared, that Exchange is registered under a numeric handle, so
 * an onRequest block can add header lines through ADDREQUESTHEADERSA before they are handed to
 * curl. The registry of open handles is the only state shared between calls, and a mutex guards
 * it.
 */
#include "vido/data/loadfromurl.h"

#include <curl/curl.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/number.h"
#include "runtime/text.h"
#include "vido/data/tregexp.h"

namespace vido {
namespace {

// Four groups: scheme (may be empty), host (up to the first slash or colon), port with its colon
// (may be empty), and everything from the first slash on; URLDEREF reads them as results 2 to 5.
constexpr const char* kUrlPattern =
    "(http://|https://|ftp://|ftps://|gopher://|news://|)(.[^/:]+)(:[0-9]*|)(/.+|)";
// Size of one progress piece: the progress block is called once per 4096 bytes received.
constexpr std::size_t kPiece = 4096;

enum Service { kFtp = 1, kGopher = 2, kHttp = 3, kNews = 4 };

Service ServiceOf(const std::string& scheme) {
    std::string_view s(scheme);
    if (s.starts_with("ftp")) return kFtp;
    if (s.starts_with("gop")) return kGopher;
    if (s.starts_with("new")) return kNews;
    return kHttp;
}

// Port used when neither the address nor the port argument gives one; an unknown scheme gets 80.
long DefaultPort(const std::string& scheme) {
    if (scheme == "https://") return 443;
    if (scheme == "ftp://" || scheme == "ftps://") return 21;
    if (scheme == "gopher://") return 70;
    if (scheme == "news://") return 119;
    return 80;
}

// Splits on LF, drops one trailing CR per line and leaves out lines holding only blanks, Tabs or
// line ends; for example "a\r\n \r\nb" gives {"a", "b"}.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The <= keeps the last line of text that has no final LF; the break below ends the loop once
    // no LF is left.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

rt::Value ToArray(const std::vector<std::string>& lines) {
    rt::Value a = rt::Value::NewArray();
    for (const auto& l : lines) a.Push(l);
    return a;
}

// Case-insensitive prefix test; a line shorter than the prefix never matches.
bool StartsNoCase(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() && rt::EqualsNoCase(line.substr(0, prefix.size()), prefix);
}

// State of one transfer, reached by the curl callbacks through their user pointer; it must outlive
// curl_easy_perform.
struct Exchange {
    CURL* curl = nullptr;
    // Response headers of the answer being read; a new status line starts them again
    // (redirects, authentication challenges, 100 Continue).
    std::vector<std::string> responseLines;
    // Content-Length of the current answer, -1 while none was seen; the progress loop runs only
    // when it is 0 or more.
    long long announced = -1;
    // Set once any status line arrives, so a failed transfer can tell an answer apart from no
    // connection.
    bool gotResponse = false;
    // Request headers of the last request sent.
    std::string requestRaw;
    // True when the last request header block ended with its blank line, so the next outgoing
    // header chunk begins a new request.
    bool requestDone = true;
    std::vector<std::string> extraHeaders;  // added through ADDREQUESTHEADERSA

    std::string body;
    // -1 means no limit.
    long long maxBody = -1;
    rt::Value progress;
    // Bytes already reported to the progress block; while the transfer runs, always a multiple of
    // 4096.
    std::size_t reported = 0;
    // Set when the progress block stopped the transfer; the abort then counts as success, with the
    // bytes reported so far as the result.
    bool stopped = false;
    // Result of the last progress call; once the transfer has ended, a false here skips the final
    // empty-read call.
    bool keepGoing = true;

    bool Report(std::size_t length) {
        // The block gets {announced length, bytes so far} as numbers.
        rt::Value r = progress({rt::Value((long long)announced), rt::Value((long long)length)});
        // Only an explicit false stops the transfer.
        keepGoing = !(r.IsLogical() && !r.Bool());
        return keepGoing;
    }
    // The progress loop needs both a known length and a block to call.
    bool LoopA() const { return announced >= 0 && progress.IsBlock(); }
};

// Called by curl once per response header line, the status line and the final blank line included;
// returning a count other than size * n would abort the transfer.
size_t OnHeader(char* data, size_t size, size_t n, void* p) {
    auto* ex = static_cast<Exchange*>(p);
    std::string_view line(data, size * n);
    // Each status line starts a new answer, so after a redirect only the last answer's headers and
    // length remain.
    if (line.starts_with("HTTP/")) {
        ex->responseLines.clear();
        ex->announced = -1;
        ex->gotResponse = true;
    }
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The blank line that ends the header block is not stored.
    if (text.find_first_not_of(" \t") == std::string::npos) return size * n;
    // 15 is the length of "Content-Length:", so "Content-Length: 512" gives 512.
    if (StartsNoCase(text, "Content-Length:"))
        ex->announced = (long long)rt::ParseNumber(text.substr(15)).value();
    ex->responseLines.push_back(std::move(text));
    return size * n;
}

// Called by curl with each piece of the body; returning 0 makes curl end the transfer with
// CURLE_WRITE_ERROR, which LOADFROMURL tells apart through stopped.
size_t OnBody(char* data, size_t size, size_t n, void* p) {
    auto* ex = static_cast<Exchange*>(p);
    // For example, with maxBody 10000, 8000 bytes held and a 4096-byte piece arriving, 12096
    // exceeds the limit and nothing of the piece is kept.
    if (ex->maxBody >= 0 && (long long)(ex->body.size() + size * n) > ex->maxBody)
        return 0;  // aborts the transfer: more than the caller will take
    ex->body.append(data, size * n);
    if (ex->LoopA()) {
        // Reports every full 4096-byte piece: with 10000 bytes held and 0 reported, the calls get
        // 4096 and 8192, and the last 1808 bytes wait for more data or the end.
        while (ex->body.size() - ex->reported >= kPiece) {
            ex->reported += kPiece;
            if (!ex->Report(ex->reported)) {
                // The result is cut back to the bytes the block was told about.
                ex->body.resize(ex->reported);
                ex->stopped = true;
                return 0;  // aborts the transfer
            }
        }
    }
    return size * n;
}

// Collects the request headers as curl sends them; other kinds of debug data are ignored.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* p) {
    if (type != CURLINFO_HEADER_OUT) return 0;
    auto* ex = static_cast<Exchange*>(p);
    // A new request, such as one after a redirect, replaces the previous request's text, so only
    // the last request is kept.
    if (ex->requestDone) ex->requestRaw.clear();
    ex->requestRaw.append(data, size);
    ex->requestDone = ex->requestRaw.ends_with("\r\n\r\n");
    return 0;
}

// Request header lines as sent, without the credentials.
rt::Value RequestLines(const Exchange& ex) {
    std::vector<std::string> lines;
    for (auto& l : Lines(ex.requestRaw))
        if (!StartsNoCase(l, "Authorization:") && !StartsNoCase(l, "Proxy-Authorization:"))
            lines.push_back(l);
    return ToArray(lines);
}

// Open requests by handle, for blocks that add headers before the request is sent.
std::mutex g_mu;
// Maps each handle to the Exchange of a running LOADFROMURL call; the entries point at stack
// objects, so each must be removed before its Exchange is gone.
std::map<long long, Exchange*> g_open;
// Handles are not reused within a run, so the number of a finished request finds nothing.
long long g_nextHandle = 1;

// Registers the Exchange for the OpenHandle's lifetime; LOADFROMURL declares it after the
// Exchange, so it is destroyed, and unregistered, first.
struct OpenHandle {
    long long id;
    explicit OpenHandle(Exchange* ex) {
        std::lock_guard lock(g_mu);
        id = g_nextHandle++;
        g_open[id] = ex;
    }
    ~OpenHandle() {
        std::lock_guard lock(g_mu);
        g_open.erase(id);
    }
};

// Owns the easy handle, header list and URL object of one call, and frees all three on every
// return path; LOADFROMURL checks that both allocations succeeded.
struct CurlHandle {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    CURLU* url = curl_url();
    ~CurlHandle() {
        curl_easy_cleanup(h);
        curl_slist_free_all(headers);
        curl_url_cleanup(url);
    }
};

// curl_global_init must run once before the first handle and is not thread-safe itself, so
// call_once guards it.
std::once_flag g_curlInit;

// The query goes out as written: curl's own query part would turn "%5C" into "%5c". The
// whole address is set again instead, with the path's blanks escaped as curl sends them.
bool SetQuery(CURLU* url, const std::string& query) {
    // curl allocates the text it returns, so it is released with curl_free.
    char* base = nullptr;
    if (curl_url_get(url, CURLUPART_URL, &base, 0) != CURLUE_OK) return false;
    // For a path "/a b" and a query "x=%5C", the address set ends in "/a%20b?x=%5C".
    const std::string full = rt::StrTran(base, " ", "%20") + "?" + query;
    curl_free(base);
    return curl_url_set(url, CURLUPART_URL, full.c_str(), 0) == CURLUE_OK;
}

// Position 7 is the access type and position 8 the proxy; type 3 with a proxy text goes through
// that proxy, and anything else goes direct.
void SetProxy(CURL* h, const rt::Value& rec) {
    if (rec[7].Int() == 3 && rec[8].IsText()) {
        curl_easy_setopt(h, CURLOPT_PROXY, rec[8].Text().c_str());
        if (rec[9].IsText()) {
            // The bypass list is separated by blanks; curl wants commas.
            std::string list = rec[9].Text();
            // Semicolons become commas too, so "a b;c" becomes "a,b,c".
            for (char& c : list)
                if (c == ' ' || c == ';') c = ',';
            curl_easy_setopt(h, CURLOPT_NOPROXY, list.c_str());
        }
    } else {
        curl_easy_setopt(h, CURLOPT_PROXY, "");  // direct: no proxy from the environment either
    }
}

}  // namespace

// Positions 6 and 7 are always set, to "" and 1, even when the address does not match; the others
// stay NIL unless they are found.
rt::Value URLDEREF(std::string_view address) {
    rt::Value rec = rt::Value::NewArray(9);
    TRegExp re(kUrlPattern, PCRE_CASELESS);
    if (re.Exec(address) > 0) {
        // Result(n) gives {1-based start, length}; an empty or missing group yields an empty view.
        auto group = [&](long n) -> std::string_view {
            rt::Value r = re.Result(n);
            long long start = r[1].Int(), len = r[2].Int();
            if (len <= 0 || start < 1) return {};
            return address.substr(std::size_t(start - 1), std::size_t(len));
        };
        if (auto g = group(2); !g.empty()) rec.Set(1, rt::Lower(g));
        if (auto g = group(3); !g.empty()) rec.Set(2, std::string(g));
        // The port group keeps its colon, which substr(1) drops: ":8443" gives 8443.
        if (auto g = group(4); !g.empty())
            rec.Set(3, rt::Value(rt::ParseNumber(std::string(g.substr(1))).value()));
        if (auto g = group(5); !g.empty()) rec.Set(4, std::string(g));
    }
    rec.Set(6, "");
    rec.Set(7, 1);
    return rec;
}

// Example: "a\0 \0b\0c" gives {"a", "b"}; the blank line is dropped, and "c" has no closing NUL.
rt::Value HBUFF2ARRAY(std::string_view buffer) {
    rt::Value out = rt::Value::NewArray();
    std::size_t start = 0;
    for (std::size_t nul; (nul = buffer.find('\0', start)) != std::string_view::npos;
         start = nul + 1) {
        std::string_view line = buffer.substr(start, nul - start);
        if (line.find_first_not_of(" \t\r\n") != std::string_view::npos)
            out.Push(std::string(line));
    }
    return out;
}

rt::Value URLSTATUS(const rt::Value& value) { return value.IsNumber() ? value : rt::Value(0); }

// The lock is held from the lookup to the push, so a LOADFROMURL ending on another thread cannot
// remove the Exchange midway.
int ADDREQUESTHEADERSA(const rt::Value& handle, std::string_view headers, long length, long) {
    std::lock_guard lock(g_mu);
    auto it = g_open.find(handle.Int());
    if (!handle.IsNumber() || it == g_open.end()) return 0;
    // A length shorter than the text cuts it: length 5 on "X: 1\r\nY: 2" keeps "X: 1\r", which
    // Lines turns into the single line "X: 1".
    if (length >= 0 && std::size_t(length) < headers.size())
        headers = headers.substr(0, std::size_t(length));
    for (auto& l : Lines(headers)) it->second->extraHeaders.push_back(l);
    return 1;
}

// Builds the request record from the address and the arguments, sets up curl, sends, and takes the
// result from the curl code, the status and the progress state.
rt::Value LOADFROMURL(const rt::Value& address, const rt::Value& port, const rt::Value&,
                      const rt::Value& proxy, const rt::Value& bypass, const rt::Value& verbArg,
                      const rt::Value& body, const rt::Value& headers, const rt::Value& onRequest,
                      const rt::Value& headOnly, rt::Value* responseHeaders,
                      const rt::Value& credentials, rt::Value* requestHeaders,
                      const rt::Value& progress, const rt::Value& ignoreCert, rt::Value* status,
                      const rt::Value& caFile, long long maxBody) {
    // Status starts as NIL, so every early return leaves it NIL.
    if (status) *status = rt::Value();
    const bool head = headOnly.IsLogical() && headOnly.Bool();
    const bool lax = ignoreCert.IsLogical() && ignoreCert.Bool();
    // Credentials are used only as a two-element array {user, password}.
    const bool withCredentials = credentials.IsArray() && credentials.Size() == 2;

    rt::Value rec = URLDEREF(address.Text());
    // An address without a scheme is taken as http, and then gets port 80 unless a port is given.
    if (rec[1].IsNil()) rec.Set(1, "http://");
    const std::string scheme = rec[1].Text();
    const Service service = ServiceOf(scheme);
    if (rec[3].IsNil()) rec.Set(3, port.IsNumber() ? port : rt::Value(DefaultPort(scheme)));
    // The comparison is exact, so "post" or "PUT" become "GET".
    std::string verb = verbArg.IsText() && (verbArg.Text() == "GET" || verbArg.Text() == "POST")
                           ? verbArg.Text()
                           : "GET";
    if (head) verb = "HEAD";
    rec.Set(5, verb);
    if (body.IsText()) rec.Set(6, body);
    if (proxy.IsText()) {
        rec.Set(8, proxy);
        rec.Set(7, 3);
    }
    // Bypass hosts are joined by blanks into position 9; SetProxy later turns the blanks into
    // commas.
    if (bypass.IsArray() && bypass.Size() >= 1) {
        std::string list;
        for (const auto& b : *bypass.Arr()) list += (list.empty() ? "" : " ") + b.Text();
        rec.Set(9, list);
    }

    // news: addresses are never requested and give NIL.
    if (service == kNews) return {};
    if (!rec[2].IsText()) return {};  // no host: nothing to connect to
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CurlHandle c;
    if (!c.h || !c.url) return {};
    CURL* h = c.h;
    const long portNumber = long(rec[3].Int());
    // Keeps curl from using signals for its timeouts, which a multithreaded program cannot share.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    SetProxy(h, rec);

    if (service != kHttp) {
        // Only the connection is made for ftp and gopher; no request is carried out.
        if (curl_url_set(c.url, CURLUPART_SCHEME, "http", 0) == CURLUE_OK &&
            curl_url_set(c.url, CURLUPART_HOST, rec[2].Text().c_str(), 0) == CURLUE_OK &&
            curl_url_set(c.url, CURLUPART_PORT, std::to_string(portNumber).c_str(), 0) ==
                CURLUE_OK) {
            curl_easy_setopt(h, CURLOPT_CURLU, c.url);
            curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
            curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 60L);
            // The outcome of the connection is not looked at; these schemes always give NIL.
            curl_easy_perform(h);
        }
        return {};
    }

    const bool secure = scheme == "https://";
    // An address without an object asks for "/"; a query is split off at the first "?", so "/s?q=a
    // b" gives object "/s" and query "q=a%20b".
    std::string object = rec[4].IsText() ? rec[4].Text() : "/";
    std::string query;
    if (auto q = object.find('?'); q != std::string::npos) {
        query = object.substr(q + 1);
        object.resize(q);
    }
    // A blank would break the request line ("?file=a b"); curl escapes it only in the path.
    query = rt::StrTran(query, " ", "%20");
    // Any part curl refuses gives NIL before a connection is made.
    if (curl_url_set(c.url, CURLUPART_SCHEME, secure ? "https" : "http", 0) != CURLUE_OK ||
        curl_url_set(c.url, CURLUPART_HOST, rec[2].Text().c_str(), 0) != CURLUE_OK ||
        curl_url_set(c.url, CURLUPART_PORT, std::to_string(portNumber).c_str(), 0) != CURLUE_OK ||
        curl_url_set(c.url, CURLUPART_PATH, object.c_str(), 0) != CURLUE_OK ||
        (!query.empty() && !SetQuery(c.url, query)))
        return {};

    Exchange ex;
    ex.curl = h;
    ex.progress = progress;
    ex.maxBody = maxBody;
    curl_easy_setopt(h, CURLOPT_CURLU, c.url);
    // Only http and https are allowed, for the first request and, below, for redirects.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // What was asked over https is never answered in the clear.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 30L);  // a redirect loop must end
    // Keeps the exchange on HTTP/1.1 even where curl could negotiate a newer version.
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    // Connection and receive limits close to those the Windows functions apply by default.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 60L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // ignoreCert relaxes only the host name check, and only on https; the certificate chain is
    // always verified.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, secure && lax ? 0L : 2L);
    if (caFile.IsText() && !caFile.Text().empty()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.Text().c_str());
        // With a CA file given, the system's certificate folder is not used alongside it.
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &ex);
    // Without verbose mode curl never calls the debug callback, and that callback is what fills
    // requestRaw.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    if (withCredentials) {
        // Asked for by the server first, never sent up front.
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, (long)CURLAUTH_ANY);
        curl_easy_setopt(h, CURLOPT_USERNAME, credentials[1].Text().c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, credentials[2].Text().c_str());
    }
    const std::string payload = rec[6].Text();  // curl reads it during the transfer
    if (head) {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (verb == "POST" || !payload.empty()) {
        // The size is set explicitly, so a body containing NUL bytes is sent whole.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)payload.size());
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, payload.data());
        if (verb == "GET") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");
    }

    // The handle is valid for onRequest only from here until the function returns.
    OpenHandle handle(&ex);
    // The block gets the handle as its only argument.
    if (onRequest.IsBlock()) onRequest({rt::Value(handle.id)});

    // Lines from the headers argument come first, then those the block added.
    std::vector<std::string> lines = Lines(headers.Text());
    lines.insert(lines.end(), ex.extraHeaders.begin(), ex.extraHeaders.end());
    bool ownType = false;
    for (auto& l : lines) {
        c.headers = curl_slist_append(c.headers, l.c_str());
        // Any Content-Type from the caller suppresses the empty one that removes curl's default.
        ownType = ownType || StartsNoCase(l, "Content-Type:");
    }
    // Sent as given: no content type or 100-continue of curl's own.
    if (!ownType) c.headers = curl_slist_append(c.headers, "Content-Type:");
    c.headers = curl_slist_append(c.headers, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, c.headers);

    CURLcode rc = curl_easy_perform(h);
    long code = 0;
    // The code of the last answer after redirects; it is 0 when none came, which leaves status
    // NIL.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    if (code > 0 && status) *status = rt::Value(code);
    // Filled whatever the outcome, from the last request sent.
    if (requestHeaders) *requestHeaders = RequestLines(ex);

    // A stop by the progress block also ends in CURLE_WRITE_ERROR but counts as success; a maxBody
    // abort does not.
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && ex.stopped)) {
        // Not answered: the output gets nothing (it would hold the credentials sent).
        // Answered but cut short: the partial body must not pass for the whole one.
        if (responseHeaders)
            *responseHeaders = ex.gotResponse ? ToArray(ex.responseLines) : rt::Value::NewArray();
        return {};
    }
    rt::Value headerArray = ToArray(ex.responseLines);
    if (responseHeaders) *responseHeaders = headerArray;
    // An error status gives NIL, though the headers have already been handed over.
    if (code >= 400) return {};
    // For HEAD the header array is the result; the body stays empty.
    if (head) return headerArray;
    // Example: with 10000 bytes and 8192 reported, the block is called with 10000, then again with
    // 10000 unless the first call returned false.
    if (ex.LoopA() && !ex.stopped) {
        // The last short piece, then the empty read that ends the loop.
        if (ex.body.size() > ex.reported) ex.Report(ex.body.size());
        if (ex.keepGoing) ex.Report(ex.body.size());
    }
    return rt::Value(std::move(ex.body));
}

}  // namespace vido

/*
 * Tests LOADFROMURL against an in-process HTTP test server, and checks URLDEREF, HBUFF2ARRAY and
 * URLSTATUS directly. Each test of the fixture gets a server driven by Route and calls LOADFROMURL
 * with positional arguments, most left empty. It then checks the returned body, or NIL on failure,
 * the output values it filled (response header lines, request lines, status), and what the server
 * recorded through Requests() and Connections(). The cases cover body bytes, escaping, verbs,
 * HEAD, progress and stopping, redirects, failures, ports and proxies, schemes, credentials and
 * the request block.
 */
#include "vido/data/loadfromurl.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/httptestserver.h"

using namespace std::string_literals;
using vido::LOADFROMURL;
using vt::HttpRequest;
using vt::HttpResponse;

namespace {

// Gives the text of each element, and an empty vector for anything that is not an array, so an
// output left NIL compares as no lines.
std::vector<std::string> Texts(const rt::Value& arr) {
    std::vector<std::string> out;
    if (arr.IsArray())
        for (const auto& v : *arr.Arr()) out.push_back(v.Text());
    return out;
}

// Matches whole lines only, so "X-Answer: 42" must be a complete header line.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

HttpResponse Answer(int status, std::string reason, std::string body = "") {
    HttpResponse r;
    r.status = status;
    r.reason = std::move(reason);
    r.body = std::move(body);
    return r;
}

// The routes every test of this file uses.
HttpResponse Route(const HttpRequest& req) {
    const std::string& t = req.target;
    if (t == "/hello") {
        // The embedded NUL makes the body 11 bytes, which checks that nothing stops at a NUL and
        // matches the expected "Content-Length: 11".
        HttpResponse r = Answer(200, "OK", "Hello\0world"s);
        r.headers.emplace_back("X-Answer", "42");
        return r;
    }
    if (t == "/echo") {
        // Fields are joined with '|', so an absent body or header shows as an empty field: a bare
        // GET gives "GET||||".
        std::string text = req.method + "|" + req.body + "|" + req.Header("Content-Type") + "|" +
                           req.Header("X-Extra") + "|" + req.Header("X-Block");
        return Answer(200, "OK", text);
    }
    if (t.starts_with("/size/")) {
        HttpResponse r = Answer(200, "OK");
        // The size follows the 6-character "/size/" prefix, so "/size/50000" asks the server for
        // 50000 generated bytes, checked later against vt::GeneratedByte.
        r.generated = std::stoul(t.substr(6));
        if (r.generated == 0) r.body = "";
        return r;
    }
    if (t == "/chunked") {
        // Chunked framing sends no Content-Length, which is why the progress test expects no
        // reports for this path.
        HttpResponse r = Answer(200, "OK", std::string(10000, 'c'));
        r.framing = HttpResponse::Framing::Chunked;
        return r;
    }
    if (t == "/cut") {
        HttpResponse r = Answer(200, "OK");
        r.generated = 100000;
        // The server stops after 20000 of the 100000 bytes, after a 200 status line.
        r.cutAfter = 20000;
        return r;
    }
    if (t == "/cut-chunked") {
        HttpResponse r = Answer(200, "OK", std::string(100000, 'x'));
        r.framing = HttpResponse::Framing::Chunked;
        r.cutAfter = 20000;
        return r;
    }
    if (t == "/old") {
        HttpResponse r = Answer(302, "Found", "moved");
        // A relative Location; "/new" answers with the method it got, so a POST that arrives as
        // GET shows in the body.
        r.headers.emplace_back("Location", "/new");
        return r;
    }
    if (t == "/new") return Answer(200, "OK", "new:" + req.method);
    if (t == "/loop") {
        HttpResponse r = Answer(302, "Found");
        // Redirects to itself without end; the test expects NIL, so following must stop at some
        // point.
        r.headers.emplace_back("Location", "/loop");
        return r;
    }
    if (t == "/secret") {
        // "user:pass" in base64.
        if (req.Header("Authorization") == "Basic dXNlcjpwYXNz") return Answer(200, "OK", "secret");
        HttpResponse r = Answer(401, "Unauthorized", "no");
        r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"vido\"");
        return r;
    }
    if (t.starts_with("http://")) return Answer(200, "OK", "proxied " + t);
    if (t.starts_with("/target")) return Answer(200, "OK", t);
    if (req.method == "CONNECT") return Answer(403, "Forbidden");
    return Answer(404, "Not Found", "missing page");
}

class LoadFromUrl : public ::testing::Test {
protected:
    // A fresh server per test, so Requests() and Connections() count only that test's traffic.
    vt::HttpTestServer server{Route};
    std::string Url(const std::string& path) { return server.Url(path); }
};

TEST_F(LoadFromUrl, GetGivesTheBodyAndBothHeaderLists) {
    rt::Value response, request, status;
    // Positions used here: 8th is extra request headers separated by CRLF, 11th the response
    // lines, 13th the request lines, 16th the status.
    rt::Value body = LOADFROMURL(Url("/hello"), {}, {}, {}, {}, {}, {}, "X-Extra: one\r\nX-Two: 2",
                                 {}, {}, &response, {}, &request, {}, {}, &status);
    ASSERT_TRUE(body.IsText());
    EXPECT_EQ(body.Text(), "Hello\0world"s);
    EXPECT_EQ(vido::URLSTATUS(status).Int(), 200);
    auto res = Texts(response);
    ASSERT_FALSE(res.empty());
    EXPECT_EQ(res[0], "HTTP/1.1 200 OK");
    EXPECT_TRUE(Contains(res, "X-Answer: 42"));
    EXPECT_TRUE(Contains(res, "Content-Length: 11"));
    auto req = Texts(request);
    ASSERT_FALSE(req.empty());
    EXPECT_EQ(req[0], "GET /hello HTTP/1.1");
    EXPECT_TRUE(Contains(req, "User-Agent: "s + vido::kUserAgent));
    EXPECT_TRUE(Contains(req, "X-Extra: one"));
    EXPECT_TRUE(Contains(req, "X-Two: 2"));
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    // The agent string the server actually receives; the request lines must also show it as
    // kUserAgent.
    EXPECT_EQ(seen[0].Header("User-Agent"),
              "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko");
    EXPECT_EQ(seen[0].Header("X-Two"), "2");
}

TEST_F(LoadFromUrl, ObjectIsSentAsWrittenWithBlanksEscaped) {
    // Only blanks become %20; existing %-escapes such as %41, %5C and %2f and the non-ASCII
    // letters in the next case are sent unchanged.
    EXPECT_EQ(LOADFROMURL(Url("/target/a b.zip?dir=x y&file=%41")).Text(),
              "/target/a%20b.zip?dir=x%20y&file=%41");
    EXPECT_EQ(LOADFROMURL(Url("/target?file=Čačak.zip")).Text(), "/target?file=Čačak.zip");
    EXPECT_EQ(LOADFROMURL(Url("/target/a b?dir=Brevant%5C2.0%2f")).Text(),
              "/target/a%20b?dir=Brevant%5C2.0%2f");
}

TEST_F(LoadFromUrl, VerbsAndBodies) {
    const struct {
        rt::Value verb;
        rt::Value body;
        rt::Value headers;
        std::string expected;
    } cases[] = {
        {"POST", "a=1&b=\0\xFF"s, {}, "POST|a=1&b=\0\xFF|||"s},
        {"POST", {}, "Content-Type: text/plain", "POST||text/plain||"},
        {"post", {}, {}, "GET||||"},  // only the exact words count
        {"PUT", {}, {}, "GET||||"},
        {{}, "q", {}, "GET|q|||"},  // a body goes with a GET too
    };
    for (const auto& c : cases) {
        rt::Value body = LOADFROMURL(Url("/echo"), {}, {}, {}, {}, c.verb, c.body, c.headers);
        EXPECT_EQ(body.Text(), c.expected) << c.verb.ToText();
    }
    // A large body is sent at once, without waiting for 100 Continue.
    std::string big(300000, 'b');
    // 300000 bytes must arrive whole in the echo.
    EXPECT_TRUE(LOADFROMURL(Url("/echo"), {}, {}, {}, {}, "POST", big).Text() ==
                "POST|" + big + "|||");
}

TEST_F(LoadFromUrl, HeadGivesTheResponseHeaderLines) {
    rt::Value response;
    rt::Value result =
        LOADFROMURL(Url("/size/50000"), {}, {}, {}, {}, "POST", {}, {}, {}, true, &response);
    ASSERT_TRUE(result.IsArray());
    EXPECT_TRUE(result == response);  // the same array
    auto lines = Texts(result);
    EXPECT_EQ(lines[0], "HTTP/1.1 200 OK");
    EXPECT_TRUE(Contains(lines, "Content-Length: 50000"));
    EXPECT_EQ(server.Requests().at(0).method, "HEAD");
}

TEST_F(LoadFromUrl, ProgressIsReportedPerPieceAndCanStop) {
    struct Case {
        std::string path;
        rt::Value stopAfter;  // number of calls answered true, NIL = never stop
        std::vector<std::pair<long long, long long>> log;
        std::size_t length;
    };
    // Each call gets (announced length, bytes so far) per 4096-byte piece, plus one final call
    // repeating the total. So 10000 gives 4096, 8192, 10000, 10000. When stopAfter is 0, the first
    // answer is false and the body keeps the 4096 bytes already read. When it is 2, the third call
    // refuses but all 10000 bytes are in, so no fourth call follows.
    const Case cases[] = {
        {"/size/10000", {}, {{10000, 4096}, {10000, 8192}, {10000, 10000}, {10000, 10000}}, 10000},
        {"/size/8192", {}, {{8192, 4096}, {8192, 8192}, {8192, 8192}}, 8192},
        {"/size/0", {}, {{0, 0}}, 0},
        {"/size/10000", 0, {{10000, 4096}}, 4096},
        {"/size/10000", 2, {{10000, 4096}, {10000, 8192}, {10000, 10000}}, 10000},
        {"/chunked", {}, {}, 10000},  // no announced length: no reports
    };
    for (const auto& c : cases) {
        std::vector<std::pair<long long, long long>> log;
        rt::Value block = rt::Block([&](std::span<const rt::Value> a) -> rt::Value {
            log.emplace_back(a[0].Int(), a[1].Int());
            // True while NIL or the count is at most stopAfter: with 2, calls one and two go on
            // and call three stops.
            return c.stopAfter.IsNil() || long(log.size()) <= c.stopAfter.Int();
        });
        rt::Value status;
        rt::Value body = LOADFROMURL(Url(c.path), {}, {}, {}, {}, {}, {}, {}, {}, {}, nullptr, {},
                                     nullptr, block, {}, &status);
        ASSERT_TRUE(body.IsText()) << c.path;
        EXPECT_EQ(body.Text().size(), c.length) << c.path;
        EXPECT_EQ(log, c.log) << c.path << " stop " << c.stopAfter.ToText();
        // Compares content with the generator byte by byte, reporting only the first mismatch.
        if (c.path.starts_with("/size/") && !log.empty()) {
            EXPECT_EQ(log.back().second, (long long)body.Text().size());
            for (std::size_t i = 0; i < body.Text().size(); ++i)
                if (body.Text()[i] != vt::GeneratedByte(i)) {
                    ADD_FAILURE() << "byte " << i << " of " << c.path;
                    break;
                }
        }
    }
}

TEST_F(LoadFromUrl, RedirectsAreFollowed) {
    EXPECT_EQ(LOADFROMURL(Url("/old")).Text(), "new:GET");
    // A POST with a body, after the 302, reaches "/new" as GET.
    EXPECT_EQ(LOADFROMURL(Url("/old"), {}, {}, {}, {}, "POST", "x").Text(), "new:GET");
    rt::Value status;
    EXPECT_TRUE(LOADFROMURL(Url("/loop"), {}, {}, {}, {}, {}, {}, {}, {}, {}, nullptr, {}, nullptr,
                            {}, {}, &status)
                    .IsNil());
}

TEST_F(LoadFromUrl, FailuresGiveNil) {
    // An error status: NIL, with the status and the answer's header lines.
    rt::Value response, status;
    // An error status gives NIL, but status and response lines are still filled.
    EXPECT_TRUE(LOADFROMURL(Url("/nothing"), {}, {}, {}, {}, {}, {}, {}, {}, {}, &response, {},
                            nullptr, {}, {}, &status)
                    .IsNil());
    EXPECT_EQ(vido::URLSTATUS(status).Int(), 404);
    EXPECT_EQ(Texts(response).at(0), "HTTP/1.1 404 Not Found");
    rt::Value headStatus;
    EXPECT_TRUE(LOADFROMURL(Url("/nothing"), {}, {}, {}, {}, {}, {}, {}, {}, true, nullptr, {},
                            nullptr, {}, {}, &headStatus)
                    .IsNil());
    EXPECT_EQ(headStatus.Int(), 404);

    // A connection cut mid-body, announced length or chunked; with a progress block too.
    for (const char* path : {"/cut", "/cut-chunked"}) {
        rt::Value st;
        EXPECT_TRUE(LOADFROMURL(Url(path), {}, {}, {}, {}, {}, {}, {}, {}, {}, nullptr, {}, nullptr,
                                {}, {}, &st)
                        .IsNil())
            << path;
        // A cut body still gives NIL, while the status from the already-received header stays 200.
        EXPECT_EQ(st.Int(), 200) << path;
    }
    int calls = 0;
    rt::Value counting = rt::Block([&](std::span<const rt::Value>) -> rt::Value {
        ++calls;
        return true;
    });
    EXPECT_TRUE(
        LOADFROMURL(Url("/cut"), {}, {}, {}, {}, {}, {}, {}, {}, {}, nullptr, {}, nullptr, counting)
            .IsNil());
    // The block keeps being called for the pieces that arrive before the cut, yet the result is
    // still NIL.
    EXPECT_GE(calls, 4);

    // Nobody listening: nothing was answered, the outputs hold nothing.
    int deadPort;
    {
        // The server closes at scope end, leaving a port nobody listens on.
        vt::HttpTestServer gone(Route);
        deadPort = gone.Port();
    }
    // Outputs start non-empty so the test sees them reset: response to an empty array, status to
    // NIL, for which URLSTATUS gives 0.
    rt::Value res = "untouched", req, st = 7;
    EXPECT_TRUE(LOADFROMURL("http://127.0.0.1:" + std::to_string(deadPort) + "/x", {}, {}, {}, {},
                            {}, {}, {}, {}, {}, &res, {}, &req, {}, {}, &st)
                    .IsNil());
    EXPECT_TRUE(res.IsArray());
    EXPECT_EQ(res.Size(), 0u);
    EXPECT_TRUE(st.IsNil());
    EXPECT_EQ(vido::URLSTATUS(st).Int(), 0);

    // Certificates are checked: a server that speaks no TLS fails.
    EXPECT_TRUE(
        LOADFROMURL("https://127.0.0.1:" + std::to_string(server.Port()) + "/hello").IsNil());
}

TEST_F(LoadFromUrl, PortsFromTheAddressTheParameterOrTheScheme) {
    const std::string port = std::to_string(server.Port());
    // A port in the address wins over the parameter; the parameter serves addresses without.
    EXPECT_EQ(LOADFROMURL("http://127.0.0.1:" + port + "/hello", 9).Text(), "Hello\0world"s);
    EXPECT_EQ(LOADFROMURL("127.0.0.1/hello", server.Port()).Text(), "Hello\0world"s);
    // ":" without digits is port 0, and the parameter is not used.
    int before = server.Connections();
    // An empty port is 0, so no connection is made, as the unchanged count shows.
    EXPECT_TRUE(LOADFROMURL("http://127.0.0.1:/hello", server.Port()).IsNil());
    EXPECT_EQ(server.Connections(), before);

    // Through the test server as proxy the default ports show.
    const std::string proxy = "127.0.0.1:" + port;
    auto viaProxy = [&](const std::string& address, rt::Value portArg = {}) {
        // The 4th argument is the proxy address.
        return LOADFROMURL(address, portArg, {}, proxy);
    };
    EXPECT_EQ(viaProxy("http://example.invalid/a?b=1").Text(),
              "proxied http://example.invalid/a?b=1");
    EXPECT_EQ(viaProxy("example.invalid/file").Text(), "proxied http://example.invalid/file");
    // An address without an object gets "/" as its target path.
    EXPECT_EQ(viaProxy("http://example.invalid").Text(), "proxied http://example.invalid/");
    EXPECT_EQ(viaProxy("http://example.invalid:8080/x", 9000).Text(),
              "proxied http://example.invalid:8080/x");
    // The port parameter is written into the forwarded target when the address has none.
    EXPECT_EQ(viaProxy("http://example.invalid/x", 9000).Text(),
              "proxied http://example.invalid:9000/x");
    // HTTPS through a proxy opens with CONNECT to host:443, host case kept; the server's 403 makes
    // the result NIL.
    EXPECT_TRUE(viaProxy("HTTPS://Server.Example/a").IsNil());
    auto seen = server.Requests();
    EXPECT_EQ(seen.back().method, "CONNECT");
    EXPECT_EQ(seen.back().target, "Server.Example:443");

    // A bypassed host goes direct even when the proxy is dead.
    int deadPort;
    {
        vt::HttpTestServer gone(Route);
        deadPort = gone.Port();
    }
    // The 5th argument lists hosts that skip the proxy; without it, the dead proxy makes the next
    // call fail.
    rt::Value bypass = rt::Value::List({"localhost", "127.0.0.1"});
    EXPECT_EQ(
        LOADFROMURL(Url("/hello"), {}, {}, "127.0.0.1:" + std::to_string(deadPort), bypass).Text(),
        "Hello\0world"s);
    EXPECT_TRUE(
        LOADFROMURL(Url("/hello"), {}, {}, "127.0.0.1:" + std::to_string(deadPort)).IsNil());
}

TEST_F(LoadFromUrl, OtherSchemesAreNotRequested) {
    const std::string port = std::to_string(server.Port());
    int before = server.Connections();
    // news is refused before any connection; ftp and gopher connect and close without sending a
    // request.
    EXPECT_TRUE(LOADFROMURL("news://127.0.0.1:" + port + "/group").IsNil());
    EXPECT_EQ(server.Connections(), before);  // not even connected
    for (const char* scheme : {"ftp://", "gopher://"}) {
        EXPECT_TRUE(LOADFROMURL(scheme + "127.0.0.1:"s + port + "/file").IsNil()) << scheme;
    }
    // ftp and gopher open a connection and close it without a request.
    for (int i = 0; i < 100 && server.Connections() < before + 2; ++i) usleep(10000);
    EXPECT_EQ(server.Connections(), before + 2);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(LoadFromUrl, CredentialsAnswerTheChallengeOnly) {
    rt::Value request, status;
    // The 12th argument is a two-element user/password list. It is sent only after the 401
    // challenge, and never appears in the request-line output.
    rt::Value body = LOADFROMURL(Url("/secret"), {}, {}, {}, {}, {}, {}, {}, {}, {}, nullptr,
                                 rt::Value::List({"user", "pass"}), &request, {}, {}, &status);
    EXPECT_EQ(body.Text(), "secret");
    EXPECT_EQ(status.Int(), 200);
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].HasHeader("Authorization"));  // not sent before the server asked
    EXPECT_EQ(seen[1].Header("Authorization"), "Basic dXNlcjpwYXNz");
    for (const auto& line : Texts(request))
        EXPECT_EQ(line.find("Authorization"), std::string::npos);

    rt::Value noStatus;
    EXPECT_TRUE(LOADFROMURL(Url("/secret"), {}, {}, {}, {}, {}, {}, {}, {}, {}, nullptr, {},
                            nullptr, {}, {}, &noStatus)
                    .IsNil());
    EXPECT_EQ(noStatus.Int(), 401);
    // Anything but a pair is no credentials.
    EXPECT_TRUE(LOADFROMURL(Url("/secret"), {}, {}, {}, {}, {}, {}, {}, {}, {}, nullptr,
                            rt::Value::List({"user", "pass", "x"}))
                    .IsNil());
}

TEST_F(LoadFromUrl, RequestBlockAddsHeadersThroughTheHandle) {
    rt::Value kept;
    // The 9th argument is called with a handle in a[0]. Headers added through it during the call
    // reach the server, which the echo's last field shows; after LOADFROMURL returns, the handle
    // accepts none.
    rt::Value block = rt::Block([&](std::span<const rt::Value> a) -> rt::Value {
        kept = a[0];
        EXPECT_EQ(vido::ADDREQUESTHEADERSA(a[0], "X-Block: yes\r\n"), 1);
        return {};
    });
    EXPECT_EQ(LOADFROMURL(Url("/echo"), {}, {}, {}, {}, {}, {}, {}, block).Text(), "GET||||yes");
    EXPECT_EQ(vido::ADDREQUESTHEADERSA(kept, "X-Late: 1"), 0);  // closed with the call
}

TEST(UrlDeref, SplitsAddresses) {
    const struct {
        const char* address;
        rt::Value scheme, host, port, object;
    } cases[] = {
        {"http://server/a/b?x=1", "http://", "server", {}, "/a/b?x=1"},
        {"HTTPS://Server/a", "https://", "Server", {}, "/a"},
        {"server/file", {}, "server", {}, "/file"},
        {"http://server:8080/x", "http://", "server", 8080, "/x"},
        {"http://server:/x", "http://", "server", 0, "/x"},
        {"http://server", "http://", "server", {}, {}},
        {"http://server/", "http://", "server", {}, {}},
        {"news://host:119", "news://", "host", 119, {}},
        {"", {}, {}, {}, {}},
    };
    // URLDEREF gives a 9-element record indexed from 1. Element 1 is the scheme, lowercased with
    // "://". Element 2 is the host, case kept. Element 3 is the port: NIL when absent, 0 for a
    // bare ":". Element 4 is the object: NIL when empty or just "/". Elements 5 to 9 are fixed as
    // checked below.
    for (const auto& c : cases) {
        rt::Value rec = vido::URLDEREF(c.address);
        ASSERT_EQ(rec.Size(), 9u);
        EXPECT_EQ(rec[1].ToText(), c.scheme.ToText()) << c.address;
        EXPECT_EQ(rec[2].ToText(), c.host.ToText()) << c.address;
        EXPECT_EQ(rec[3].ToText(), c.port.ToText()) << c.address;
        EXPECT_EQ(rec[4].ToText(), c.object.ToText()) << c.address;
        EXPECT_TRUE(rec[5].IsNil());
        EXPECT_EQ(rec[6].Text(), "");
        EXPECT_EQ(rec[7].Int(), 1);
        EXPECT_TRUE(rec[8].IsNil() && rec[9].IsNil());
    }
}

TEST(HBuff2Array, SplitsAtNuls) {
    // Splits at NULs and drops empty and whitespace-only parts. Text after the last NUL ("tail")
    // is dropped, so text without any NUL gives no lines.
    EXPECT_EQ(Texts(vido::HBUFF2ARRAY("A\0\0B\0"s)), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Texts(vido::HBUFF2ARRAY("no nul")).size(), 0u);
    EXPECT_EQ(Texts(vido::HBUFF2ARRAY("A\0 \t\r\n\0tail"s)), (std::vector<std::string>{"A"}));
    // A number passes through URLSTATUS unchanged, but the text "200" gives the number 0.
    EXPECT_EQ(vido::URLSTATUS(200).Int(), 200);
    EXPECT_TRUE(vido::URLSTATUS("200").IsNumber());
    EXPECT_EQ(vido::URLSTATUS("200").Int(), 0);
}

}  // namespace

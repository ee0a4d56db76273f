#pragma once
// The program's HTTP client: one request per call, the body of the answer as text.
// Addresses are split into scheme, host, port and object; only http:// and https:// are
// requested. Nothing is shown: a request that did not succeed gives NIL.

#include <string_view>

#include "runtime/value.h"

namespace vido {

// Fixed user agent sent with every request.
inline constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko";

// Request record of 9 positions: scheme ("http://", lower case), host, port, object (path
// with query), verb, request body (""), proxy access type (1 direct), proxy, bypass list.
rt::Value URLDEREF(std::string_view address);

// The NUL-terminated lines of a header buffer, blank ones left out; text after the last
// NUL is ignored.
rt::Value HBUFF2ARRAY(std::string_view buffer);

// The value when it is a number, else 0.
rt::Value URLSTATUS(const rt::Value& value);

// One request. Parameters (all but the address may be NIL):
//  port        used only when the address names no port (else the scheme's default)
//  unused      has no effect
//  proxy       proxy server; bypass: array of hosts that go direct
//  verb        exactly "GET" or "POST", anything else is "GET"
//  body        request body; headers: extra request header lines (CR LF separated)
//  onRequest   block called with the request handle before sending (see ADDREQUESTHEADERSA)
//  headOnly    true sends HEAD and returns the response header lines
//  responseHeaders  receives the response header lines (status line first)
//  credentials {user, password}, sent only when the server asks for them
//  requestHeaders   receives the request header lines as sent, credentials left out
//  progress    block(announced length, bytes so far) called per 4096-byte piece when the
//              answer announces its length; false stops reading, the bytes so far are the
//              result
//  ignoreCert  on https accepts a certificate for another host name
//  status      receives the HTTP status, NIL when no answer came
//  caFile      on https, a file of certificates to trust in place of the system's
//  maxBody     when 0 or more, a body longer than that many bytes is refused (NIL) as soon
//              as it exceeds them, never held whole
// Result: the body (any bytes, may be ""), the header array for headOnly, or NIL when the
// request failed, the status is 400 or more, or the body was cut short.
rt::Value LOADFROMURL(const rt::Value& address, const rt::Value& port = {},
                      const rt::Value& unused = {}, const rt::Value& proxy = {},
                      const rt::Value& bypass = {}, const rt::Value& verb = {},
                      const rt::Value& body = {}, const rt::Value& headers = {},
                      const rt::Value& onRequest = {}, const rt::Value& headOnly = {},
                      rt::Value* responseHeaders = nullptr, const rt::Value& credentials = {},
                      rt::Value* requestHeaders = nullptr, const rt::Value& progress = {},
                      const rt::Value& ignoreCert = {}, rt::Value* status = nullptr,
                      const rt::Value& caFile = {}, long long maxBody = -1);

// Adds header lines (CR LF separated) to the request whose handle LOADFROMURL gave its
// onRequest block. 1 on success, 0 for a handle that is not open. length < 0 takes the
// whole text; modifiers are accepted and ignored (lines are always added).
int ADDREQUESTHEADERSA(const rt::Value& handle, std::string_view headers, long length = -1,
                       long modifiers = 0);

}  // namespace vido

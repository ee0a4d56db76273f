/*
 * Builds a self-signed EC P-256 certificate that is its own CA, with a random serial, valid from
 * an hour back to seven days ahead, for the given subjectAltName. It signs with SHA-256 and writes
 * the certificate and the unencrypted key as PEM. Owned frees the OpenSSL objects when a step
 * throws a runtime_error.
 */
#include "tests/support/testcertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace vt {

namespace {

// The free function is part of the deleter's type, so the pointer stores no deleter.
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

void AddExtension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is its own issuer, so "keyid:always" takes the key identifier from the
    // subject key identifier extension, which must be added first.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    // "keyid:always" and a malformed altNames string both end up here, as a failed extension.
    if (!ext || X509_add_ext(cert, ext, -1) != 1) throw std::runtime_error("certificate extension");
    X509_EXTENSION_free(ext);
}

void Write(const std::string& file, const std::function<int(FILE*)>& write) {
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + file);
    // OpenSSL's PEM writers return 1 on success; the file is closed before the check, so a throw
    // does not leave it open.
    const int ok = write(f);
    std::fclose(f);
    if (ok != 1) throw std::runtime_error("cannot write " + file);
}

}  // namespace

TlsFiles MakeTestCertificate(const std::string& folder, const std::string& name,
                             const std::string& altNames) {
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    Owned<X509, X509_free> cert(X509_new());
    if (!key || !cert) throw std::runtime_error("certificate");
    // Version value 2 means X.509 v3, which the extensions need.
    X509_set_version(cert.get(), 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the first byte below 0x80, so the serial is positive and encodes
    // in 8 bytes.
    serial[0] &= 0x7F;
    Owned<BIGNUM, BN_free> bn(BN_bin2bn(serial, sizeof serial, nullptr));
    BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert.get()));
    // Starting an hour back tolerates clocks that differ by up to an hour.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* subject = X509_get_subject_name(cert.get());
    const std::string cn = "vido test " + name;
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), subject);
    // CA:TRUE lets the client load this certificate as its own trust anchor.
    AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), NID_subject_key_identifier, "hash");
    AddExtension(cert.get(), NID_authority_key_identifier, "keyid:always");
    AddExtension(cert.get(), NID_subject_alt_name, altNames);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) throw std::runtime_error("sign");

    TlsFiles files{folder + "/" + name + ".pem", folder + "/" + name + ".key"};
    Write(files.certFile, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    Write(files.keyFile, [&](FILE* f) {
        // No cipher is given, so the key is written unencrypted and the server loads it without a
        // passphrase.
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return files;
}

}  // namespace vt

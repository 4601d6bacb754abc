#pragma once

#include <QByteArray>

struct rnp_ffi_st;
struct rnp_key_handle_st;

// A throwaway OpenPGP signing key (Ed25519), made when the test starts, that signs release
// checksum lists the way yt-dlp's release key does (a detached binary signature).
class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    bool isValid() const { return m_key != nullptr; }
    // The armored public key, for addTrustedReleaseKey().
    QByteArray publicKey() const;
    // A detached signature over data.
    QByteArray sign(const QByteArray& data) const;

private:
    rnp_ffi_st* m_ffi = nullptr;
    rnp_key_handle_st* m_key = nullptr;
};

/*
 * Wraps an RNP session holding one generated EdDSA key. The constructor makes the session and the
 * key, publicKey exports the key armored to memory, and sign makes a detached signature over
 * bytes. A failure leaves m_key null or returns an empty array.
 */
#include "tools/testsigningkey.h"

#include <rnp/rnp.h>
#include <rnp/rnp_err.h>

namespace {

QByteArray takeOutput(rnp_output_t output)
{
    uint8_t* buffer = nullptr;
    size_t length = 0;
    QByteArray bytes;
    // With the last argument false, the buffer stays owned by output, so QByteArray copies it
    // before rnp_output_destroy frees it. Output is destroyed on every path.
    if (rnp_output_memory_get_buf(output, &buffer, &length, false) == RNP_SUCCESS)
        bytes = QByteArray(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(length));
    rnp_output_destroy(output);
    return bytes;
}

} // namespace

TestSigningKey::TestSigningKey()
{
    if (rnp_ffi_create(&m_ffi, "GPG", "GPG") != RNP_SUCCESS)
        return;
    // Only the algorithm and the user id are given. On failure m_key is reset so isValid reports
    // false.
    if (rnp_generate_key_ex(
            m_ffi, "EDDSA", nullptr, 0, 0, nullptr, nullptr, "Quaverly test release key", nullptr, &m_key)
        != RNP_SUCCESS)
        m_key = nullptr;
}

TestSigningKey::~TestSigningKey()
{
    if (m_key)
        rnp_key_handle_destroy(m_key);
    if (m_ffi)
        rnp_ffi_destroy(m_ffi);
}

QByteArray TestSigningKey::publicKey() const
{
    rnp_output_t output = nullptr;
    if (!m_key || rnp_output_to_memory(&output, 0) != RNP_SUCCESS)
        return {};
    if (rnp_key_export(m_key, output, RNP_KEY_EXPORT_PUBLIC | RNP_KEY_EXPORT_ARMORED) != RNP_SUCCESS) {
        rnp_output_destroy(output);
        return {};
    }
    return takeOutput(output);
}

QByteArray TestSigningKey::sign(const QByteArray& data) const
{
    rnp_input_t input = nullptr;
    rnp_output_t output = nullptr;
    rnp_op_sign_t op = nullptr;
    if (!m_key
        || rnp_input_from_memory(
               &input, reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()), false)
            != RNP_SUCCESS)
        return {};
    QByteArray signature;
    if (rnp_output_to_memory(&output, 0) == RNP_SUCCESS
        && rnp_op_sign_detached_create(&op, m_ffi, input, output) == RNP_SUCCESS
        && rnp_op_sign_add_signature(op, m_key, nullptr) == RNP_SUCCESS && rnp_op_sign_execute(op) == RNP_SUCCESS) {
        // takeOutput destroys output itself, so both handles are cleared to keep the cleanup below
        // from freeing them twice.
        rnp_op_sign_destroy(op);
        op = nullptr;
        signature = takeOutput(output);
        output = nullptr;
    }
    if (op)
        rnp_op_sign_destroy(op);
    if (output)
        rnp_output_destroy(output);
    rnp_input_destroy(input);
    return signature;
}

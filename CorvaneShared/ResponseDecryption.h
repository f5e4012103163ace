#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace corvane::shared {

// Turns an encrypted service answer back into its JSON text. The answer is standard Base64
// (one line, "=" padding) of RSAES-PKCS1-v1_5 blocks, each exactly as long as the key's
// modulus, concatenated with nothing between them; the joined clear bytes are UTF-8.
//
// "" is the only failure signal: an empty answer, a key that does not decode or import, an
// answer that is not strict Base64 (a line break or a quote fails), a last block shorter than
// the key size, a block that does not decrypt, or clear bytes that are not UTF-8. Nothing is
// printed, and no partial text is ever returned. The text is returned as decrypted: no
// trimming and no JSON check.
//
// `privateKeyBase64` is Base64 of the DER private key (PKCS #8 or PKCS #1); characters
// outside the Base64 alphabet, such as line breaks, are ignored. The key is imported once per
// key text and thread and then kept (security::RsaPrivateKeyCache). Any thread.
std::string decryptResponse(std::string_view answer, std::string_view privateKeyBase64);

// The same, asking `privateKeyBase64` for the key only when there is something to decrypt.
std::string decryptResponse(std::string_view answer,
                            const std::function<std::string()>& privateKeyBase64);

}  // namespace corvane::shared

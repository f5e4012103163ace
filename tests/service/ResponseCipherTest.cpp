/*
 * Checks that `ResponseCipher`, built from a test client key, cuts plaintext into 117-byte pieces,
 * each encrypted into one 128-byte block. The blocks come back as a single line of Base64, and the
 * test decrypts them with a plain OpenSSL helper. It also checks that a two-byte character split
 * between pieces comes back whole, and that a non-RSA key or a null key is refused.
 */
#include "service/ResponseCipher.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <string>

#include "tests/service/ServiceTestSupport.h"

namespace corvane::service {
namespace {

using testing::decryptWithOpenSsl;
using testing::makeClientKey;

class ResponseCipherTest : public ::testing::Test {
 protected:
  security::PkeyHandle key_ = makeClientKey();
  ResponseCipher cipher_ = ResponseCipher::fromKey(key_.get()).value();
};

TEST_F(ResponseCipherTest, cutsTheTextInto117BytePiecesOfOne128ByteBlockEach) {
  EXPECT_EQ(cipher_.blockSize(), 128u);
  EXPECT_EQ(cipher_.maxPieceSize(), 117u);
  struct Case {
    std::size_t length;
    std::size_t blocks;
  };
  // The expected block count rounds the length up in 117-byte steps: 118 gives 2, 235 gives 3, and
  // 20000 gives 171 because 170 × 117 = 19890.
  for (Case c : {Case{1, 1}, Case{116, 1}, Case{117, 1}, Case{118, 2}, Case{234, 2}, Case{235, 3},
                 Case{20000, 171}}) {
    SCOPED_TRACE(c.length);
    std::string plain;
    for (std::size_t i = 0; i < c.length; ++i) plain.push_back(static_cast<char>('a' + i % 26));
    auto answer = cipher_.encrypt(plain);
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer->find_first_of("\r\n "), std::string::npos) << "one line of Base64";
    std::size_t blocks = 0;
    EXPECT_EQ(decryptWithOpenSsl(*answer, key_.get(), &blocks), plain);
    EXPECT_EQ(blocks, c.blocks);
  }
}

TEST_F(ResponseCipherTest, aCharacterSplitBetweenTwoPiecesComesBackWhole) {
  // "µ" is two bytes; put its first byte last in the first piece.
  std::string plain = std::string(116, 'x') + "µg/m³ and more";
  auto answer = cipher_.encrypt(plain);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(decryptWithOpenSsl(*answer, key_.get()), plain);
}

TEST_F(ResponseCipherTest, refusesAKeyThatIsNotRsa) {
  security::PkeyHandle ec(EVP_EC_gen("P-256"));
  EXPECT_FALSE(ResponseCipher::fromKey(ec.get()).ok());
  EXPECT_FALSE(ResponseCipher::fromKey(nullptr).ok());
}

}  // namespace
}  // namespace corvane::service

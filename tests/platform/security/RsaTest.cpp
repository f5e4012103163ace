#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPrivateKey.h"
#include "platform/security/RsaPublicKey.h"
#include "tests/platform/security/BytesText.h"

namespace corvane::security {
namespace {

// The same private key as a bare PKCS #1 RSAPrivateKey.
Bytes toPkcs1(const Bytes& pkcs8) {
  const unsigned char* cursor = pkcs8.data();
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(pkcs8.size())), EVP_PKEY_free);
  if (!key) return {};
  unsigned char* buffer = nullptr;
  int length = i2d_PrivateKey(key.get(), &buffer);  // traditional form for RSA
  if (length <= 0) return {};
  Bytes out(buffer, buffer + length);
  OPENSSL_free(buffer);
  return out;
}

class RsaTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto pair = generateRsaKeyPair(1024);
    ASSERT_TRUE(pair.ok());
    keys_ = new RsaKeyPairDer(std::move(pair).value());
    auto other = generateRsaKeyPair(1024);
    ASSERT_TRUE(other.ok());
    otherKeys_ = new RsaKeyPairDer(std::move(other).value());
  }
  static void TearDownTestSuite() {
    delete keys_;
    delete otherKeys_;
  }
  static RsaPrivateKey privateKey() { return RsaPrivateKey::fromDer(keys_->privateKeyDer).value(); }
  static RsaPublicKey publicKey(const RsaKeyPairDer& pair = *keys_) {
    return RsaPublicKey::fromDer(pair.publicKeyDer).value();
  }

  static RsaKeyPairDer* keys_;
  static RsaKeyPairDer* otherKeys_;
};

RsaKeyPairDer* RsaTest::keys_ = nullptr;
RsaKeyPairDer* RsaTest::otherKeys_ = nullptr;

TEST_F(RsaTest, importsBothPrivateKeyFormsAndDecryptsWithEach) {
  auto pub = publicKey();
  EXPECT_EQ(pub.blockSize(), 128u);
  EXPECT_EQ(pub.maxPieceSize(), 117u);
  auto block = pub.encryptBlock(Bytes{'h', 'i'});
  ASSERT_TRUE(block.ok());
  EXPECT_EQ(block->size(), 128u);

  Bytes pkcs1 = toPkcs1(keys_->privateKeyDer);
  ASSERT_FALSE(pkcs1.empty());
  ASSERT_NE(pkcs1, keys_->privateKeyDer);
  for (const Bytes* der : {&keys_->privateKeyDer, &pkcs1}) {
    auto key = RsaPrivateKey::fromDer(*der);
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->blockSize(), 128u);
    auto clear = key->decryptBlock(*block);
    ASSERT_TRUE(clear.ok());
    EXPECT_EQ(asString(*clear), "hi");
  }
}

TEST_F(RsaTest, refusesKeysThatAreNotRsaPrivateKeys) {
  Bytes truncated(keys_->privateKeyDer.begin(), keys_->privateKeyDer.begin() + 100);
  Bytes flipped = keys_->privateKeyDer;
  flipped[0] ^= 0xFF;
  // An EC key in PKCS #8 is a valid private key, but not one we can use.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ec(EVP_EC_gen("P-256"), EVP_PKEY_free);
  ASSERT_TRUE(ec);
  unsigned char* buffer = nullptr;
  int length = i2d_PrivateKey(ec.get(), &buffer);
  ASSERT_GT(length, 0);
  Bytes ecDer(buffer, buffer + length);
  OPENSSL_free(buffer);

  for (const Bytes& bad : {Bytes{}, truncated, flipped, keys_->publicKeyDer, ecDer}) {
    auto key = RsaPrivateKey::fromDer(bad);
    ASSERT_FALSE(key.ok());
    EXPECT_EQ(key.error().kind, foundation::ErrorKind::Crypto);
  }
}

TEST_F(RsaTest, roundTripsPiecesOfEverySize) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "{\"temp\": 23.5, \"phrase\": \"\xe6\x99\xb4\"} ";
  auto pub = publicKey();
  auto key = privateKey();
  for (std::size_t piece : {std::size_t{1}, std::size_t{50}, std::size_t{116}, std::size_t{117}}) {
    SCOPED_TRACE(piece);
    auto cipher = encryptPkcs1Blocks(pub, text, piece);
    ASSERT_TRUE(cipher.ok());
    EXPECT_EQ(cipher->size(), (text.size() + piece - 1) / piece * 128);
    auto clear = key.decryptBlocks(*cipher);
    ASSERT_TRUE(clear.ok());
    EXPECT_EQ(asString(*clear), text);
  }
  // Empty pieces are legal blocks too, and no blocks at all give no bytes.
  auto empty = pub.encryptBlock({});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(key.decryptBlock(*empty)->empty());
  EXPECT_TRUE(key.decryptBlocks({})->empty());
  EXPECT_FALSE(encryptPkcs1Blocks(pub, text, 118).ok());
  EXPECT_FALSE(encryptPkcs1Blocks(pub, text, 0).ok());
  EXPECT_FALSE(pub.encryptBlock(Bytes(118, 'x')).ok());
}

TEST_F(RsaTest, refusesBlocksThatAreNotExactlyTheKeySize) {
  auto pub = publicKey();
  auto key = privateKey();
  // A ciphertext block that starts with 0x00 still reads as the same number without that
  // byte, and OpenSSL alone would decrypt the 127-byte form. Look for one.
  Bytes block;
  for (int attempt = 0; attempt < 20000; ++attempt) {
    auto candidate = pub.encryptBlock(Bytes{'o', 'k'});
    ASSERT_TRUE(candidate.ok());
    if ((*candidate)[0] == 0) {
      block = std::move(candidate).value();
      break;
    }
  }
  ASSERT_FALSE(block.empty()) << "no block with a leading zero byte was found";
  Bytes shortBlock(block.begin() + 1, block.end());
  EXPECT_FALSE(key.decryptBlock(shortBlock).ok());
  EXPECT_FALSE(key.decryptBlocks(shortBlock).ok());
  Bytes longBlock = block;
  longBlock.insert(longBlock.begin(), 0);
  EXPECT_FALSE(key.decryptBlock(longBlock).ok());
  ASSERT_TRUE(key.decryptBlock(block).ok());

  // 200 bytes: one valid block and a short tail. The whole call fails, with no partial text.
  auto two = encryptPkcs1Blocks(pub, std::string(200, 'a'), 117);
  ASSERT_TRUE(two.ok());
  Bytes tail(two->begin(), two->begin() + 200);
  EXPECT_FALSE(key.decryptBlocks(tail).ok());
}

TEST_F(RsaTest, refusesBlocksForAnotherKeyOrDamaged) {
  auto key = privateKey();
  auto otherPub = publicKey(*otherKeys_);
  auto foreign = encryptPkcs1Blocks(otherPub, std::string(300, 'x'), 117);
  ASSERT_TRUE(foreign.ok());
  EXPECT_FALSE(key.decryptBlocks(*foreign).ok());

  // A good first block followed by a damaged one fails as a whole.
  auto pub = publicKey();
  auto good = encryptPkcs1Blocks(pub, std::string(200, 'y'), 117);
  ASSERT_TRUE(good.ok());
  Bytes damaged = *good;
  damaged[200] ^= 0x01;
  EXPECT_FALSE(key.decryptBlocks(damaged).ok());
  // The key stays usable after failures.
  EXPECT_EQ(asString(*key.decryptBlocks(*good)), std::string(200, 'y'));
}

}  // namespace
}  // namespace corvane::security

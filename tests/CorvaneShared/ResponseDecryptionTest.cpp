/*
 * Tests decryptResponse. It takes a Base64 answer and a Base64 DER private key, given as text or
 * by a callable, and returns the clear text. It returns empty text when the answer, the key or the
 * decrypted bytes do not hold up. The answers here are made with the matching public key, one RSA
 * block per piece of clear text, with the blocks laid end to end before Base64 encoding. The suite
 * generates one 1024-bit pair, kept in static pointers that SetUpTestSuite creates and
 * TearDownTestSuite deletes. The last test reads RsaPrivateKeyCache's import count to see when a
 * key text gets imported.
 */
#include "CorvaneShared/ResponseDecryption.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPrivateKeyCache.h"
#include "platform/security/RsaPublicKey.h"

namespace corvane::shared {
namespace {

using security::Bytes;

// One key pair for the whole suite: generating keys is the slow part.
class ResponseDecryptionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A 1024-bit key makes 128-byte blocks, the unit that every length check below is measured in.
    auto pair = security::generateRsaKeyPair(1024);
    ASSERT_TRUE(pair.ok());
    keys_ = new security::RsaKeyPairDer(std::move(*pair));
    privateKeyText_ = new std::string(security::base64Encode(keys_->privateKeyDer));
  }
  static void TearDownTestSuite() {
    delete keys_;
    delete privateKeyText_;
  }

  static security::RsaPublicKey publicKey() {
    auto key = security::RsaPublicKey::fromDer(keys_->publicKeyDer);
    EXPECT_TRUE(key.ok());
    return std::move(*key);
  }

  // Encrypts `clear` in pieces of the given sizes (the last piece takes the rest).
  static Bytes encryptPieces(std::string_view clear, std::initializer_list<std::size_t> sizes) {
    // Each piece becomes a block of its own, so the clear text can be cut anywhere, even inside a
    // character. The decrypter has to join the pieces before it reads them as text.
    auto key = publicKey();
    Bytes blocks;
    std::size_t offset = 0;
    for (std::size_t size : sizes) {
      const std::string_view piece = clear.substr(offset, size);
      offset += piece.size();
      auto block =
          key.encryptBlock({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()});
      EXPECT_TRUE(block.ok());
      blocks.insert(blocks.end(), block->begin(), block->end());
    }
    EXPECT_EQ(offset, clear.size()) << "the pieces must cover the text";
    return blocks;
  }

  static std::string answerFor(std::string_view clear) {
    auto key = publicKey();
    // encryptPkcs1Blocks chooses the piece sizes itself.
    auto blocks = security::encryptPkcs1Blocks(key, clear);
    EXPECT_TRUE(blocks.ok());
    return security::base64Encode(*blocks);
  }

  static std::string decrypt(std::string_view answer) {
    return decryptResponse(answer, *privateKeyText_);
  }

  static security::RsaKeyPairDer* keys_;
  static std::string* privateKeyText_;
};

security::RsaKeyPairDer* ResponseDecryptionTest::keys_ = nullptr;
std::string* ResponseDecryptionTest::privateKeyText_ = nullptr;

std::string documentOfSize(std::size_t size) {
  // Pads with 'x' to two bytes short of size and then closes the string and the object. The result
  // is exactly size bytes, e.g. 300, as long as size exceeds the prefix, which holds multi-byte
  // UTF-8.
  std::string text = R"({"observation":{"wx_phrase":"Partly Cloudy","temp":"东京"},"pad":")";
  while (text.size() + 2 < size) text += 'x';
  text += "\"}";
  return text;
}

TEST_F(ResponseDecryptionTest, emptyAnswerNeverAsksForTheKey) {
  bool asked = false;
  // The key comes from a callable so the test can see whether it is ever called.
  EXPECT_EQ(decryptResponse("",
                            [&] {
                              asked = true;
                              return *privateKeyText_;
                            }),
            "");
  EXPECT_FALSE(asked);
  EXPECT_EQ(decrypt(""), "");
}

TEST_F(ResponseDecryptionTest, decryptsPiecesOfAnySize) {
  // 50 + 117 + 3 bytes with the three bytes of "东" spanning the first two pieces.
  std::string uneven(48, 'a');
  // 48 'a' bytes put the character's three bytes at offsets 48 to 50.
  uneven += "东";
  uneven += std::string(170 - uneven.size(), 'b');
  ASSERT_EQ(uneven.size(), 170u);

  struct Case {
    const char* name;
    std::string clear;
    std::initializer_list<std::size_t> pieces;
  };
  // 117 is the most that the tests put into one 128-byte block. The empty piece still becomes a
  // full block, which decrypts to no bytes.
  const Case cases[] = {
      {"117 + 1", std::string(118, 'q'), {117, 1}},
      {"117 in one block", std::string(117, 'q'), {117}},
      {"50 + 117 + 3, split character", uneven, {50, 117, 3}},
      {"an empty piece between two", "{\"a\":1}", {3, 0, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decrypt(security::base64Encode(encryptPieces(c.clear, c.pieces))), c.clear);
  }
}

TEST_F(ResponseDecryptionTest, decryptsALargeDocumentByteForByte) {
  const std::string document = documentOfSize(20'000);
  const auto key = *privateKeyText_;
  EXPECT_EQ(decryptResponse(answerFor(document), [&] { return key; }), document);
}

TEST_F(ResponseDecryptionTest, keyTextWithLineBreaksStillWorks) {
  std::string wrapped;
  // Wraps the key text at 64 columns with CRLF. The key reader accepts this, even though a line
  // break in the answer is refused below.
  for (std::size_t i = 0; i < privateKeyText_->size(); i += 64) {
    wrapped += privateKeyText_->substr(i, 64) + "\r\n";
  }
  const std::string document = documentOfSize(300);
  EXPECT_EQ(decryptResponse(answerFor(document), wrapped), document);
}

TEST_F(ResponseDecryptionTest, malformedAnswersGiveEmptyText) {
  const std::string document = documentOfSize(300);
  const std::string answer = answerFor(document);
  const Bytes blocks = *security::base64DecodeStrict(answer);
  // 300 clear bytes need three blocks of at most 117, so the answer is 3 × 128 = 384 bytes.
  ASSERT_EQ(blocks.size(), 384u);

  std::string withNewline = answer;
  withNewline.insert(40, "\n");
  std::string quoted = "\"" + answer + "\"";
  // 200 bytes is one whole block plus 72 bytes of the next, so the length is not a multiple of
  // 128. 383 bytes fails the same way.
  const Bytes twoHundred(blocks.begin(), blocks.begin() + 200);  // first block is valid
  Bytes lastBlockTruncated(blocks.begin(), blocks.end() - 1);

  // Unlike the key text, the answer must be strict Base64 with nothing around it.
  const std::pair<const char*, std::string> cases[] = {
      {"line break in the Base64", withNewline},
      {"quoted", quoted},
      {"trailing space", answer + " "},
      {"not Base64", "this is not an answer"},
      {"200 ciphertext bytes", security::base64Encode(twoHundred)},
      {"last block one byte short", security::base64Encode(lastBlockTruncated)},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(decrypt(text), "");
  }
}

TEST_F(ResponseDecryptionTest, blockShorterThanTheKeyIsRefusedEvenWhenItWouldDecrypt) {
  // A block whose first byte is 0 still decrypts when that byte is dropped, as a smaller
  // number; the answer must be refused for its length all the same.
  auto key = publicKey();
  const std::string piece = "{}";
  // The padding is random, so each encryption of the same piece gives a new block. The loop keeps
  // trying until a block starts with a 0 byte, and the test is skipped if none does in 20000
  // tries.
  for (int attempt = 0; attempt < 20'000; ++attempt) {
    auto block = key.encryptBlock({reinterpret_cast<const std::uint8_t*>(piece.data()), 2});
    ASSERT_TRUE(block.ok());
    if ((*block)[0] != 0) continue;
    const Bytes shortBlock(block->begin() + 1, block->end());
    // The full 128-byte block decrypts. The same block without its leading 0 is 127 bytes long and
    // must be refused.
    EXPECT_EQ(decrypt(security::base64Encode(*block)), piece);
    EXPECT_EQ(decrypt(security::base64Encode(shortBlock)), "");
    return;
  }
  GTEST_SKIP() << "no block with a leading zero byte came up";
}

TEST_F(ResponseDecryptionTest, answerForAnotherKeyGivesEmptyText) {
  auto other = security::generateRsaKeyPair(1024);
  ASSERT_TRUE(other.ok());
  auto otherKey = security::RsaPublicKey::fromDer(other->publicKeyDer);
  ASSERT_TRUE(otherKey.ok());
  auto blocks = security::encryptPkcs1Blocks(*otherKey, std::string_view("{\"temp\":20}"));
  ASSERT_TRUE(blocks.ok());
  // Decrypting with a private key that does not match gives empty text.
  EXPECT_EQ(decrypt(security::base64Encode(*blocks)), "");
}

TEST_F(ResponseDecryptionTest, clearBytesThatAreNotUtf8GiveEmptyText) {
  // Each piece alone is valid ASCII plus half a character; the whole is cut off mid-character.
  const std::string cutOff = std::string("{\"city\":\"") + "\xE4\xB8";
  // 9 bytes of JSON plus 2 bytes of the character make 11, split 5 and 6.
  EXPECT_EQ(decrypt(security::base64Encode(encryptPieces(cutOff, {5, 6}))), "");
  EXPECT_EQ(decrypt(security::base64Encode(encryptPieces("\xC0\xAF", {2}))), "");  // overlong
}

TEST_F(ResponseDecryptionTest, unusableKeyGivesEmptyText) {
  const std::string answer = answerFor("{\"temp\":20}");
  // A cut-off DER, a corrupted length, a public key in place of a private one, empty text and
  // non-Base64 text each give empty text.
  Bytes truncated(keys_->privateKeyDer.begin(), keys_->privateKeyDer.begin() + 100);
  Bytes flipped = keys_->privateKeyDer;
  flipped[1] ^= 0xFF;  // the outer length
  const std::string cases[] = {
      "",
      security::base64Encode(truncated),
      security::base64Encode(flipped),
      security::base64Encode(keys_->publicKeyDer),
      "!!!!",
  };
  for (const auto& keyText : cases) {
    SCOPED_TRACE(keyText.substr(0, 16));
    EXPECT_EQ(decryptResponse(answer, keyText), "");
  }
}

TEST_F(ResponseDecryptionTest, keyIsImportedOncePerKeyTextAndAnewWhenTheTextChanges) {
  auto other = security::generateRsaKeyPair(1024);
  ASSERT_TRUE(other.ok());
  const std::string otherText = security::base64Encode(other->privateKeyDer);
  const std::string answer = answerFor("{\"temp\":20}");
  auto imports = [] { return security::RsaPrivateKeyCache::importCount(); };

  EXPECT_EQ(decrypt(answer), "{\"temp\":20}");
  // The baseline is taken after one decrypt so the key has surely been imported, whatever earlier
  // tests left in the cache.
  auto before = imports();
  EXPECT_EQ(decrypt(answer), "{\"temp\":20}");
  EXPECT_EQ(decrypt(answer), "{\"temp\":20}");
  EXPECT_EQ(imports(), before) << "the same key text must not import again";

  // A changed setting takes effect at once: the old key is not used for the new text.
  EXPECT_EQ(decryptResponse(answer, otherText), "");
  // A new text is imported once and not again when repeated, and going back to the first text
  // imports it again. So only the key for the latest text is kept.
  EXPECT_EQ(imports(), before + 1);
  EXPECT_EQ(decryptResponse(answer, otherText), "");
  EXPECT_EQ(imports(), before + 1);
  EXPECT_EQ(decrypt(answer), "{\"temp\":20}");
  EXPECT_EQ(imports(), before + 2);

  // A text that does not import is not kept in place of the good key's.
  EXPECT_EQ(decryptResponse(answer, "!!!!"), "");
  // After a failed import, the good key text still decrypts.
  EXPECT_EQ(decrypt(answer), "{\"temp\":20}");
}

}  // namespace
}  // namespace corvane::shared

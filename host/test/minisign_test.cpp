// Signatures made by Debian's minisign with keys this test creates.
#include "lib/minisign.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace zel::minisign {
namespace {

// Each test gets two fresh key pairs and a package on disk. The second pair supplies signatures
// and keys that are well formed but belong to someone else.
class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::make_temp_dir("minisign");
    std::tie(pub_, sec_) = test::make_key_pair(dir_, "release");
    std::tie(other_pub_, other_sec_) = test::make_key_pair(dir_, "other");
    data_ = "#!/bin/sh\necho new version\n";
    // A zero byte and, below, bytes that are not UTF-8 make verification depend on the real length
    // and raw content.
    data_.push_back('\0');
    data_ += "binary tail \xff\xfe";
    test::write_file(dir_ + "/package", data_);
  }
  // Signs the package file with the given secret key. Each call writes the same signature file, so
  // the text is returned and earlier signatures stay usable.
  std::string sign(const std::string& secret, const std::vector<std::string>& extra = {}) {
    const std::string sig = dir_ + "/package.minisig";
    std::vector<std::string> args{"-S", "-s", secret, "-m", dir_ + "/package", "-x", sig, "-t", "release 3.0.10"};
    args.insert(args.end(), extra.begin(), extra.end());
    test::minisign(args);
    return test::read_file(sig);
  }
  std::string dir_, pub_, sec_, other_pub_, other_sec_, data_;
};

TEST_F(Minisign, VerifiesPrehashedAndLegacySignatures) {
  const PublicKey key = parse_public_key(test::read_file(pub_));
  // Skips the comment line and decodes the next one: 74 bytes of algorithm, key id and signature
  // make 100 base64 characters, and the first two bytes name the algorithm.
  auto algorithm = [](const std::string& sig) {
    return base64_decode(sig.substr(sig.find('\n') + 1, 100)).substr(0, 2);
  };
  const std::string prehashed = sign(sec_);
  EXPECT_EQ(algorithm(prehashed), "ED");
  // verify returns the trusted comment, so this also proves that the comment was authenticated.
  EXPECT_EQ(verify(key, prehashed, data_), "release 3.0.10");
  const std::string legacy = sign(sec_, {"-l"});
  EXPECT_EQ(algorithm(legacy), "Ed");
  EXPECT_EQ(verify(key, legacy, data_), "release 3.0.10");
}

TEST_F(Minisign, PublicKeyAsBase64OfTheKeyFileOrItsKeyLine) {
  const std::string file = test::read_file(pub_);
  const PublicKey a = parse_public_key(file);
  // Dropping everything through the first newline leaves the bare key line.
  const PublicKey b = parse_public_key(file.substr(file.find('\n') + 1));
  EXPECT_EQ(a.key, b.key);
  EXPECT_EQ(a.key_id, b.key_id);
  EXPECT_EQ(test::base64(file).size(), 152u);
  // The same round trip as for the updater's pubkey setting, which holds the whole key file in
  // base64.
  EXPECT_EQ(parse_public_key(base64_decode(test::base64(file))).key, a.key);
}

TEST_F(Minisign, RefusesWhatDoesNotVerify) {
  const PublicKey key = parse_public_key(test::read_file(pub_));
  const std::string good = sign(sec_);
  const std::string foreign = sign(other_sec_);
  auto expect_error = [&](const std::string& sig, const std::string& data, const char* message) {
    try {
      verify(key, sig, data);
      ADD_FAILURE() << "accepted: " << message;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), message);
    }
  };
  // Data and signature belong together here; the key id alone gives the mismatch away.
  expect_error(foreign, data_, "the signature was made with a different key");
  std::string changed = data_;
  // Flips one bit, turning the b of /bin into c, while the length stays the same.
  changed[3] ^= 1;
  expect_error(good, changed, "signature verification failed");
  std::string comment = good;
  // Both texts are 14 characters long. The package signature still holds, so only the separate
  // signature over the comment can catch this.
  comment.replace(comment.find("release 3.0.10"), 14, "release 9.9.99");
  expect_error(comment, data_, "trusted comment verification failed");
  expect_error("garbage", data_, "malformed signature");
  // The package signature is complete in this remainder, but a file without its trusted comment is
  // refused.
  expect_error(good.substr(0, good.find("trusted comment")), data_, "malformed signature");

  // The same key id with another key's bytes still fails on the signature itself.
  PublicKey other = parse_public_key(test::read_file(other_pub_));
  // Gets past the key id comparison, so the failure has to come from the signature check.
  other.key_id = key.key_id;
  EXPECT_THROW(verify(other, good, data_), Error);
}

TEST(MinisignKeys, MalformedPublicKeys) {
  // AAAA is valid base64 but decodes to only three bytes, too few for a key.
  for (const char* bad : {"", "not base64!", "untrusted comment: x\nAAAA\n", "a\nb\nc\n"}) {
    EXPECT_THROW(parse_public_key(bad), Error) << bad;
  }
}

}  // namespace
}  // namespace zel::minisign

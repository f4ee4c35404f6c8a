/*
 * Checks minisign signatures with libsodium and returns the signed comment that comes with them. A
 * caller first turns key text into a PublicKey with parse_public_key, then passes it to verify
 * with the signature text and the data. Both split their input into lines and decode the base64
 * ones, and every failure is reported by throwing Error, so a normal return from verify means that
 * the data and the comment both matched the key.
 */
#include "lib/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace zel::minisign {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
// The trailing space belongs to the prefix: what follows it is exactly the text that the global
// signature covers.
constexpr std::string_view kTrusted = "trusted comment: ";

void ensure_sodium() {
  // Runs once per process. sodium_init returns 1 when the library was already initialised, so only
  // a negative result is a failure.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw Error("libsodium could not be initialised");
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Splits on \n and drops one \r per line. Blank lines at the end are removed, so a final newline
// doesn't change the count that callers check, while inner blank lines stay and keep their index.
// The views point into text, which must outlive them.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  while (!out.empty() && trim(out.back()).empty()) out.pop_back();
  return out;
}

}  // namespace

std::string base64_decode(std::string_view text) {
  ensure_sodium();
  text = trim(text);
  // Room for the largest possible result: 56 characters reserve 45 bytes for the 42 of a public
  // key. The string is cut to the real length after decoding.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character it can't decode and still reports
  // success, so end must be compared with the end of the text to reject trailing junk.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    throw Error("malformed base64");
  }
  out.resize(len);
  return out;
}

PublicKey parse_public_key(std::string_view text) {
  const auto ls = lines(text);
  std::string_view b64;
  if (ls.size() == 1) {
    b64 = ls[0];
  } else if (ls.size() == 2 && ls[0].substr(0, kUntrusted.size()) == kUntrusted) {
    b64 = ls[1];
  } else {
    throw Error("malformed public key");
  }
  std::string raw;
  try {
    raw = base64_decode(b64);
  } catch (const Error&) {
    throw Error("malformed public key");
  }
  // 2 algorithm bytes, 8 of key id and 32 of Ed25519 key make 42.
  if (raw.size() != 42 || raw[0] != 'E' || raw[1] != 'd') throw Error("malformed public key");
  PublicKey key;
  std::memcpy(key.key_id.data(), raw.data() + 2, 8);
  std::memcpy(key.key.data(), raw.data() + 10, 32);
  return key;
}

std::string verify(const PublicKey& key, std::string_view signature_text, std::string_view data) {
  ensure_sodium();
  const auto ls = lines(signature_text);
  if (ls.size() != 4 || ls[0].substr(0, kUntrusted.size()) != kUntrusted ||
      ls[2].substr(0, kTrusted.size()) != kTrusted) {
    throw Error("malformed signature");
  }
  std::string sig, global;
  try {
    sig = base64_decode(ls[1]);
    global = base64_decode(ls[3]);
  } catch (const Error&) {
    throw Error("malformed signature");
  }
  // 2 algorithm bytes, 8 of key id and a 64-byte signature make 74; the global signature is bare,
  // with no header.
  if (sig.size() != 74 || global.size() != crypto_sign_BYTES) throw Error("malformed signature");
  const bool prehashed = sig[0] == 'E' && sig[1] == 'D';
  const bool legacy = sig[0] == 'E' && sig[1] == 'd';
  if (!prehashed && !legacy) throw Error("unsupported signature algorithm");
  // The id is only a label, compared first to give a clearer error than a failed verification
  // would.
  if (std::memcmp(sig.data() + 2, key.key_id.data(), 8) != 0) {
    throw Error("the signature was made with a different key");
  }
  const auto* signature = reinterpret_cast<const unsigned char*>(sig.data() + 10);
  int rc;
  if (prehashed) {
    // "ED" signs the 64-byte BLAKE2b hash of the data, "Ed" the data itself. The digest size is
    // part of the hash parameters, so another length would give a different hash and fail.
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                       0);
    rc = crypto_sign_verify_detached(signature, digest, sizeof digest, key.key.data());
  } else {
    rc = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                     key.key.data());
  }
  if (rc != 0) throw Error("signature verification failed");
  const std::string trusted(ls[2].substr(kTrusted.size()));
  // The global signature covers the 64 raw signature bytes followed by the comment, which ties the
  // comment to this signature: one copied from another signature fails here.
  std::string signed_comment(sig.data() + 10, crypto_sign_BYTES);
  signed_comment += trusted;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global.data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                  key.key.data()) != 0) {
    throw Error("trusted comment verification failed");
  }
  return trusted;
}

}  // namespace zel::minisign

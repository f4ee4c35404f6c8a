/*
 * Finds, unpacks and labels the web app's files held in the executable. resolve maps a request
 * path to a table entry through find_entry, then takes the MIME type from that entry's path and
 * decompresses its body. Nothing is cached, so each resolved request is decompressed anew.
 */
#include "lib/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace zel::assets {

// Binary search, so the entries must be sorted by the bytes of their path; an unsorted table would
// make existing files seem missing.
const AssetEntry* find_entry(const EmbeddedAssets& table, std::string_view path) {
  const AssetEntry* begin = table.entries;
  const AssetEntry* end = table.entries + table.count;
  const AssetEntry* it =
      std::lower_bound(begin, end, path, [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  // lower_bound gives the first path not less than the wanted one, which may be a different, later
  // path.
  if (it != end && it->path == path) return it;
  return nullptr;
}

std::string mime_type_for(std::string_view path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html"},        {".htm", "text/html"},
      {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"},
      {".map", "application/json"},  {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
      {".webp", "image/webp"},       {".avif", "image/avif"},
      {".ico", "image/x-icon"},      {".woff", "font/woff"},
      {".woff2", "font/woff2"},      {".ttf", "font/ttf"},
      {".otf", "font/otf"},          {".txt", "text/plain"},
      {".xml", "application/xml"},   {".pdf", "application/pdf"},
      {".mp3", "audio/mpeg"},        {".wav", "audio/wav"},
      {".mp4", "video/mp4"},         {".webm", "video/webm"},
  };
  const size_t slash = path.rfind('/');
  // Only the last segment is searched for a dot, so "/v1.2/readme" has no extension and becomes
  // application/octet-stream. In "app.js.map" the last dot counts, which gives ".map".
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot));
  // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
  // which it does not accept.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [e, type] : kTypes) {
    if (ext == e) return type;
  }
  return "application/octet-stream";
}

std::string decompress(const EmbeddedAssets& table, const AssetEntry& entry) {
  std::string out(entry.size, '\0');
  size_t decoded = entry.size;
  if (entry.size == 0) return out;
  const auto result = BrotliDecoderDecompress(entry.compressed_size, table.blob + entry.offset, &decoded,
                                              reinterpret_cast<uint8_t*>(out.data()));
  // The decoder must fill exactly the size recorded in the table; a shorter result counts as
  // corrupt too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.size) {
    throw std::runtime_error(std::string("corrupt embedded asset ") + entry.path);
  }
  return out;
}

std::optional<Asset> resolve(const EmbeddedAssets& table, std::string_view request_path) {
  std::string path(request_path.empty() ? "/" : request_path);
  // The leading slash matches the table's paths and guarantees that rfind('/') further down finds
  // something.
  if (path.front() != '/') path.insert(path.begin(), '/');
  const AssetEntry* entry = nullptr;
  if (path.back() == '/') {
    entry = find_entry(table, path + "index.html");
  } else {
    entry = find_entry(table, path);
    if (!entry) entry = find_entry(table, path + "/index.html");
  }
  if (!entry) {
    const std::string_view last = std::string_view(path).substr(path.rfind('/') + 1);
    // For "/t/5" without an entry the last segment "5" has no dot, so the app's start page is
    // served and can handle the route. A missing "/x.png" stays not found, so a broken image link
    // does not receive HTML.
    if (last.find('.') == std::string_view::npos) entry = find_entry(table, "/index.html");
  }
  if (!entry) return std::nullopt;
  // The type follows the entry found, not the request, so "/t/5" served from /index.html is
  // text/html.
  return Asset{entry->path, mime_type_for(entry->path), decompress(table, *entry)};
}

}  // namespace zel::assets

// Front-end assets carried inside the executable, brotli-compressed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zel::assets {

struct AssetEntry {
  const char* path;  // "/index.html"
  size_t offset;     // into the blob
  size_t compressed_size;
  size_t size;
};

// The table the build generates (see tools/pack_assets.cpp); entries sorted by path.
struct EmbeddedAssets {
  const unsigned char* blob;
  const AssetEntry* entries;
  size_t count;
};

struct Asset {
  std::string path;  // the entry actually served
  std::string mime;
  std::string body;  // decompressed
};

const AssetEntry* find_entry(const EmbeddedAssets& table, std::string_view path);

// MIME type by file extension; unknown types are application/octet-stream.
std::string mime_type_for(std::string_view path);

// Resolves a request path (no query or fragment) to the asset to serve: the file
// itself, "/" and folders to index.html, and any unknown path whose last segment has
// no extension to /index.html (client-side routes). Empty when nothing matches.
std::optional<Asset> resolve(const EmbeddedAssets& table, std::string_view request_path);

// Decompresses one entry; throws std::runtime_error on corrupt data.
std::string decompress(const EmbeddedAssets& table, const AssetEntry& entry);

}  // namespace zel::assets

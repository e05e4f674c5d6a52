#include "renderer/Renderer_PictureLevels.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "pal/PAL_OutsideFile.h"
#include "renderer/Internal_TexelRuns.h"
#include "pal/PAL_System.h"
#include "renderer/Renderer_Picture.h"

namespace Renderer {

namespace {

// One chain per resolved path and limits: a file that changes replaces its
// chain instead of adding one.
struct Key {
  std::string path;
  bool mipmaps = false;
  bool nonPowerOfTwo = false;
  std::uint32_t maxSize = 0;
  bool operator<(const Key& other) const {
    return std::tie(path, mipmaps, nonPowerOfTwo, maxSize) <
           std::tie(other.path, other.mipmaps, other.nonPowerOfTwo, other.maxSize);
  }
};

// A kept chain: the levels' shape and their bytes as texel runs. The
// textures made from a chain hold OpenGL's copy of its levels; keeping the
// levels whole as well would hold every picture twice while it is shown.
struct Packed {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
  std::vector<std::size_t> offsets;
  std::size_t byteCount = 0;
  std::shared_ptr<const AlphaCells> alphaCells;
  std::vector<std::uint8_t> texelRuns;  // every level, one after the other
};

struct Kept {
  std::vector<std::uint8_t> file;  // the bytes the chain was made from
  // Shared so that a chain is unpacked outside the store's lock, and stays
  // whole when the store forgets it meanwhile.
  std::shared_ptr<const Packed> packed;
  std::uint64_t lastUse = 0;
};

struct Store {
  std::mutex mutex;
  std::map<Key, Kept> kept;
  std::size_t keptBytes = 0;          // of texel runs
  std::size_t keptLevelBytes = 0;     // of the levels they unpack to
  std::uint64_t uses = 0;
  std::uint64_t made = 0;
  std::uint64_t reused = 0;
};

Store& GetStore() {
  static Store store;
  return store;
}

std::shared_ptr<const PictureLevels> MakeLevels(RgbaImage picture, bool mipmaps, bool nonPowerOfTwo,
                                                std::uint32_t maxSize) {
  auto levels = std::make_shared<PictureLevels>();
  levels->width = picture.width;
  levels->height = picture.height;
  levels->sizes = ComputeLevelSizes(picture.width, picture.height, mipmaps, nonPowerOfTwo, maxSize);
  std::size_t total = 0, largestScaled = 0;
  for (const auto& [w, h] : levels->sizes) {
    const std::size_t size = static_cast<std::size_t>(w) * h * 4;
    levels->offsets.push_back(total);
    total += size;
    if (w != picture.width || h != picture.height) largestScaled = std::max(largestScaled, size);
  }
  // Every level is scaled from the picture itself, never from the level
  // before it: the bytes are those of ScalePicture at each size. The level
  // bytes are written whole, so neither buffer is cleared first.
  std::unique_ptr<std::uint8_t[]> scaled(largestScaled > 0 ? new std::uint8_t[largestScaled] : nullptr);
  levels->bytes.reset(new std::uint8_t[std::max<std::size_t>(total, 4)]);
  levels->byteCount = total;
  for (std::size_t level = 0; level < levels->sizes.size(); ++level) {
    const auto [w, h] = levels->sizes[level];
    const std::uint8_t* from = picture.pixels.data();
    if (w != picture.width || h != picture.height) {
      ScalePictureInto(picture, w, h, scaled.get());
      from = scaled.get();
    }
    ConvertPictureRows(from, w, h, levels->bytes.get() + levels->offsets[level]);
  }
  auto cells = std::make_shared<AlphaCells>();
  for (std::size_t level = 0; level < levels->sizes.size(); ++level) {
    cells->AddLevel(levels->GetLevel(level), levels->sizes[level].first, levels->sizes[level].second);
  }
  levels->alphaCells = std::move(cells);
  return levels;
}

// The chain's shape, everything but its bytes, between its two forms.
template <typename From, typename To>
void CopyShape(const From& from, To& to) {
  to.width = from.width;
  to.height = from.height;
  to.sizes = from.sizes;
  to.offsets = from.offsets;
  to.byteCount = from.byteCount;
  to.alphaCells = from.alphaCells;
}

std::shared_ptr<const Packed> Pack(const PictureLevels& levels) {
  auto packed = std::make_shared<Packed>();
  CopyShape(levels, *packed);
  packed->texelRuns = PackTexelRuns(levels.bytes.get(), levels.byteCount / 4);
  return packed;
}

// Null when the runs do not unpack to the chain's bytes, which would be a
// fault of the store: the caller then decodes the file afresh.
std::shared_ptr<const PictureLevels> Unpack(const Packed& packed) {
  auto levels = std::make_shared<PictureLevels>();
  CopyShape(packed, *levels);
  levels->bytes.reset(new std::uint8_t[std::max<std::size_t>(packed.byteCount, 4)]);
  if (!UnpackTexelRuns(packed.texelRuns, levels->bytes.get(), packed.byteCount / 4)) return nullptr;
  return levels;
}

void Forget(Store& store, std::map<Key, Kept>::iterator kept) {
  store.keptBytes -= kept->second.packed->texelRuns.size();
  store.keptLevelBytes -= kept->second.packed->byteCount;
  store.kept.erase(kept);
}

// Drops the chains asked for least recently until the store holds at most
// limit bytes.
void Trim(Store& store, std::size_t limit) {
  while (store.keptBytes > limit && !store.kept.empty()) {
    auto oldest = store.kept.begin();
    for (auto it = store.kept.begin(); it != store.kept.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    Forget(store, oldest);
  }
}

}  // namespace

std::shared_ptr<const PictureLevels> GetPictureLevels(std::string_view name, bool mipmaps, bool nonPowerOfTwo,
                                                      std::uint32_t maxSize, PAL::PictureError* error) {
  if (error) *error = PAL::PictureError::None;
  const std::optional<PAL::PictureFormat> format = GetPictureFormat(name);
  if (!format) return nullptr;
  Key key{PAL::ResolvePath(name), mipmaps, nonPowerOfTwo, maxSize};
  std::vector<std::uint8_t> file;
  if (!PAL::ReadOutsideFile(key.path, PAL::kMaxPictureFileBytes, file)) {
    if (error) *error = PAL::PictureError::CannotOpen;
    return nullptr;
  }

  Store& store = GetStore();
  std::shared_ptr<const Packed> kept;
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    auto found = store.kept.find(key);
    if (found != store.kept.end() && found->second.file == file) {
      found->second.lastUse = ++store.uses;
      kept = found->second.packed;
    }
  }
  if (kept) {
    if (std::shared_ptr<const PictureLevels> levels = Unpack(*kept)) {
      std::lock_guard<std::mutex> lock(store.mutex);
      ++store.reused;
      return levels;
    }
  }

  RgbaImage picture;
  if (!DecodePictureFileBytes(*format, file, picture, error)) return nullptr;
  std::shared_ptr<const PictureLevels> levels = MakeLevels(std::move(picture), mipmaps, nonPowerOfTwo, maxSize);
  std::shared_ptr<const Packed> packed = Pack(*levels);

  std::lock_guard<std::mutex> lock(store.mutex);
  ++store.made;
  auto found = store.kept.find(key);
  if (found != store.kept.end()) Forget(store, found);
  const std::size_t size = packed->texelRuns.size();
  if (size <= kPictureLevelsKeptBytes) {
    Trim(store, kPictureLevelsKeptBytes - size);
    store.keptBytes += size;
    store.keptLevelBytes += packed->byteCount;
    store.kept.emplace(std::move(key), Kept{std::move(file), std::move(packed), ++store.uses});
  }
  return levels;
}

PictureLevelsCounts GetPictureLevelsCounts() {
  Store& store = GetStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  return PictureLevelsCounts{store.made, store.reused, store.kept.size(), store.keptBytes, store.keptLevelBytes};
}

void ForgetPictureLevels() {
  Store& store = GetStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.kept.clear();
  store.keptBytes = 0;
  store.keptLevelBytes = 0;
}

}  // namespace Renderer

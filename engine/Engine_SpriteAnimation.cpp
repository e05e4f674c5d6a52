/*
 * Holds one sprite strip and turns a frame index into the matrix that moves a unit quad's texture
 * coordinates onto that frame's cell. Save writes the frames, the names, the loop range and the
 * frame size in a fixed order, and Load reads the same order into locals, checks them and only
 * then replaces the members. Drawing goes through FrameTextureMatrix, which keeps the last matrix
 * and calls GetFrameTextureMatrix only when the frame or the texture size differs.
 */
#include "engine/Engine_SpriteAnimation.h"

#include "engine/Engine_Application.h"

namespace Engine {

HVX_REGISTER_CLASS(SpriteAnimation, "Engine::SpriteAnimation")

SpriteAnimation::SpriteAnimation() = default;

// The loop end is an inclusive index, so three frames give the range 0 to 2. Without frames both
// ends are 0, the one range Load accepts for an empty strip.
SpriteAnimation::SpriteAnimation(Core::SmartPtr<Renderer::ITexture> texture, std::int32_t frameWidth,
                                 std::int32_t frameHeight, const std::vector<SpriteFrame>& frames)
    : frames_(frames),
      texture_(std::move(texture)),
      loopStart_(0),
      loopEnd_(frames.empty() ? 0 : static_cast<std::uint32_t>(frames.size() - 1)),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight) {}

SpriteAnimation::~SpriteAnimation() = default;

Core::Object* SpriteAnimation::Clone() const { return HVX_NEW SpriteAnimation(*this); }

// An empty name passes, and Load takes it to mean that there is no texture.
bool SpriteAnimation::IsBareFileName(const Core::String& name) {
  if (name.find('/') != Core::String::npos || name.find('\\') != Core::String::npos) return false;
  if (name.find(':') != Core::String::npos) return false;  // drive letters
  return name != "." && name != "..";
}

// Load depends on this order and on these widths. Each frame takes 12 bytes: two 32-bit integers
// and one float.
void SpriteAnimation::Save(Core::File& file) {
  Core::WriteU32(file, static_cast<std::uint32_t>(frames_.size()));
  for (const SpriteFrame& frame : frames_) {
    Core::WriteU32(file, frame.column);
    Core::WriteU32(file, frame.row);
    Core::WriteF32(file, frame.delay);
  }
  file << name_;
  file << (texture_ ? Core::GetFileName(texture_->GetFileName()) : Core::String());
  Core::WriteU32(file, loopStart_);
  Core::WriteU32(file, loopEnd_);
  Core::WriteI32(file, frameWidth_);
  Core::WriteI32(file, frameHeight_);
}

void SpriteAnimation::Load(Core::File& file) {
  // The 12 is the size of one stored frame as Save writes it.
  const std::uint32_t count = file.ReadCount(kMaxFrames, 12);
  std::vector<SpriteFrame> frames;
  frames.reserve(count);
  for (std::uint32_t i = 0; i < count && !file.Failed(); ++i) {
    SpriteFrame frame;
    frame.column = Core::ReadU32(file);
    frame.row = Core::ReadU32(file);
    frame.delay = Core::ReadF32(file);
    frames.push_back(frame);
  }
  Core::String name;
  Core::String textureName;
  file >> name >> textureName;
  const std::uint32_t loopStart = Core::ReadU32(file);
  const std::uint32_t loopEnd = Core::ReadU32(file);
  const std::int32_t frameWidth = Core::ReadI32(file);
  const std::int32_t frameHeight = Core::ReadI32(file);
  if (file.Failed()) return;

  // The update walks the loop range as frame indices.
  const bool loopValid = frames.empty() ? (loopStart == 0 && loopEnd == 0)
                                        : (loopStart <= loopEnd && loopEnd < frames.size());
  // Checked while everything is still in locals, so a refused stream leaves the animation as it
  // was. With four frames the range 1 to 3 passes, while 1 to 4 and 3 to 1 are refused.
  if (!loopValid || !IsBareFileName(textureName)) {
    file.SetFailed();
    return;
  }

  Core::SmartPtr<Renderer::ITexture> texture;
  if (!textureName.empty()) {
    const RenderingApplication* application = RenderingApplication::GetInstance();
    const Core::String folder = application ? application->GetDataFolder() : Core::String();
    // Without a data folder the name is taken as it stands, never from the
    // root of the file system.
    texture = Renderer::GetTexture(folder.empty() ? textureName : folder + "\\" + textureName, true);
  }
  frames_ = std::move(frames);
  name_ = std::move(name);
  texture_ = std::move(texture);
  loopStart_ = loopStart;
  loopEnd_ = loopEnd;
  frameWidth_ = frameWidth;
  frameHeight_ = frameHeight;
  // The frame size is not part of what the kept matrix is compared by, so a matrix from before the
  // load could otherwise be returned for the new frames.
  keptValid_ = false;
}

const Math::Matrix4x4& SpriteAnimation::FrameTextureMatrix(std::uint32_t frameIndex) const {
  static const Math::Matrix4x4 identity;
  // The identity cases of GetFrameTextureMatrix need no texture size.
  if (frameIndex >= frames_.size() || !texture_) return identity;
  const std::uint32_t width = texture_->GetWidth();
  const std::uint32_t height = texture_->GetHeight();
  // The texture's size is compared too, because the scale and the offset are both fractions of it.
  if (!keptValid_ || keptFrame_ != frameIndex || keptWidth_ != width || keptHeight_ != height) {
    keptMatrix_ = GetFrameTextureMatrix(frameIndex);
    keptFrame_ = frameIndex;
    keptWidth_ = width;
    keptHeight_ = height;
    keptValid_ = true;
  }
  return keptMatrix_;
}

Math::Matrix4x4 SpriteAnimation::GetFrameTextureMatrix(std::uint32_t frameIndex) const {
  const SpriteFrame* frame = GetFrame(frameIndex);
  if (!frame || !texture_) return Math::IdentityMatrix();
  const std::uint32_t textureWidth = texture_->GetWidth();
  const std::uint32_t textureHeight = texture_->GetHeight();
  const float su = textureWidth ? static_cast<float>(static_cast<double>(frameWidth_) / textureWidth) : 0.0f;
  const float sv = textureHeight ? static_cast<float>(static_cast<double>(frameHeight_) / textureHeight) : 0.0f;
  // The mask keeps the low 8 bits, so column 258 selects the same cell as column 2.
  const float column = static_cast<float>(frame->column & 0xFFu);
  const float row = static_cast<float>(frame->row & 0xFFu);
  // TranslationMatrix(su * column, sv * row, 0) * ScaleMatrix(su, sv, 1),
  // written out: with every factor finite and not negative, each element of
  // that product is one of its terms plus zeros, so this is it to the bit
  // (every sprite asks for it every frame it is drawn).
  Math::Matrix4x4 out;
  // A 64 x 32 frame on a 256 x 128 texture gives a scale of 0.25 both ways; column 2, row 1 then
  // starts at (0.5, 0.25).
  out.m[0] = su;
  out.m[5] = sv;
  out.m[12] = su * column;
  out.m[13] = sv * row;
  return out;
}

}  // namespace Engine

/*
 * Draws a skinned picture as a set of textured quads that can be resized without reading the skin
 * again. ApplyFrame turns the current frame into part sizes, texture coordinates and borders, and
 * LayoutParts then places the parts from the position, so the two run in that order. Setters
 * change one value, redo only the steps that depend on it and mark the image dirty. Draw prepares
 * the quads again when the image is dirty or the clip changed, and otherwise queues the ones it
 * already has. Save and Load stream the laid-out parts themselves along with the frames.
 */
#include "gui/Gui_GuiImage.h"

#include <cstdio>

#include "core/Core_File.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_ResourceFolders.h"
#include "renderer/Renderer_Texture.h"
#include "gui/Internal_Streams.h"
#include "pal/PAL_System.h"

namespace GUI {

using Internal::kMaxPathLength;

HVX_REGISTER_CLASS(GuiImage, "GUI::GuiImage")

GuiImage::GuiImage() : width_(32.0f), height_(32.0f) {}

// The size is stored first because ApplyFrame reads it. An empty path leaves the contexts null,
// which is how Draw recognises an image without a skin.
GuiImage::GuiImage(const Core::String& skinPath, float width, float height) : skinPath_(skinPath) {
  width_ = width;
  height_ = height;
  if (skinPath_.empty()) return;
  ReadSkin(skinPath_);
  ApplyFrame();
  MakeContexts();
  LayoutParts();
  dirty_ = 1;
}

GuiImage::GuiImage(const Core::String& skinPath, const GuiImage& source) : skinPath_(skinPath) {
  width_ = source.width_;
  height_ = source.height_;
  if (!skinPath_.empty()) ReadSkin(skinPath_);
  visible_ = source.visible_;
  opacity_ = source.opacity_;
  depth_ = source.depth_;
  modulationColor_ = source.modulationColor_;
  // The frame is chosen before ApplyFrame reads it. A source at frame 3 copied onto a skin with
  // two frames leaves currentFrame_ at 0.
  if (source.currentFrame_ < frames_.size()) currentFrame_ = source.currentFrame_;
  ApplyFrame();
  if (!skinPath_.empty()) MakeContexts();
  LayoutParts();
  dirty_ = 1;
}

GuiImage::~GuiImage() = default;

Core::Object* GuiImage::Create() { return HVX_NEW GuiImage(); }

Core::SmartPtr<GuiImage> GuiImage::CloneWithSkin(const Core::String& skinPath) const {
  return Core::SmartPtr<GuiImage>(HVX_NEW GuiImage(skinPath, *this));
}

// LoadPicture builds its path from the skinPath_ member, not from the argument, so the member must
// be set before this is called.
void GuiImage::ReadSkin(const Core::String& skinPath) {
  const bool framesRead = LoadSkinFile(skinPath, frames_);
  // A skin without its picture still draws with the texture service's
  // fallback, but the load is reported as failed.
  const Core::String picture = skinPath + ".png";
  const bool pictureFound = PAL::FileExists(PAL::ResolvePath(Core::ToStdString(picture)));
  if (!pictureFound) {
    std::fprintf(stderr, "GUI: missing skin picture %s\n", PAL::ShownPath(picture).c_str());
  }
  LoadPicture();
  loaded_ = framesRead && pictureFound;
}

void GuiImage::LoadPicture() {
  texture_ = Renderer::GetTexture(skinPath_ + ".png", false);
  textureWidth_ = texture_ ? static_cast<float>(texture_->GetWidth()) : 0.0f;
  textureHeight_ = texture_ ? static_cast<float>(texture_->GetHeight()) : 0.0f;
}

// New contexts hold no prepared quads, so each caller also sets dirty_ before the next Draw.
void GuiImage::MakeContexts() {
  for (auto& context : contexts_) context = HVX_NEW ImageRenderContext();
}

void GuiImage::ApplyFrame() {
  // Without frames there is no record to read: the parts stay as they are
  // (empty for a new image), so nothing is drawn.
  if (currentFrame_ >= frames_.size()) return;
  ApplySkinFrame(frames_[currentFrame_], width_, height_, textureWidth_, textureHeight_, parts_, borders_);
}

void GuiImage::LayoutParts() { LayoutSkinParts(position_, width_, height_, borders_, parts_); }

// An index past the end is ignored and the current frame stays: with three frames, 3 changes
// nothing.
void GuiImage::SetFrame(std::uint32_t index) {
  if (index >= frames_.size() || index == currentFrame_) return;
  currentFrame_ = index;
  ApplyFrame();
  LayoutParts();
  dirty_ = 1;
}

// A new size changes both the part sizes and their positions, so both steps run again.
void GuiImage::SetWidth(float width) {
  if (width == width_) return;
  width_ = width;
  ApplyFrame();
  LayoutParts();
  dirty_ = 1;
}

void GuiImage::SetHeight(float height) {
  if (height == height_) return;
  height_ = height;
  ApplyFrame();
  LayoutParts();
  dirty_ = 1;
}

// Moving leaves sizes and texture coordinates valid, so only the layout is redone.
void GuiImage::SetPosition(const Math::Vector2D& position) {
  if (position == position_) return;
  position_ = position;
  LayoutParts();
  dirty_ = 1;
}

// Depth, like opacity and colour, does not touch the layout; it reaches the quads when Draw
// prepares them again.
void GuiImage::SetDepth(float depth) {
  if (depth == depth_) return;
  depth_ = depth;
  dirty_ = 1;
}

void GuiImage::SetOpacity(float opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  dirty_ = 1;
}

void GuiImage::SetModulationColor(const Math::Color& color) {
  if (color == modulationColor_) return;
  modulationColor_ = color;
  dirty_ = 1;
}

// A hidden image returns before the dirty flag is tested, so changes made while it is hidden are
// kept for the next visible Draw.
void GuiImage::Draw(const NRectangle& clip) {
  if (!visible_) return;
  // An image that was never given a skin has nothing to draw.
  if (!contexts_[0]) return;
  Graphics* graphics = Graphics::GetInstance();
  if (!graphics) return;
  // The clip is worked into the prepared quads, so a different one makes them stale.
  if (clip != lastClip_) {
    lastClip_ = clip;
    dirty_ = 1;
  }
  if (dirty_) {
    // The drawing state is shared with other users of Graphics, so every value the quads need is
    // set before they are prepared.
    graphics->Reset();
    graphics->SetClipRectangle(clip);
    graphics->SetDepth(depth_);
    graphics->SetOpacity(opacity_);
    graphics->SetModulationColor(modulationColor_);
    for (unsigned k = 0; k < kSkinPartCount; ++k) graphics->PrepareImage(contexts_[k], parts_[k], texture_);
    dirty_ = 0;
  }
  // Queuing is per frame, so it happens even when nothing was prepared again; parts that are not
  // valid are skipped.
  for (unsigned k = 0; k < kSkinPartCount; ++k) {
    if (parts_[k].IsValid()) graphics->DrawImage(contexts_[k]);
  }
}

// The order of the fields must match Load exactly. Contexts and the dirty flag are not written,
// since Load makes them anew.
void GuiImage::Save(Core::File& file) {
  file << ToSavedPicturePath(skinPath_);
  for (const TRectangle& part : parts_) WriteTRectangle(file, part);
  Core::WriteF32(file, borders_.left);
  Core::WriteF32(file, borders_.right);
  Core::WriteF32(file, borders_.top);
  Core::WriteF32(file, borders_.bottom);
  Core::WriteF32(file, textureWidth_);
  Core::WriteF32(file, textureHeight_);
  Core::WriteU8(file, visible_);
  file << modulationColor_;
  Core::WriteF32(file, opacity_);
  Core::WriteF32(file, width_);
  Core::WriteF32(file, height_);
  Core::WriteF32(file, depth_);
  Math::WriteVector2D(file, position_);
  Core::WriteU32(file, currentFrame_);
  WriteSkinFrames(file, frames_);
  file << lastClip_;
}

void GuiImage::Load(Core::File& file) {
  Internal::StagedRecord record(file);
  Core::String path;
  file >> path;
  if (path.size() > kMaxPathLength) file.SetFailed();
  for (TRectangle& part : parts_) record.Read(part);
  for (float* value : {&borders_.left, &borders_.right, &borders_.top, &borders_.bottom, &textureWidth_,
                       &textureHeight_})
    record.Read(*value);
  record.Read(visible_);
  record.Read(modulationColor_);
  for (float* value : {&opacity_, &width_, &height_, &depth_}) record.Read(*value);
  record.Read(position_);
  record.Read(currentFrame_);
  // The path and the frames are read into locals and replace the members only once Commit
  // succeeds.
  std::vector<SkinRecord> frames;
  if (!ReadSkinFrames(file, frames)) file.SetFailed();
  record.Read(lastClip_);
  if (!record.Commit()) return;
  skinPath_ = FromSavedPicturePath(path);
  frames_ = std::move(frames);
  // The parts come from the stream; only the picture is loaded again.
  const float savedWidth = textureWidth_;
  const float savedHeight = textureHeight_;
  // LoadPicture overwrites the texture size with that of the picture just loaded, so the saved
  // size is put back afterwards to stay with the saved parts.
  if (!skinPath_.empty()) LoadPicture();
  textureWidth_ = savedWidth;
  textureHeight_ = savedHeight;
  MakeContexts();
  loaded_ = !skinPath_.empty();
  dirty_ = 1;
}

}  // namespace GUI

/*
 * Sorts the frames of a strip into a table indexed by state and chooses the face to draw from it.
 * A cut table is either empty or has a normal face, on which Pick falls back. States without a
 * frame stay empty and are passed over.
 */
#include "skin/state_pictures.h"

#include "gfx/image_strip.h"

namespace qlm::skin {

StatePictures StatePictures::Cut(const gfx::Bitmap32& strip,
                                 std::initializer_list<FaceState> order) {
  StatePictures p;
  const auto frames = gfx::CutStrip(strip, static_cast<int>(order.size()));
  // A strip that does not give the expected number of frames is refused whole, which also keeps
  // the index below in range.
  if (frames.size() != order.size()) return p;
  std::size_t i = 0;
  // The slot is the state's enum value, not its place in the strip: with {Normal, Hot, Disabled}
  // the third frame goes to slot 3.
  for (const FaceState state : order) p.faces_[static_cast<std::size_t>(state)] = frames[i++];
  if (!p.faces_[0]) p = {};  // a set without a normal face is no set
  return p;
}

StatePictures StatePictures::Cut(const std::optional<gfx::Bitmap32>& strip,
                                 std::initializer_list<FaceState> order) {
  return strip ? Cut(*strip, order) : StatePictures{};
}

const gfx::Bitmap32* StatePictures::Face(FaceState state) const {
  const auto& f = faces_[static_cast<std::size_t>(state)];
  return f ? &*f : nullptr;
}

gfx::Bitmap32* StatePictures::Face(FaceState state) {
  auto& f = faces_[static_cast<std::size_t>(state)];
  return f ? &*f : nullptr;
}

const gfx::Bitmap32* StatePictures::Pick(bool enabled, bool pressed, bool hot, bool focused,
                                         bool selected) const {
  // The order here is the ranking: a control both pressed and hot gets Pressed, or Hot when there
  // is no pressed face.
  const std::pair<bool, FaceState> preference[] = {{!enabled, FaceState::Disabled},
                                                   {pressed, FaceState::Pressed},
                                                   {hot, FaceState::Hot},
                                                   {selected, FaceState::Selected},
                                                   {focused, FaceState::Focused}};
  for (const auto& [in, state] : preference)
    if (in)
      if (const gfx::Bitmap32* f = Face(state)) return f;
  return Face(FaceState::Normal);
}

}  // namespace qlm::skin

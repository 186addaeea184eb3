/*
 * Keeps an image as palette indices and changes its storage as colours arrive. Drawing calls hand
 * their colour to SlotOf, which returns its index and may first widen the packing, drop unused
 * colours or switch to whole colours. That can change bits_ and renumber slots, so a slot has to
 * be fetched before bits_ is tested or a pixel is written, and an older slot is not to be kept
 * across another SlotOf call. Reading goes from the index to palette_ for colours, or to argb_ for
 * buffer values.
 */
#include "platform/backends/wayland/Indexed.h"

#include <algorithm>
#include <array>

#include "platform/shared/LinePixels.h"

namespace platform::wayland {

namespace {

constexpr int kWhole = 32;

// A packing of n bits has room for 2 to the power n colours, so 5 colours take 4 bits; 257 or more
// give kWhole, meaning no palette.
int BitsFor(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return colours <= 256 ? 8 : kWhole;
}

// Rounds up so that a last, partly filled byte is counted: 9 pixels at 1 bit give 16 / 8 = 2
// bytes.
std::size_t PackedBytes(std::size_t pixels, int bits) { return (pixels * bits + 7) / 8; }

// The product wraps at 32 bits and the shift leaves its top 6, so the result is 0 to 63 and fits
// found_'s 64 entries.
std::size_t HashOf(Colour c) { return (static_cast<uint32_t>(c) * 2654435761u) >> 26; }

}  // namespace

IndexedImage::IndexedImage(const PixelImage& image) {
  const std::size_t count = static_cast<std::size_t>(std::max(0, image.Width)) * std::max(0, image.Height);
  if (image.Pixels.size() < count) {
    Reset(image.Width, image.Height, 0);
    return;
  }
  // Its colours, sorted, until there are more than a palette holds.
  std::vector<Colour> colours;
  // Stops once a 257th colour is in, which is enough for BitsFor to choose whole colours.
  for (std::size_t i = 0; i < count && colours.size() <= 256; ++i) {
    const auto at = std::lower_bound(colours.begin(), colours.end(), image.Pixels[i]);
    if (at == colours.end() || *at != image.Pixels[i]) colours.insert(at, image.Pixels[i]);
  }
  width_ = image.Width;
  height_ = image.Height;
  bits_ = BitsFor(colours.size());
  if (bits_ == kWhole) {
    whole_.assign(image.Pixels.begin(), image.Pixels.begin() + static_cast<std::ptrdiff_t>(count));
    return;
  }
  SetPalette(std::move(colours));
  packed_.assign(PackedBytes(count, bits_), 0);
  for (std::size_t i = 0; i < count; ++i) {
    // The palette is still sorted here, so a binary search finds the slot; SlotOf later appends
    // colours unsorted and has to search linearly.
    const auto at = std::lower_bound(palette_.begin(), palette_.end(), image.Pixels[i]);
    Store(i, static_cast<unsigned>(at - palette_.begin()));
  }
}

void IndexedImage::Reset(int width, int height, Colour colour) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  bits_ = 8;  // it is to be drawn into, in more colours than a few
  SetPalette({colour});
  whole_.clear();
  whole_.shrink_to_fit();
  // Zero bytes are index 0, the palette's one colour, so this fills the image.
  packed_.assign(PackedBytes(static_cast<std::size_t>(width_) * height_, bits_), 0);
  packed_.shrink_to_fit();
}

unsigned IndexedImage::Index(std::size_t i) const {
  if (bits_ == 8) return packed_[i];
  // Widths of 1, 2 and 4 divide 8, so an index never straddles two bytes. Earlier pixels take the
  // lower bits: at 4 bits, pixel 3 starts at bit 12, the upper half of byte 1.
  const std::size_t bit = i * bits_;
  return (packed_[bit / 8] >> (bit % 8)) & ((1u << bits_) - 1);
}

void IndexedImage::Store(std::size_t i, unsigned index) {
  if (bits_ == 8) {
    packed_[i] = static_cast<uint8_t>(index);
    return;
  }
  const std::size_t bit = i * bits_;
  const unsigned mask = ((1u << bits_) - 1) << (bit % 8);
  uint8_t& byte = packed_[bit / 8];
  byte = static_cast<uint8_t>((byte & ~mask) | (index << (bit % 8) & mask));
}

// Builds the new form aside, as pixels are read with the old bits_ while they are written with the
// new. Slots keep their numbers; going to whole colours leaves the palette empty.
void IndexedImage::Repack(int bits) {
  const std::size_t count = static_cast<std::size_t>(width_) * height_;
  IndexedImage to;
  to.width_ = width_;
  to.height_ = height_;
  to.bits_ = bits;
  if (bits == kWhole) {
    to.whole_.resize(count);
    for (std::size_t i = 0; i < count; ++i) to.whole_[i] = palette_[Index(i)];
  } else {
    to.SetPalette(palette_);
    to.packed_.assign(PackedBytes(count, bits), 0);
    for (std::size_t i = 0; i < count; ++i) to.Store(i, Index(i));
  }
  *this = std::move(to);
}

// Renumbers the slots still in use without gaps, keeping their order: with slots 0 and 2 used of
// three, 2 becomes 1.
bool IndexedImage::DropUnused() {
  const std::size_t count = static_cast<std::size_t>(width_) * height_;
  std::array<bool, 256> used{};
  for (std::size_t i = 0; i < count; ++i) used[Index(i)] = true;
  std::array<unsigned, 256> moved{};
  std::vector<Colour> kept;
  for (std::size_t slot = 0; slot < palette_.size(); ++slot)
    if (used[slot]) {
      moved[slot] = static_cast<unsigned>(kept.size());
      kept.push_back(palette_[slot]);
    }
  if (kept.size() == palette_.size()) return false;
  for (std::size_t i = 0; i < count; ++i) Store(i, moved[Index(i)]);
  SetPalette(std::move(kept));
  return true;
}

// Forgets the found slots, as they may now name other colours. palette_ and argb_ have to keep the
// same length and order, since one index serves both.
void IndexedImage::SetPalette(std::vector<Colour> colours) {
  palette_ = std::move(colours);
  argb_.resize(palette_.size());
  std::transform(palette_.begin(), palette_.end(), argb_.begin(), Argb);
  found_.fill(-1);
}

unsigned IndexedImage::SlotOf(Colour colour) {
  if (bits_ == kWhole) return 0;
  const int16_t found = found_[HashOf(colour)];
  if (found >= 0 && static_cast<std::size_t>(found) < palette_.size() && palette_[found] == colour)
    return static_cast<unsigned>(found);
  const auto at = std::find(palette_.begin(), palette_.end(), colour);
  // The palette is full. Each way out leaves a free slot or whole colours, so the call below
  // repeats just once.
  if (at == palette_.end() && palette_.size() == 1u << bits_) {
    if (bits_ < 8) Repack(bits_ * 2);
    else if (!DropUnused()) Repack(kWhole);
    return SlotOf(colour);  // with room made, or kept whole
  }
  // Worked out before push_back, which may invalidate the iterator; for a new colour it is the old
  // size, the slot push_back fills.
  const auto slot = static_cast<int16_t>(at - palette_.begin());
  if (at == palette_.end()) {
    palette_.push_back(colour);
    argb_.push_back(Argb(colour));
  }
  found_[HashOf(colour)] = slot;
  return static_cast<unsigned>(slot);
}

Colour IndexedImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
  return bits_ == kWhole ? whole_[i] : palette_[Index(i)];
}

void IndexedImage::Set(int x, int y, Colour colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  FillRow(y, x, x + 1, colour);
}

void IndexedImage::FillRow(int y, int x0, int x1, Colour colour) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_);
  if (y < 0 || y >= height_ || x0 >= x1) return;
  // May turn the image to whole colours, so bits_ is tested after it.
  const unsigned slot = SlotOf(colour);
  const std::size_t row = static_cast<std::size_t>(y) * width_;
  if (bits_ == kWhole) {
    std::fill(whole_.begin() + static_cast<std::ptrdiff_t>(row + x0), whole_.begin() + static_cast<std::ptrdiff_t>(row + x1), colour);
    return;
  }
  for (std::size_t i = row + x0; i < row + x1; ++i) Store(i, slot);
}

bool IndexedImage::Line(int x1, int y1, int x2, int y2, Colour colour) {
  const int left = std::min(x1, x2), top = std::min(y1, y2), right = std::max(x1, x2), bottom = std::max(y1, y2);
  // Returning before SlotOf also keeps a colour that shows nowhere out of the palette.
  if (right < 0 || bottom < 0 || left >= width_ || top >= height_) return false;  // a pen off the box
  const unsigned slot = SlotOf(colour);  // first: room made for it may repack the image
  bool changed = false;
  if (bits_ == 8 && left >= 0 && top >= 0 && right < width_ && bottom < height_) {
    // A trail's segment, most often: no test a pixel.
    VisitLinePixels(x1, y1, x2, y2, [&](int x, int y) {
      uint8_t& at = packed_[static_cast<std::size_t>(y) * width_ + x];
      changed = changed || at != slot;
      at = static_cast<uint8_t>(slot);
    });
    return changed;
  }
  VisitLinePixels(x1, y1, x2, y2, [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
    if (bits_ == kWhole) {
      changed = changed || whole_[i] != colour;
      whole_[i] = colour;
    } else if (Index(i) != slot) {
      changed = true;
      Store(i, slot);
    }
  });
  return changed;
}

// Goes by colour, as the two palettes may number theirs differently.
void IndexedImage::Paste(const IndexedImage& other) {
  const int width = std::min(width_, other.width_), height = std::min(height_, other.height_);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Set(x, y, other.At(x, y));
}

namespace {

// Indices i0 .. i1 - 1 packed `Bits` a pixel, as their palette's values.
template <int Bits>
void Unpack(const uint8_t* packed, const uint32_t* palette, std::size_t i0, std::size_t i1, uint32_t* out) {
  constexpr unsigned kMask = (1u << Bits) - 1, kPerByte = 8 / Bits;
  for (std::size_t i = i0; i < i1; ++i) *out++ = palette[packed[i / kPerByte] >> (i % kPerByte * Bits) & kMask];
}

}  // namespace

void IndexedImage::ReadRow(int y, int x0, int x1, uint32_t* out) const {
  const std::size_t row = static_cast<std::size_t>(y) * width_, i0 = row + x0, i1 = row + x1;
  switch (bits_) {
    case 1: return Unpack<1>(packed_.data(), argb_.data(), i0, i1, out);
    case 2: return Unpack<2>(packed_.data(), argb_.data(), i0, i1, out);
    case 4: return Unpack<4>(packed_.data(), argb_.data(), i0, i1, out);
    case 8: return Unpack<8>(packed_.data(), argb_.data(), i0, i1, out);
    default:
      // Whole colours have no argb_ to look up, so each is converted here.
      std::transform(whole_.begin() + static_cast<std::ptrdiff_t>(i0), whole_.begin() + static_cast<std::ptrdiff_t>(i1), out, Argb);
  }
}

}  // namespace platform::wayland

// GIFs through the system's imaging codecs (WIC): the first frame's palette
// indices looked up in its palette, where the transparent index is the entry
// whose alpha is 0.
#include <windows.h>
#include <wincodec.h>

#include <vector>

#include "platform/shared/GifFile.h"

namespace platform {

namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class Com {
 public:
  Com() = default;
  // A copy would release the same reference twice.
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p_) p_->Release();
  }
  // For calls that hand back a new reference; use it only while the pointer is null, since an
  // interface already held would be overwritten without a release.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// Made once for the thread, which stays in its apartment for the whole run.
IWICImagingFactory* Factory() {
  // A failure is remembered too: the null stays, and later calls do not try again.
  static IWICImagingFactory* factory = [] {
    // CoCreateInstance needs COM initialized on this thread first.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* f = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&f))))
      return static_cast<IWICImagingFactory*>(nullptr);
    return f;
  }();
  return factory;
}

// Writes to out only at the very end, so a false return leaves the caller's image as it was.
bool DecodeFrame(IWICBitmapFrameDecode* frame, IWICImagingFactory* factory, PixelImage& out) {
  WICPixelFormatGUID format{};
  UINT width = 0, height = 0;
  // The code below relies on one byte per pixel, each a palette index, so other formats are
  // refused.
  if (FAILED(frame->GetPixelFormat(&format)) || format != GUID_WICPixelFormat8bppIndexed) return false;
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0) return false;

  Com<IWICPalette> palette;
  UINT colourCount = 0;
  if (FAILED(factory->CreatePalette(palette.Out())) || FAILED(frame->CopyPalette(palette.Get())) ||
      FAILED(palette->GetColorCount(&colourCount)) || colourCount == 0)
    return false;
  std::vector<WICColor> colours(colourCount);
  // The call stores the number of colours it actually delivered back into colourCount, which
  // bounds the index check below.
  if (FAILED(palette->GetColors(colourCount, colours.data(), &colourCount))) return false;

  const std::size_t count = static_cast<std::size_t>(width) * height;
  std::vector<BYTE> indices(count);
  // A null rectangle means the whole frame; the stride equals the width because rows are packed at
  // one byte per pixel.
  if (FAILED(frame->CopyPixels(nullptr, width, static_cast<UINT>(count), indices.data()))) return false;

  bool keyed = false;
  // One entry with alpha 0 is enough, even if no pixel uses it; without one, Opaque stays empty.
  for (UINT i = 0; i < colourCount; ++i) keyed |= (colours[i] >> 24) == 0;
  PixelImage image;
  image.Width = static_cast<int>(width);
  image.Height = static_cast<int>(height);
  image.Pixels.resize(count);
  if (keyed) image.Opaque.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // An index beyond the palette rejects the whole picture.
    if (indices[i] >= colourCount) return false;
    const WICColor c = colours[indices[i]];  // 0xAARRGGBB
    // 0xFF336699 splits into red 0x33, green 0x66 and blue 0x99, which Rgb packs in reverse order
    // as 0x996633.
    image.Pixels[i] = Rgb(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
    if (keyed) image.Opaque[i] = (c >> 24) != 0;
  }
  out = std::move(image);
  return true;
}

}  // namespace

bool DecodeGifFile(const unsigned char* data, std::size_t size, PixelImage& out) {
  IWICImagingFactory* factory = Factory();
  // The stream takes its length as a DWORD, so a larger size would be cut short by the cast below.
  if (!factory || size == 0 || size > MAXDWORD) return false;
  // The stream reads the caller's bytes in place, so they must stay valid until the pixels are
  // copied out, which happens before this function returns.
  Com<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))))
    return false;
  Com<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.Get(), &GUID_ContainerFormatGif, WICDecodeMetadataCacheOnDemand,
                                              decoder.Out())))
    return false;
  Com<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.Out()))) return false;
  return DecodeFrame(frame.Get(), factory, out);
}

}  // namespace platform

// Draws whole pictures and writes them to files atomically.
#include "render/picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>

#include "format/quoted_name.h"
#include "output/output_file.h"
#include "platform/parallel_jobs.h"
#include "render/legend.h"
#include "render/map_drawing.h"
#include "render/png_file.h"
#include "render/style.h"

namespace nodetools {

namespace {

std::string Lowercase(std::string text) {
  // tolower is defined only for EOF and values that fit an unsigned char, so a plain negative char
  // from a non-ASCII name must be converted first.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Cairo calls this with each piece of SVG or PDF output. An error returned here sticks to the
// surface as its status, which WritePicture looks at once the surface is finished.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* file = static_cast<OutputFile*>(closure);
  return file->Write(reinterpret_cast<const char*>(data), length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// The surface keeps a pointer to `file` and may write to it until it is finished or destroyed, so
// `file` must outlive it.
Surface VectorSurface(PictureFormat format, const Frame& frame, OutputFile& file) {
  if (format == PictureFormat::svg)
    return Surface(cairo_svg_surface_create_for_stream(WriteToFile, &file, frame.width, frame.height),
                   cairo_surface_destroy);
  Surface surface(cairo_pdf_surface_create_for_stream(WriteToFile, &file, frame.width, frame.height),
                  cairo_surface_destroy);
  // A fixed date, so that the same picture gives the same bytes.
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, "2000-01-01T00:00:00Z");
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_MOD_DATE, "2000-01-01T00:00:00Z");
  return surface;
}

void Draw(cairo_surface_t* surface, const Scene& scene, const Frame& frame, const Fonts& fonts) {
  Context cr(cairo_create(surface), cairo_destroy);
  DrawPicture(cr.get(), scene, frame, fonts);
}

// Bands of a PNG picture: a fixed count (never the machine's thread count),
// so that the compressed bytes are the same everywhere.
constexpr int32_t PNG_BANDS = 16;

// Draws the rows top..bottom of the picture and compresses them.
std::optional<PngBand> DrawBand(const Scene& scene, const Frame& frame, const Fonts& fonts, int32_t top, int32_t bottom,
                                bool last) {
  Surface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, bottom - top), cairo_surface_destroy);
  // Cairo reports a size it cannot handle through an error surface, not a null pointer.
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  // Moves picture row `top` to row 0 of the band, so each band can run the same whole drawing in
  // picture coordinates and keep just its own rows.
  cairo_surface_set_device_offset(image.get(), 0, -top);
  Draw(image.get(), scene, frame, fonts);
  // Drawing still pending in Cairo must reach the pixels before CompressBand reads them directly.
  cairo_surface_flush(image.get());
  return CompressBand(image.get(), last);
}

// The PNG file of the picture, its bands drawn and compressed in parallel.
std::optional<std::string> RenderPng(const Scene& scene, const Frame& frame) {
  Fonts fonts;
  // The glyphs load while the bands draw their maps; text waits for them.
  // Without a thread to spare they load when text first needs them.
  const Style style = Style::Of(frame, scene, fonts);
  fonts.loaded = std::async(std::launch::async | std::launch::deferred, [&style] { LoadGlyphs(style); }).share();
  // A picture with fewer rows than PNG_BANDS gets one band per row, so that no band is empty.
  const int32_t count = std::min(PNG_BANDS, frame.height);
  // Each job fills just its own slot, which needs no lock and keeps the bands in order from top to
  // bottom.
  std::vector<std::optional<PngBand>> bands(static_cast<std::size_t>(count));
  RunParallel(static_cast<std::size_t>(count), [&](std::size_t i) {
    const auto b = static_cast<int32_t>(i);
    // Neighbouring bands compute their common edge by the same formula, so no row is lost or drawn
    // twice. With height 100 and 16 bands, band 0 has rows 0 to 5, band 1 has 6 to 11 and band 15
    // has 93 to 99.
    bands[i] = DrawBand(scene, frame, fonts, frame.height * b / count, frame.height * (b + 1) / count, b + 1 == count);
  });
  std::vector<PngBand> done;
  for (std::optional<PngBand>& band : bands) {
    if (!band) return std::nullopt;
    done.push_back(std::move(*band));
  }
  return AssemblePng(frame.width, frame.height, done);
}

}  // namespace

std::optional<PictureFormat> FormatOfPath(const std::string& path) {
  // Looking for a slash as well keeps a dot in a directory name from counting: "maps.d/out" stops
  // at the slash and has no format, while "maps.d/out.PNG" gives png.
  const std::size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return std::nullopt;
  const std::string extension = Lowercase(path.substr(dot + 1));
  if (extension == "png") return PictureFormat::png;
  if (extension == "svg") return PictureFormat::svg;
  if (extension == "pdf") return PictureFormat::pdf;
  return std::nullopt;
}

Frame PictureFrame(const Scene& scene, int32_t size) { return MakeFrame(scene.world, size, LegendHeight(scene)); }

void DrawPicture(cairo_t* cr, const Scene& scene, const Frame& frame, const Fonts& fonts) {
  const Style style = Style::Of(frame, scene, fonts);
  // The background goes first because painting covers the whole surface, including anything
  // already on it.
  SetColour(cr, BACKGROUND_COLOUR);
  cairo_paint(cr);
  DrawMap(cr, scene, frame, style);
  DrawLegend(cr, scene, frame, style);
}

void ReleaseDrawingCaches() {
  // Cairo's cached fonts hold Fontconfig objects, so Cairo must let go of them before FcFini frees
  // Fontconfig's own data.
  cairo_debug_reset_static_data();
  FcFini();
}

std::optional<std::string> WritePicture(const Scene& scene, int32_t size, PictureFormat format,
                                        const std::string& path) {
  const Frame frame = PictureFrame(scene, size);
  const auto cannot_write = [&path](const std::string& why) { return "cannot write " + QuotedName(path) + ": " + why; };
  OutputFile file(path);
  // Checked before drawing, so a path that cannot be opened costs no rendering.
  if (!file.Good()) return cannot_write(file.Reason());
  if (format == PictureFormat::png) {
    const std::optional<std::string> bytes = RenderPng(scene, frame);
    if (!bytes) return "cannot draw a picture of this size";
    file.Write(bytes->data(), bytes->size());
  } else {
    Surface surface = VectorSurface(format, frame, file);
    const Fonts fonts;
    Draw(surface.get(), scene, frame, fonts);
    // Finishing makes Cairo send its remaining output through WriteToFile, so it has to come
    // before both the status check and Commit.
    cairo_surface_finish(surface.get());
    // When the file itself has failed, this message is skipped and the outcome is left to Commit,
    // which can name the path and the reason.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS && file.Good())
      return std::string("cannot draw the picture: ") + cairo_status_to_string(cairo_surface_status(surface.get()));
  }
  if (const std::optional<std::string> why = file.Commit()) return cannot_write(*why);
  return std::nullopt;
}

}  // namespace nodetools

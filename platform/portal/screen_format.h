#pragma once

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

// PipeWire builds its stream parameters with C macros: compound literals and
// statement expressions, which Clang's pedantic warnings name in our code
// where the macros expand (GCC counts them as the system header's own). Every
// file that includes this one builds parameters with them, so the warnings
// stay off for the rest of that file.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wc99-extensions"
#pragma clang diagnostic ignored "-Wgnu-statement-expression"
#endif

namespace tavori::portal {

// What a reader of a desktop's screen cast accepts: raw video in any of the
// 32-bit layouts compositors send, any size and rate. Built into `builder`,
// whose storage must outlive the stream's connect call.
inline const spa_pod* screen_cast_format(spa_pod_builder& builder) {
  spa_rectangle default_size = SPA_RECTANGLE(1280, 800);
  spa_rectangle min_size = SPA_RECTANGLE(1, 1);
  spa_rectangle max_size = SPA_RECTANGLE(16384, 16384);
  spa_fraction default_rate = SPA_FRACTION(30, 1);
  spa_fraction min_rate = SPA_FRACTION(0, 1);
  spa_fraction max_rate = SPA_FRACTION(1000, 1);
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
      SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
      SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&default_size, &min_size, &max_size),
      SPA_FORMAT_VIDEO_framerate,
      SPA_POD_CHOICE_RANGE_Fraction(&default_rate, &min_rate, &max_rate)));
}

// A cursor metadata block holds the position and then an optional bitmap of
// the pointer's image. The compositor offers one fixed size; a size the
// consumer offers must include it or no buffer carries a cursor at all, so
// the offer is a range from a 1x1 to a 1024x1024 image.
constexpr int cursor_meta_size(int width, int height) {
  return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + width * height * 4;
}

// What a reader asks of the buffers once the format is settled: pictures in
// ordinary memory, which this process can read, with the cursor's metadata.
// Built into `builder` as two parameters in `params`.
inline void screen_cast_buffer_params(spa_pod_builder& builder, const spa_pod* (&params)[2]) {
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
      SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
  params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
      SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
      SPA_POD_CHOICE_RANGE_Int(cursor_meta_size(64, 64), cursor_meta_size(1, 1),
                               cursor_meta_size(1024, 1024))));
}

}  // namespace tavori::portal

/*
 * Encodes valid images in memory, so a decoder gets real file bytes with nothing read from disk.
 * The two functions share no state, and each returns the encoded file as a byte string of its
 * exact length.
 */
#pragma once
// Small image files made with libpng and libjpeg for the QR code tests: a grey PNG of one shade
// and a JPEG of one colour (200, 200, 200).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

namespace vokari::account::testing {

inline std::string png_file(std::uint32_t w, std::uint32_t h, std::uint8_t grey = 0x80) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_GRAY;  // converted to RGBA by the decoder
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h, grey);
    png_alloc_size_t size = 0;
    // With no memory given, libpng only works out the size; the second call writes into a string
    // that large. Row stride 0 means tightly packed rows.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

inline std::string jpeg_file(std::uint32_t w, std::uint32_t h) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates the output itself and settles buffer and size at
    // jpeg_finish_compress. They are read only after that, and free releases the memory because
    // jpeg_destroy_compress does not.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3, 200);
    while (info.next_scanline < h) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

}  // namespace vokari::account::testing

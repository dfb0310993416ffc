// The font built into the program, read by FreeType as the help overlay reads it.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "app/dejavu_sans.h"

namespace {

TEST(EmbeddedFont, IsDejaVuSansWithInkForTheHelpsArrowsAndMinusSign) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    // Opens face 0 straight from the embedded bytes; a nonzero error means FreeType could not
    // parse them.
    const FT_Error opened =
        FT_New_Memory_Face(library, dejavu_sans, static_cast<FT_Long>(dejavu_sans_size), 0, &face);
    ASSERT_EQ(opened, 0) << "over " << dejavu_sans_size << " bytes";
    EXPECT_EQ(std::string(face->family_name), "DejaVu Sans");
    EXPECT_EQ(std::string(face->style_name), "Book");
    // FreeType treats a zero width as equal to the height, giving a 14-pixel em.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 14), 0);

    // The characters of the help that ASCII lacks.
    const struct {
        char32_t code;
        const char* name;
    } characters[] = {
        {0x2190, "leftwards arrow"}, {0x2192, "rightwards arrow"}, {0x2191, "upwards arrow"},
        {0x2193, "downwards arrow"}, {0x2212, "minus sign"},
    };
    for (const auto& c : characters) {
        SCOPED_TRACE(c.name);
        // Index 0 is the font's missing-glyph slot.
        EXPECT_NE(FT_Get_Char_Index(face, c.code), 0u) << "no glyph: it would show as a box";
        ASSERT_EQ(FT_Load_Char(face, c.code, FT_LOAD_RENDER), 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        int covered = 0;
        // Rows are pitch bytes apart, which can exceed the width; a glyph passes with more than 3
        // pixels of nonzero coverage.
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column)
                covered += bitmap.buffer[static_cast<int>(row) * bitmap.pitch + column] > 0;
        }
        EXPECT_GT(covered, 3) << "in a " << bitmap.width << " x " << bitmap.rows << " bitmap";
    }
    // Also frees the face opened from this library.
    FT_Done_FreeType(library);
}

}  // namespace

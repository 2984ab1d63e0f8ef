// Draws the form's pictures as 8-bit BMP files: the four state pictures and the two logos, each
// its word in a small pixel font. Backgrounds and borders use the greys that the window maps to
// the system's 3D colours when it loads a state picture.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/form_description.h"

namespace {

// Palette entries (B, G, R) the pictures use.
enum Colour : uint8_t { kFace, kShadow, kLight, kInk, kReady, kRunning, kPass, kFail, kAccent };
// Indexed by the values of Colour, so both lists must keep the same order: kReady is 4 and picks
// {200, 120, 40}.
constexpr std::array<std::array<uint8_t, 3>, 9> kPalette{{
    {192, 192, 192},  // 3D face
    {128, 128, 128},  // 3D shadow
    {223, 223, 223},  // 3D light
    {32, 32, 32},
    {200, 120, 40},
    {40, 170, 220},
    {60, 160, 60},
    {50, 50, 200},
    {120, 80, 30},
}};

// Five columns by seven rows per glyph, the top row first.
const std::map<char, std::array<const char*, 7>> kGlyphs{
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
};

// A canvas with one palette index per pixel, stored row by row from the top. Since a Colour takes
// one byte, Write can copy whole rows into the file unchanged.
class Picture {
  public:
    // The sizes must not be negative: their product is cast to an unsigned count, and a negative
    // one would ask for a huge buffer.
    Picture(int width, int height, Colour background)
        : width_(width),
          height_(height),
          pixels_(static_cast<size_t>(width * height), background) {}

    // Points outside the picture are dropped, so the other drawing methods need no clipping of
    // their own. Without the test on x, a point just past the right edge would land at the start
    // of the next row.
    void Set(int x, int y, Colour colour) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) {
            pixels_[static_cast<size_t>(y * width_ + x)] = colour;
        }
    }
    // The right and bottom edges are exclusive: Fill(0, 0, width_, 1, kLight) paints just the top
    // row. If right is not greater than left, or bottom not greater than top, nothing is drawn.
    void Fill(int left, int top, int right, int bottom, Colour colour) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                Set(x, y, colour);
            }
        }
    }
    // A raised border: light at the top and left, shadow at the bottom and right.
    void Bevel() {
        Fill(0, 0, width_, 1, kLight);
        Fill(0, 0, 1, height_, kLight);
        // Drawn after the light edges, so the shadow wins the two corners they share, top right
        // and bottom left.
        Fill(0, height_ - 1, width_, height_, kShadow);
        Fill(width_ - 1, 0, width_, height_, kShadow);
    }
    void Word(const std::string& word, int scale, Colour ink) {
        // A letter takes six columns, five for the glyph and one as a gap, and the gap after the
        // last letter is taken off. "PASS" at scale 1 is 4 * 6 - 1 = 23 pixels wide, at scale 2 it
        // is 46. A word wider than the picture gets a negative left and is cut at the edges.
        const int width = static_cast<int>(word.size()) * 6 * scale - scale;
        const int left = (width_ - width) / 2;
        const int top = (height_ - 7 * scale) / 2;
        for (size_t i = 0; i < word.size(); ++i) {
            // Throws for a character without a glyph, which main reports as a failure. A new
            // caption may therefore need new entries in kGlyphs.
            const auto& rows = kGlyphs.at(word[i]);
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    if (rows[row][column] == '#') {
                        const int x = left + (static_cast<int>(i) * 6 + column) * scale;
                        // Each mark of the glyph becomes a square of scale by scale pixels.
                        Fill(x, top + row * scale, x + scale, top + (row + 1) * scale, ink);
                    }
                }
            }
        }
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Write(const std::filesystem::path& path) const {
        // BMP rows are padded to a multiple of four bytes: a width of 61 gives 64, and 64 stays
        // 64.
        const uint32_t stride = (static_cast<uint32_t>(width_) + 3) & ~3u;
        const uint32_t paletteSize = 256 * 4;
        // The pixels follow the 14-byte file header, the 40-byte info header and 256 palette
        // entries of four bytes, so they start at byte 1078.
        const uint32_t offset = 14 + 40 + paletteSize;
        const uint32_t imageSize = stride * static_cast<uint32_t>(height_);
        std::vector<uint8_t> file;
        // Appends the low bytes of the value, lowest first, as BMP fields are little-endian: 1078
        // in four bytes becomes 36 04 00 00 in hex.
        auto put = [&file](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) {
                file.push_back(static_cast<uint8_t>(value >> (8 * i)));
            }
        };
        file.push_back('B');
        file.push_back('M');
        put(offset + imageSize, 4);
        // Two reserved 16-bit fields, written as one zero.
        put(0, 4);
        put(offset, 4);
        put(40, 4);
        put(static_cast<uint32_t>(width_), 4);
        put(static_cast<uint32_t>(height_), 4);  // rows from the bottom up
        // One colour plane, then eight bits per pixel.
        put(1, 2);
        put(8, 2);
        put(0, 4);  // no compression
        put(imageSize, 4);
        put(2835, 4);  // 72 dots per inch
        put(2835, 4);
        put(256, 4);
        put(0, 4);
        // The full 256 entries are written because the headers above promise them and the pixel
        // offset counts on them. Those past kPalette repeat the face grey, and each ends in a
        // reserved zero byte.
        for (size_t i = 0; i < 256; ++i) {
            const auto& bgr = i < kPalette.size() ? kPalette[i] : kPalette[kFace];
            file.insert(file.end(), bgr.begin(), bgr.end());
            file.push_back(0);
        }
        // The last row goes first, to match the positive height in the header.
        for (int y = height_ - 1; y >= 0; --y) {
            const auto row = pixels_.begin() + y * width_;
            file.insert(file.end(), row, row + width_);
            file.resize(file.size() + (stride - static_cast<uint32_t>(width_)), 0);
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }

  private:
    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

// Captions must match exactly. Draw takes kAccent as the sign of a logo, so a state added here
// needs a colour other than that one.
Colour StateColour(const std::string& caption) {
    static const std::map<std::string, Colour> colours{
        {"READY", kReady}, {"RUNNING", kRunning}, {"PASS", kPass}, {"FAIL", kFail}};
    const auto found = colours.find(caption);
    return found == colours.end() ? kAccent : found->second;
}

Picture Draw(const varnholt::BitmapDescription& bitmap) {
    Picture picture(bitmap.widthPx, bitmap.heightPx, kFace);
    const std::string caption(bitmap.caption);
    const Colour colour = StateColour(caption);
    picture.Bevel();
    if (colour != kAccent) {
        // Starting two pixels in leaves the one-pixel bevel and a ring of face grey around the
        // state's colour.
        picture.Fill(2, 2, picture.Width() - 2, picture.Height() - 2, colour);
        picture.Word(caption, 1, kInk);
        return picture;
    }
    // A logo: the word on the face with a stripe below it.
    picture.Word(caption, 2, kAccent);
    // The stripe is two rows high: in a picture 40 pixels high it covers rows 35 and 36, which
    // leaves two rows of face above the bevel's shadow in row 39.
    const int stripe = picture.Height() - 5;
    picture.Fill(4, stripe, picture.Width() - 4, stripe + 2, kShadow);
    return picture;
}

}  // namespace

// Returns 2 for a wrong number of arguments and 1 when a picture can't be drawn or written. The
// first failure ends the loop, and pictures written before it stay in the folder.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: generate_bitmaps FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        std::filesystem::create_directories(folder);
        for (const varnholt::BitmapDescription& bitmap : varnholt::FormBitmaps()) {
            Draw(bitmap).Write(folder / ("bitmap_" + std::to_string(bitmap.id) + ".bmp"));
        }
    } catch (const std::exception& error) {
        std::cerr << "generate_bitmaps: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

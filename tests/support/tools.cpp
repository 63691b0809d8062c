/*
 * Runs shell commands on bytes and converts images to and from binary anymaps, so that other
 * programs' output can be compared pixel by pixel. Input, output and error text pass through files
 * in a temporary folder. Writing picks the format from the palette, and reading brings every
 * format back to 24-bit colours, from which an image can be built.
 */
#include "support/tools.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace qm::test {
namespace {

constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t gray_step = 0x010101;

int32_t read_number(std::istream& in) {
    for (std::string comment; (in >> std::ws).peek() == '#';) std::getline(in, comment);
    int32_t number = 0;
    in >> number;
    return number;
}

}  // namespace

byte_vector run_tool(const std::string& command, const byte_vector& input) {
    const temporary_folder folder;
    write_file(folder / "in", input);
    // The parentheses make the redirections cover a whole pipeline or command list, not just its
    // last command.
    const std::string line = "(" + command + ") <" + folder / "in" + " >" + folder / "out" + " 2>" + folder / "log";
    if (std::system(line.c_str()) != 0) {
        const byte_vector log = read_file(folder / "log");
        throw std::runtime_error(command + " failed: " + std::string(log.begin(), log.end()));
    }
    return read_file(folder / "out");
}

byte_vector to_pnm(HQUIL source) {
    const std::vector<uint32_t> palette = pixels_of(source).palette;
    // An empty palette passes no test, so images without one become P6.
    const auto all_entries = [&](auto test) { return !palette.empty() && std::ranges::all_of(palette, test); };
    const bool is_bitonal =
        palette.size() == 2 && all_entries([](uint32_t color) { return color == 0 || color == white; });
    const bool is_gray = all_entries([](uint32_t color) { return color == (color & 0xFF) * gray_step; });

    const pixel_grid grid = colors_of(source);
    const std::string size = "\n" + std::to_string(grid.width) + " " + std::to_string(grid.height) + "\n";
    byte_vector file = bytes_of(is_bitonal ? "P4" + size : (is_gray ? "P5" : "P6") + size + "255\n");
    for (size_t i = 0; i < grid.values.size(); ++i) {
        const uint32_t color = grid.values[i];
        if (is_bitonal) {
            // The bit position restarts with each row, so rows are padded to whole bytes: at width
            // 10, pixel 10 opens a third byte.
            const size_t bit = i % grid.width % 8;
            if (bit == 0) file.push_back(0);
            if (color == 0) file.back() |= 0x80 >> bit;
        } else {
            for (int32_t shift = is_gray ? 0 : 16; shift >= 0; shift -= 8)
                file.push_back(static_cast<uint8_t>(color >> shift));
        }
    }
    return file;
}

pixel_grid colors_of_pnm(const byte_vector& file) {
    std::istringstream in(std::string(file.begin(), file.end()));
    in.exceptions(std::ios::failbit);
    std::string magic;
    in >> magic;
    if (magic != "P4" && magic != "P5" && magic != "P6") throw std::runtime_error("not a binary anymap");

    // Braced initialisers run left to right, so width is read before height, as the header has
    // them.
    pixel_grid grid{.width = read_number(in), .height = read_number(in), .bits = 24};
    const uint32_t most = magic == "P4" ? 1 : read_number(in);
    // Takes exactly one separator byte; skipping all whitespace would swallow samples such as
    // 0x20.
    in.get();

    const auto sample = [&]() -> uint32_t {
        uint32_t value = in.get();
        if (most > 255) value = value << 8 | in.get();
        // Scales to 0..255 with rounding: 512 of 1023 gives 131071 / 1023 = 128, where plain
        // division would give 127.
        return (value * 255 + most / 2) / most;
    };
    int32_t eight_pixels = 0;
    for (int64_t i = 0; i < int64_t{grid.width} * grid.height; ++i) {
        uint32_t color = 0;
        if (magic == "P4") {
            const int64_t bit = i % grid.width % 8;
            if (bit == 0) eight_pixels = in.get();
            color = eight_pixels & (0x80 >> bit) ? 0 : white;
        } else if (magic == "P5") {
            color = sample() * gray_step;
        } else {
            for (int32_t channel = 0; channel < 3; ++channel) color = color << 8 | sample();
        }
        grid.values.push_back(color);
    }
    return grid;
}

image image_of_pnm(const byte_vector& file) {
    const pixel_grid grid = colors_of_pnm(file);
    return make_image(grid.width, grid.height, file[1] == '4' ? 1 : file[1] == '5' ? 8 : 24, grid.values);
}

}  // namespace qm::test

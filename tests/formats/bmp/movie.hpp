// Hand-made bitmap blocks and movies of one video stream, for the tests of the readers and of the windows that play
// them.
#pragma once

#include "formats/pictures.hpp"

namespace qm::test {

/// A packed bitmap: the 40-byte header, then the palette or masks and the rows as given.
inline file_builder packed(int32_t width, int32_t height, int32_t bits, int32_t compression, const byte_vector& rest,
                           int32_t colors_used = 0) {
    return file_builder()
        .u32({40, width, height})
        .u16({1, bits})
        .u32({compression, 0, 3780, 3780, colors_used, 0})
        .append(rest);
}

/// A movie of 2 x `height` frames, with a stream of sound between the video frames.
struct movie {
    int32_t bits = 8, compression = 1, height = 2;
    uint32_t flags = 0x10;
    uint32_t scale = 1, rate = 25;  // of the video stream: a frame lasts scale / rate seconds
    byte_vector format_rest = file_builder().u32({0, 0xFFFFFF}).zeros(254 * 4);
    std::vector<byte_vector> frames{{2, 1, 0, 1}, {2, 0, 0, 0, 2, 1, 0, 1}};
    bool offsets_from_list = true;
    bool info_before_movie = false;
};

inline file_builder& chunk(file_builder& file, std::string_view id, const byte_vector& data) {
    file.text(id).u32({length(data)}).append(data);
    if (data.size() % 2 != 0) file.u8({0});
    return file;
}

inline byte_vector list(std::string_view type, const byte_vector& body) {
    return file_builder().text(type).append(body);
}

inline byte_vector avi(const movie& m) {
    const auto frames = static_cast<int64_t>(m.frames.size());
    file_builder main = file_builder().u32({40000, 0, 0, m.flags, frames, 0, 2, 0, 2, m.height}).zeros(16);
    file_builder audio_header = file_builder().text("auds").zeros(52);
    file_builder audio;
    chunk(audio, "strh", audio_header);
    file_builder video_header =
        file_builder().text("vids").u32({0, 0, 0, 0, m.scale, m.rate, 0, frames, 0, 0, 0}).zeros(8);
    file_builder video;
    chunk(video, "strh", video_header);
    chunk(video, "strf", packed(2, m.height, m.bits, m.compression, m.format_rest));
    file_builder headers;
    chunk(headers, "avih", main);
    chunk(headers, "LIST", list("strl", audio));
    chunk(headers, "LIST", list("strl", video));

    file_builder movie_data;
    file_builder index;
    int64_t at = 4;
    for (const byte_vector& frame : m.frames) {
        chunk(movie_data, "01wb", {1, 2, 3});
        index.text("01wb").u32({0, at, 3});
        at += 12;
        chunk(movie_data, "01dc", frame);
        index.text("01dc").u32({0x10, at, length(frame)});
        at += 8 + length(frame) + length(frame) % 2;
    }
    file_builder body = file_builder().text("AVI ");
    chunk(body, "LIST", list("hdrl", headers));
    chunk(body, "JUNK", {0, 0, 0});
    if (m.info_before_movie) chunk(body, "LIST", list("INFO", file_builder().text("ISFT").u32({2}).text("qm")));
    const int64_t movie_type = 8 + length(body) + 8;
    chunk(body, "LIST", list("movi", movie_data));
    file_builder absolute;
    for (size_t i = 0; i < index.contents.size(); i += 16) {
        absolute.append(slice(index, i, 8)).u32({number_at(index, i + 8) + movie_type}).append(slice(index, i + 12, 4));
    }
    chunk(body, "idx1", m.offsets_from_list ? index : absolute);
    file_builder file;
    return chunk(file, "RIFF", body).contents;
}

}  // namespace qm::test

/*
 * Encodes stereo samples as an Ogg Vorbis file held in memory. Samples pass through libvorbis as
 * blocks and packets, which libogg gathers into pages that TakePages appends to the result. The
 * constructor puts the headers first, and EncodeOgg has to finish with an empty write, or the end
 * of the sound would stay in the encoder.
 */
#include "synthesiser.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace qv::baker {
namespace {

constexpr float kQuality = 0.4f;
constexpr size_t kChunk = 4096;

class Encoder {
public:
    Encoder() {
        vorbis_info_init(&_info);
        if (vorbis_encode_init_vbr(&_info, 2, kSampleRate, kQuality) != 0)
            throw std::runtime_error("no Vorbis encoder");
        vorbis_comment_init(&_comment);
        vorbis_analysis_init(&_state, &_info);
        vorbis_block_init(&_state, &_block);
        // A fixed serial number, the same from run to run.
        ogg_stream_init(&_stream, 1);

        ogg_packet headers[3];
        vorbis_analysis_headerout(&_state, &_comment, &headers[0], &headers[1], &headers[2]);
        for (ogg_packet& header : headers) ogg_stream_packetin(&_stream, &header);
        // Flushing makes the audio start on a fresh page, as Vorbis in Ogg requires.
        TakePages(ogg_stream_flush);
    }

    // Clears in reverse order of setup, since the block refers to the state and the state to the
    // info.
    ~Encoder() {
        ogg_stream_clear(&_stream);
        vorbis_block_clear(&_block);
        vorbis_dsp_clear(&_state);
        vorbis_comment_clear(&_comment);
        vorbis_info_clear(&_info);
    }

    // A copy would point into the first encoder's structures and free them twice.
    Encoder(const Encoder&) = delete;

    // A count of 0 ends the stream.
    void Write(const Samples& samples, size_t first, size_t count) {
        float** buffer = vorbis_analysis_buffer(&_state, static_cast<int>(count));
        for (size_t side = 0; side < samples.size(); ++side) std::copy_n(&samples[side][first], count, buffer[side]);
        vorbis_analysis_wrote(&_state, static_cast<int>(count));
        // One write may yield no block or several, as the encoder holds samples back to look
        // ahead.
        while (vorbis_analysis_blockout(&_state, &_block) == 1) {
            vorbis_analysis(&_block, nullptr);
            vorbis_bitrate_addblock(&_block);
            for (ogg_packet packet; vorbis_bitrate_flushpacket(&_state, &packet);)
                ogg_stream_packetin(&_stream, &packet);
        }
        // While sound still comes only filled pages are taken; the flush at the end also takes the
        // last, partly filled one.
        TakePages(count == 0 ? ogg_stream_flush : ogg_stream_pageout);
    }

    std::string file;

private:
    // The page points into memory of the stream, so its bytes are copied before the next call.
    void TakePages(int (*nextPage)(ogg_stream_state*, ogg_page*)) {
        for (ogg_page page; nextPage(&_stream, &page);) {
            file.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
            file.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
        }
    }

    vorbis_info _info;
    vorbis_comment _comment;
    vorbis_dsp_state _state;
    vorbis_block _block;
    ogg_stream_state _stream;
};

}  // namespace

std::string EncodeOgg(const Samples& samples) {
    Encoder encoder;
    const size_t length = samples[0].size();
    // 10000 samples go in as 4096, 4096 and 1808.
    for (size_t first = 0; first < length; first += kChunk)
        encoder.Write(samples, first, std::min(kChunk, length - first));
    encoder.Write(samples, 0, 0);
    return encoder.file;
}

}  // namespace qv::baker

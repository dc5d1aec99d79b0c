/*
 * Serves frames of one WAV file from a small cache of decoded blocks. read splits a request into
 * silence before frame 0, spans taken from cached blocks, and silence past the end. block finds or
 * decodes the block for an index. decode reads and converts one block, turning a failure into
 * silence. One mutex guards the cache, the raw buffer and the counters.
 */
#include "orvex/core/wav_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/exceptions.h"

namespace orvex::core {

WavStream::WavStream(std::unique_ptr<ByteSource> source, const WavInfo& info, Report report)
    : source_(std::move(source)),
      format_(info.format),
      data_offset_(info.data_offset),
      frames_(info.frames()),
      block_frames_(std::max<uint64_t>(1, block_samples / std::max<uint32_t>(1, info.format.channels))),
      report_(std::move(report)) {
    // Checks that all the data the header describes is present, so a truncated file is refused at
    // opening.
    if (source_->size() < data_offset_ + frames_ * format_.block_align) throw exception_io_data("file ends inside a chunk");
}

void WavStream::read(int64_t first, size_t count, float* out) {
    const size_t channels = format_.channels;
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        const int64_t end = first + int64_t(count);
        int64_t at = first;
        // Before the start: silence.
        if (at < 0) {
            // With first -10 and count 4, end is -6 and all four frames are silence. With first -2
            // and count 5, two frames are silence and reading starts at 0.
            const int64_t silent = std::min<int64_t>(end, 0) - at;
            std::fill_n(out, size_t(silent) * channels, 0.0f);
            at += silent;
        }
        while (at < end && uint64_t(at) < frames_) {
            const uint64_t index = uint64_t(at) / block_frames_;
            const uint64_t offset = uint64_t(at) - index * block_frames_;
            const Block& b = block(index, failure);
            // The last block may be shorter, so the frames it holds are counted from its own
            // samples.
            const uint64_t have = b.samples.size() / channels - offset;
            const size_t n = size_t(std::min<uint64_t>(have, uint64_t(end - at)));
            std::memcpy(out + size_t(at - first) * channels, b.samples.data() + offset * channels, n * channels * sizeof(float));
            at += int64_t(n);
        }
        // After the end: silence.
        if (at < end) std::fill_n(out + size_t(at - first) * channels, size_t(end - at) * channels, 0.0f);
        // Only the first failure in the stream's life is kept for reporting; later ones are
        // cleared here.
        if (!failure.empty() && std::exchange(reported_, true)) failure.clear();
    }
    // Reported outside the lock: the report may call back into the host.
    if (!failure.empty() && report_) report_(failure);
}

const WavStream::Block& WavStream::block(uint64_t index, std::string& failure) {
    ++reads_;
    for (Block& b : blocks_)
        if (b.index == index) {
            b.used = reads_;
            return b;
        }
    Block* slot;
    // New slots are appended until kept_blocks are held. After that, the block with the oldest use
    // stamp is decoded over.
    if (blocks_.size() < kept_blocks) {
        slot = &blocks_.emplace_back();
    } else {
        slot = &*std::min_element(blocks_.begin(), blocks_.end(), [](const Block& a, const Block& b) { return a.used < b.used; });
    }
    slot->index = index;
    slot->used = reads_;
    decode(*slot, failure);
    return *slot;
}

void WavStream::decode(Block& b, std::string& failure) {
    const uint64_t first = b.index * block_frames_;
    // The last block holds only what remains: 40000 frames in blocks of 16384 leave 7232 in block
    // 2.
    const size_t frames = size_t(std::min(block_frames_, frames_ - first));
    const size_t samples = frames * format_.channels;
    const size_t bytes = frames * format_.block_align;
    b.samples.resize(samples);
    // raw_ only grows, so its memory is reused across decodes.
    raw_.resize(std::max(raw_.size(), bytes));
    try {
        if (source_->read_at(data_offset_ + first * format_.block_align, raw_.data(), bytes) != bytes)
            throw exception_io_data("file ends inside a chunk");
        decode_samples(format_, raw_.data(), samples, b.samples.data());
    } catch (const std::exception& e) {
        std::fill(b.samples.begin(), b.samples.end(), 0.0f);
        if (failure.empty()) failure = e.what();
    }
}

}  // namespace orvex::core

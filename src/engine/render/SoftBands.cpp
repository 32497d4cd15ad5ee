/*
 * Turns draw calls into operations with a row range, collects them, and has threads replay the
 * list once per horizontal band. Calls go through Push, which trims or rejects them; Start swaps
 * the collected lists into flight_ and publishes a new drain number, and DrawBands, run by the
 * workers and by a waiting caller, claims bands through one atomic word. The queueing side has no
 * lock, so one thread at a time may call it; workers read flight_ only while they hold a band.
 */
#include "engine/render/SoftBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace eng::soft {

namespace {

// The index sits in the lowest bits, so adding 1 to the word claims a band and leaves the other
// fields alone: Word(3, 16) is 3 << 40 | 16 << 20, with band 0 next.
constexpr int kIndexBits = 20, kCountBits = 20;
constexpr uint64_t kIndexMask = (uint64_t{1} << kIndexBits) - 1;
constexpr uint64_t kCountMask = (uint64_t{1} << kCountBits) - 1;
constexpr uint32_t kGenerationMask = (uint32_t{1} << (64 - kIndexBits - kCountBits)) - 1;

uint64_t Word(uint32_t generation, int bands) {
    return static_cast<uint64_t>(generation & kGenerationMask) << (kIndexBits + kCountBits) |
           static_cast<uint64_t>(bands) << kIndexBits;
}

// Bands per thread: the draws of a frame crowd some rows (the units, the HUD) and leave others
// to the background, so smaller bands share the work out more evenly; a band is at least a few
// rows, or the setup of each draw, repeated in every band it crosses, outweighs its pixels.
constexpr int kBandsPerThread = 4;
constexpr int kMinBandRows = 8;

} // namespace

BandQueue::BandQueue(int threads) : threads_(std::clamp(threads, 1, 64)) {
    // The threads start in the body, once every member is initialised, including the atomics
    // declared after workers_.
    if (threads_ > 1)
        for (int i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
}

BandQueue::~BandQueue() {
    Drain();
    // Set before wake_ changes, so a worker woken by the new value sees it and leaves.
    stop_.store(true);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void BandQueue::Push(Op op) {
    // Row ranges are half-open: rows -5 to 20 under a clip of 10 to 600 become 10 to 20.
    op.y0 = std::max({op.y0, op.clip.y0, 0});
    op.y1 = std::min({op.y1, op.clip.y1, op.target.h});
    if (op.y1 <= op.y0 || op.clip.x1 <= op.clip.x0 || !op.target.pixels) return;
    if (threads_ == 1) {
        Run(op, tables_.data(), op.y0, op.y1);
        tables_.clear();
        return;
    }
    rows_ = std::max(rows_, op.target.h);
    ops_.push_back(op);
}

void BandQueue::Copy(const Target& target, const Clip& clip, const Image& image, const soft::Copy& copy) {
    Op op;
    op.kind = Kind::Copy;
    op.target = target, op.clip = clip, op.image = image, op.copy = copy;
    op.y0 = copy.dy, op.y1 = copy.dy + std::max(copy.dh, 0);
    Push(op);
}

void BandQueue::Quad(const Target& target, const Clip& clip, const Image& image, const soft::Quad& quad) {
    Op op;
    op.kind = Kind::Quad;
    op.target = target, op.clip = clip, op.image = image, op.quad = quad;
    // The rows of the rotated rectangle's bounding box, a row wider each way than the rasterizer's.
    const Bounds b = QuadBounds(quad);
    // NaN and infinity have no int value to convert to.
    if (!std::isfinite(b.y0) || !std::isfinite(b.y1)) return;
    op.y0 = static_cast<int>(std::max(std::floor(b.y0) - 1, -1.0));
    op.y1 = static_cast<int>(std::min(std::ceil(b.y1) + 2, 1e9));
    Push(op);
}

void BandQueue::Map(const Target& target, const Clip& area, const uint8_t* tables, int keep) {
    Op op;
    op.kind = Kind::Map;
    op.target = target, op.clip = area, op.keep = keep;
    op.y0 = area.y0, op.y1 = area.y1;
    // An offset, not a pointer: later inserts may move the vector's storage.
    op.tables = tables_.size();
    tables_.insert(tables_.end(), tables, tables + 1024);
    Push(op);
}

void BandQueue::Supersede(const Target& target, const Clip& area) {
    if (area.x0 > 0 || area.y0 > 0 || area.x1 < target.w || area.y1 < target.h) return;
    // Tables of dropped maps stay in tables_, so the offsets of the remaining draws still hold.
    std::erase_if(ops_, [&](const Op& op) { return op.target.pixels == target.pixels; });
}

void BandQueue::Fill(const Target& target, const Clip& area, uint32_t word) {
    // Comes before the push, or the fill would drop itself.
    Supersede(target, area);
    Op op;
    op.kind = Kind::Fill;
    op.target = target, op.clip = area, op.word = word;
    op.y0 = area.y0, op.y1 = area.y1;
    Push(op);
}

void BandQueue::Restore(const Target& target, const uint8_t* pixels) {
    Supersede(target, {0, 0, target.w, target.h});
    Op op;
    op.kind = Kind::Restore;
    op.target = target, op.clip = Clip{0, 0, target.w, target.h}, op.pixels = pixels;
    op.y0 = 0, op.y1 = target.h;
    Push(op);
}

void BandQueue::Run(const Op& op, const uint8_t* tables, int y0, int y1) {
    Clip clip = op.clip;
    // Cutting the clip to the band keeps threads off one another's rows when a draw crosses
    // several bands.
    clip.y0 = std::max(clip.y0, y0);
    clip.y1 = std::min(clip.y1, y1);
    if (clip.y1 <= clip.y0) return;
    switch (op.kind) {
    case Kind::Copy:
        DrawCopy(op.target, clip, op.image, op.copy);
        break;
    case Kind::Quad:
        DrawQuad(op.target, clip, op.image, op.quad);
        break;
    case Kind::Map:
        MapChannels(op.target, clip, tables + op.tables, op.keep);
        break;
    case Kind::Fill: {
        // Push bounds only the rows, so the columns are bounded here.
        const int x0 = std::max(clip.x0, 0), x1 = std::min(clip.x1, op.target.w);
        if (x1 <= x0) break;
        for (int y = clip.y0; y < clip.y1; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(op.target.pixels + static_cast<size_t>(y) * op.target.pitch);
            std::fill(row + x0, row + x1, op.word);
        }
        break;
    }
    case Kind::Restore: {
        const size_t from = static_cast<size_t>(clip.y0) * op.target.pitch;
        std::memcpy(op.target.pixels + from, op.pixels + from, static_cast<size_t>(clip.y1 - clip.y0) * op.target.pitch);
        break;
    }
    }
}

void BandQueue::Start() {
    // There is only one flight_, so the previous drain must land first; that also leaves its lists
    // empty for the swaps.
    Wait();
    flight_.ops.swap(ops_);
    flight_.tables.swap(tables_);
    flight_.releases.swap(releases_);
    flight_.rows = rows_;
    rows_ = 0;
    // Both divisions round up: 1080 rows and 4 threads give 68 rows a band and 16 bands, the last
    // of 60 rows; 40 rows give 5 bands of 8.
    flight_.bandRows = std::max(kMinBandRows, (flight_.rows + threads_ * kBandsPerThread - 1) / (threads_ * kBandsPerThread));
    flight_.bands = (flight_.rows + flight_.bandRows - 1) / flight_.bandRows;
    flight_.running = true;
    ++generation_;
    bandsDone_.store(0, std::memory_order_relaxed);
    // This store publishes flight_ and the reset count to whoever acquires the word. wake_ follows
    // it, or a worker could wake, find the old word and sleep through this drain.
    next_.store(Word(generation_, flight_.bands), std::memory_order_release);
    wake_.store(generation_, std::memory_order_release);
    wake_.notify_all();
}

void BandQueue::Wait() {
    if (!flight_.running) return;
    // The caller's thread takes bands too rather than wait idle.
    DrawBands(generation_);
    // Workers may still be drawing bands they claimed when the caller finds none left.
    for (int done = bandsDone_.load(std::memory_order_acquire); done != flight_.bands;
         done = bandsDone_.load(std::memory_order_acquire))
        bandsDone_.wait(done, std::memory_order_acquire);
    flight_.running = false;
    flight_.ops.clear();
    flight_.tables.clear();
    // Moved out first, so a release that calls AfterDrain cannot change the list being walked.
    Releases releases;
    releases.swap(flight_.releases);
    for (const auto& [release, what] : releases) release(what);
}

void BandQueue::Drain() {
    if (!ops_.empty()) Start();
    Wait();
}

void BandQueue::Submit() {
    if (!ops_.empty()) Start();
}

void BandQueue::AfterDrain(void (*release)(void*), void* what) {
    // What is queued lands after any drain under way, so waiting for the queue covers both.
    if (!ops_.empty()) releases_.emplace_back(release, what);
    else if (flight_.running) flight_.releases.emplace_back(release, what);
    else release(what);
}

void BandQueue::DrawBands(uint32_t generation) {
    for (;;) {
        // The word names the drain and its number of bands. A thread that woke for an earlier
        // drain sees another number and takes nothing (it must not take, and so lose, a band of
        // this one); while one of its bands is being drawn the drain, and so what it draws, stays.
        uint64_t word = next_.load(std::memory_order_acquire);
        // A failed exchange reloads the word, so both checks run again on the new value; the index
        // stops at the number of bands.
        do {
            if ((word >> (kIndexBits + kCountBits)) != (generation & kGenerationMask)) return;
            if ((word & kIndexMask) >= (word >> kIndexBits & kCountMask)) return;
        } while (!next_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire));
        // Taken from the word because flight_ may be refilled as soon as the last band is counted.
        const int bands = static_cast<int>(word >> kIndexBits & kCountMask);
        const int band = static_cast<int>(word & kIndexMask);
        const int y0 = band * flight_.bandRows, y1 = std::min(flight_.rows, y0 + flight_.bandRows);
        for (const Op& op : flight_.ops)
            if (op.y0 < y1 && op.y1 > y0) Run(op, flight_.tables.data(), y0, y1);
        // Counting a band releases its pixels to the waiting caller; only the last one needs to
        // wake it.
        if (bandsDone_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) bandsDone_.notify_one();
    }
}

void BandQueue::Work() {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "wg-draw");  // tells the drawing threads apart in a profile
#endif
    uint32_t seen = 0;
    for (;;) {
        // Returns at once if the number moved on while this worker was drawing; the load below
        // then skips to the newest drain.
        wake_.wait(seen, std::memory_order_acquire);
        seen = wake_.load(std::memory_order_acquire);
        if (stop_.load()) return;
        DrawBands(seen);
    }
}

} // namespace eng::soft

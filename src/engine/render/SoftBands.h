#pragma once
// The software renderer's draws into one pixel buffer, queued and then drawn by several threads at
// once, each taking horizontal bands of the target in turn. Within a band every draw lands in the
// order it was queued, and no draw reads the pixels of a row outside its own band, so the bytes are
// those of the draws made one after another. With one thread a draw lands when it is queued.
//
// A frame's draws can be handed over to be drawn while the caller goes on (Submit), queueing the
// next frame's meanwhile. A queued draw reads its image's pixels (and, for a restore, the saved
// pixels) when it is drawn: whoever changes them, or reads or writes the target in another way,
// drains first, and pixels freed meanwhile are handed to AfterDrain.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "engine/render/SoftBlit.h"
#include "engine/render/SoftQuad.h"

namespace eng::soft {

class BandQueue {
public:
    // `threads` threads of its own draw (the caller's helps while it waits for them); 1 (or less)
    // draws every draw at once, on the caller's thread.
    explicit BandQueue(int threads);
    ~BandQueue();
    BandQueue(const BandQueue&) = delete;
    BandQueue& operator=(const BandQueue&) = delete;

    int Threads() const { return threads_; }
    // Nothing queued and nothing being drawn.
    bool Idle() const { return ops_.empty() && !flight_.running; }

    void Copy(const Target& target, const Clip& clip, const Image& image, const soft::Copy& copy);
    void Quad(const Target& target, const Clip& clip, const Image& image, const soft::Quad& quad);
    // MapChannels with the four tables of 256 (copied).
    void Map(const Target& target, const Clip& area, const uint8_t* tables, int keep);
    // Every pixel of the area set to `word` (0xAARRGGBB).
    void Fill(const Target& target, const Clip& area, uint32_t word);
    // The whole target set from `pixels`, a buffer of the target's size and pitch.
    void Restore(const Target& target, const uint8_t* pixels);

    // Draws everything queued and returns when it has landed.
    void Drain();
    // Starts drawing everything queued and returns at once; the next Submit or Drain waits for it.
    void Submit();
    // Runs `release(what)` once what is queued now has landed (at once when nothing is queued).
    void AfterDrain(void (*release)(void*), void* what);

private:
    enum class Kind : uint8_t { Copy, Quad, Map, Fill, Restore };
    struct Op {
        Kind kind = Kind::Copy;
        int y0 = 0, y1 = 0;  // the rows the draw can touch
        Target target;
        Clip clip;
        Image image;
        soft::Copy copy;
        soft::Quad quad;
        int keep = 0;
        size_t tables = 0;  // offset into tables_
        uint32_t word = 0;
        const uint8_t* pixels = nullptr;
    };

    using Releases = std::vector<std::pair<void (*)(void*), void*>>;

    void Push(Op op);
    // A draw about to cover every pixel of the target makes the draws queued for it before it
    // pointless (a frame's clear under the backdrop's kept pixels): they are dropped.
    void Supersede(const Target& target, const Clip& area);
    static void Run(const Op& op, const uint8_t* tables, int y0, int y1);
    void Start();  // hands the queue over to the threads
    void Wait();   // until what was handed over has landed
    void DrawBands(uint32_t generation);
    void Work();

    int threads_;
    // Being queued.
    std::vector<Op> ops_;
    std::vector<uint8_t> tables_;
    Releases releases_;
    int rows_ = 0;  // the tallest target queued to
    // Being drawn.
    struct Flight {
        std::vector<Op> ops;
        std::vector<uint8_t> tables;
        Releases releases;
        int rows = 0, bandRows = 0, bands = 0;
        bool running = false;
    } flight_;
    std::vector<std::thread> workers_;
    // The drain under way in one word, so that a thread never takes a band of another drain: its
    // number (bits 40 and up), how many bands it has (bits 20 to 39) and the next band to take.
    std::atomic<uint64_t> next_{0};
    std::atomic<uint32_t> wake_{0};  // the number of the newest drain: workers wait on it
    std::atomic<int> bandsDone_{0};
    std::atomic<bool> stop_{false};
    uint32_t generation_ = 0;
};

} // namespace eng::soft

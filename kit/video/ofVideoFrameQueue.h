#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// A few RGBA frames handed from a decoding thread to the GL thread. Every frame's storage
// is made once, when the queue is sized; afterwards frames only change hands.
class ofVideoFrameQueue {
public:
    struct Frame {
        std::vector<unsigned char> rgba;
        double seconds = 0;
        // Which start of the stream the frame belongs to; the reader drops older ones.
        unsigned long long generation = 0;
    };

    // `capacity` frames of width x height.
    void allocate(int capacity, int width, int height);

    // Decoding side. A free frame to fill, waiting while all are taken; nullptr once the
    // queue is stopped. With `dropOldest` a full queue gives up its oldest ready frame
    // instead of waiting, as a live camera wants.
    Frame* acquire(bool dropOldest);
    // The frame filled, for the reader (given back instead when its generation is no
    // longer the queue's); or given back unfilled.
    void publish(Frame* frame);
    void giveBack(Frame* frame);

    // Reading side. The oldest ready frame, waiting until one is ready, the decoding side
    // has said it will publish no more (finished), or the wait runs out; nullptr then.
    Frame* front(std::chrono::milliseconds wait);
    // The frame front() gave, done with.
    void pop();
    // Every ready frame back to the free ones, the finished mark cleared, and a new
    // generation begun, which it returns.
    unsigned long long flush();
    unsigned long long generation();

    // The decoding side publishes nothing more in this generation; wakes a waiting reader.
    // A finish for an older generation changes nothing.
    void finish(unsigned long long generation);
    bool isFinished();
    // Wakes and ends every wait for good.
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Frame> frames_;
    std::vector<Frame*> free_;
    std::deque<Frame*> ready_;
    unsigned long long generation_ = 0;
    bool finished_ = false;
    bool stopped_ = false;
};

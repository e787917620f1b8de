#include "ofVideoFrameQueue.h"

void ofVideoFrameQueue::allocate(int capacity, int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.assign(static_cast<size_t>(capacity), Frame{});
    free_.clear();
    ready_.clear();
    for (Frame& frame : frames_) {
        frame.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        free_.push_back(&frame);
    }
    finished_ = stopped_ = false;
    generation_ = 0;
}

ofVideoFrameQueue::Frame* ofVideoFrameQueue::acquire(bool dropOldest) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (dropOldest && free_.empty() && ready_.size() > 1) {
        free_.push_back(ready_.front());
        ready_.pop_front();
    }
    changed_.wait(lock, [this] { return stopped_ || !free_.empty(); });
    if (stopped_) return nullptr;
    Frame* frame = free_.back();
    free_.pop_back();
    return frame;
}

void ofVideoFrameQueue::publish(Frame* frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (frame->generation == generation_) {
            ready_.push_back(frame);
        } else {
            free_.push_back(frame);
        }
    }
    changed_.notify_all();
}

void ofVideoFrameQueue::giveBack(Frame* frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(frame);
    }
    changed_.notify_all();
}

ofVideoFrameQueue::Frame* ofVideoFrameQueue::front(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, wait, [this] { return stopped_ || finished_ || !ready_.empty(); });
    return ready_.empty() ? nullptr : ready_.front();
}

void ofVideoFrameQueue::pop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ready_.empty()) return;
        free_.push_back(ready_.front());
        ready_.pop_front();
    }
    changed_.notify_all();
}

unsigned long long ofVideoFrameQueue::flush() {
    unsigned long long started = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!ready_.empty()) {
            free_.push_back(ready_.front());
            ready_.pop_front();
        }
        finished_ = false;
        started = ++generation_;
    }
    changed_.notify_all();
    return started;
}

unsigned long long ofVideoFrameQueue::generation() {
    std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
}

void ofVideoFrameQueue::finish(unsigned long long generation) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation == generation_) finished_ = true;
    }
    changed_.notify_all();
}

bool ofVideoFrameQueue::isFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

void ofVideoFrameQueue::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

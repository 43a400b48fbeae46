/*
 * Runs queued decodes and tasks on low-priority threads and keeps the results until the frame
 * thread takes them. Add makes an entry per file and queues its job, Work moves the entry from
 * queued through running to done, and TakeAny marks it taken. One mutex guards the queue, the
 * entries and the byte count, and is released while a job or task runs.
 */
#include "backends/sdl/DecodeAhead.h"

#include <SDL_thread.h>

#include <algorithm>
#include <thread>

namespace ts {

DecodeAhead::DecodeAhead(int threads, size_t budget) : budget_(budget) {
    // A thread that cannot be created is left out; with none at all, files stay queued and the
    // frame thread decodes them itself.
    for (int i = 0; i < threads; ++i)
        if (SDL_Thread* t = SDL_CreateThread(Run, "decode ahead", this)) threads_.push_back(t);
}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a worker about to wait cannot miss the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (SDL_Thread* t : threads_) SDL_WaitThread(t, nullptr);
}

void DecodeAhead::Forget() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.result) held_ -= it->second.result->bytes;
        // A running entry must stay, because its worker holds a reference to it with the lock
        // released; that worker erases it at the end.
        it->second.forgotten = it->second.state == State::running;
        it = it->second.forgotten ? std::next(it) : entries_.erase(it);
    }
}

// One core, or an unknown count of 0, gives 1 thread; two cores give 1; eight give 2.
int DecodeAhead::DefaultThreads() { return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 2); }

void DecodeAhead::Add(Files files) {
    {
        std::lock_guard lock(mutex_);
        for (auto& [file, job] : files) {
            auto [entry, added] = entries_.try_emplace(file);
            if (!added) continue;
            if (job)
                queue_.push_back({std::move(file), nullptr, std::move(job)});
            else
                entry->second.state = State::taken;
        }
    }
    wake_.notify_all();
}

void DecodeAhead::Post(std::function<void()> task, bool first) {
    {
        std::lock_guard lock(mutex_);
        // The empty file name is what marks an item as a task in Work.
        if (first)
            queue_.push_front({{}, std::move(task), nullptr});
        else
            queue_.push_back({{}, std::move(task), nullptr});
    }
    wake_.notify_one();
}

std::unique_ptr<DecodeAhead::Decoded> DecodeAhead::TakeAny(const std::string& file) {
    std::unique_lock lock(mutex_);
    // One the frame thread decodes before it is added is not decoded again.
    auto [it, unknown] = entries_.try_emplace(file);
    Entry& e = it->second;
    if (unknown) e.state = State::taken;
    if (unknown || e.forgotten) return nullptr;
    // Only a running file blocks. A queued one passes straight through with no result and becomes
    // taken, which makes the worker skip it later.
    finished_.wait(lock, [&] { return e.state != State::running; });
    e.state = State::taken;
    if (e.result) held_ -= e.result->bytes;
    return std::move(e.result);
}

int DecodeAhead::Run(void* self) {
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);  // below the frame thread
    static_cast<DecodeAhead*>(self)->Work();
    return 0;
}

void DecodeAhead::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Item item = std::move(queue_.front());
        queue_.pop_front();
        if (item.file.empty()) {
            lock.unlock();
            try {
                item.task();
            } catch (...) {
                // a folder that cannot be looked through any further: its files decode on first use
            }
            lock.lock();
            continue;
        }
        Entry& e = entries_.at(item.file);  // stays put: only Take changes it, and not while running
        // The budget is checked before decoding, when the size is unknown, so results can
        // overshoot it: with 100 MB allowed and 99 held, a 20 MB result still goes in. A skipped
        // file is not queued again.
        if (e.state != State::queued || held_ >= budget_) continue;  // the frame thread's, when it comes
        e.state = State::running;
        lock.unlock();
        std::unique_ptr<Decoded> result;
        try {
            result = item.job();
        } catch (...) {
            result.reset();  // out of memory, say: the frame thread tries again itself
        }
        lock.lock();
        // The result is dropped without ever counting in held_, and nobody needs waking, since
        // TakeAny does not wait for a forgotten entry.
        if (e.forgotten) {
            entries_.erase(item.file);
            continue;
        }
        if (result) held_ += result->bytes;
        e.result = std::move(result);
        // Done even when the result is null, so that a waiting frame thread wakes and decodes the
        // file itself.
        e.state = State::done;
        finished_.notify_all();
    }
}

}  // namespace ts

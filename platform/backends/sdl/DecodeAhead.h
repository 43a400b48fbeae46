#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct SDL_Thread;

namespace ts {

// Decodes files on threads of its own, in the order they are added, so that the frame thread
// finds a picture or a sound decoded when it first needs it. The frame thread takes a file's
// result: one a thread is decoding it waits for (that one only); one no thread has started it
// decodes itself, exactly as without this. What threads decoded and the frame thread has not
// taken holds at most about `budget` bytes: a file come to while that much is held is left to
// its first use, and what the frame thread takes makes room for the files after it.
class DecodeAhead {
public:
    struct Decoded {
        virtual ~Decoded() = default;
        size_t bytes = 0;  // what the result holds
    };
    // Runs on one of the threads: must not touch the stage, the log or the renderer. Null
    // when the file is left to the frame thread.
    using Job = std::function<std::unique_ptr<Decoded>()>;

    DecodeAhead(int threads, size_t budget);
    ~DecodeAhead();  // decodes under way finish; the rest are dropped
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Any thread, in the order to decode them. A file added before (or taken) is not added again;
    // one without a job (decoded already) never is.
    using Files = std::vector<std::pair<std::string, Job>>;
    void Add(Files files);
    // Any thread: `task` runs on one of the threads after what was added before it (looking
    // through a folder for more files to add), or, `first`, before anything queued (ending a
    // video decoder, which joins a thread). Dropped when this ends or forgets first.
    void Post(std::function<void()> task, bool first = false);
    // Frame thread, about to decode `file`: what a thread decoded, or null when no thread
    // started it, it is not here (it is never added then) or it is of another kind.
    template <class T>
    std::unique_ptr<T> Take(const std::string& file) {
        std::unique_ptr<Decoded> d = TakeAny(file);
        if (!dynamic_cast<T*>(d.get())) return nullptr;
        return std::unique_ptr<T>(static_cast<T*>(d.release()));
    }

    // Frame thread: the files may have changed (the stage is loaded again). What was decoded or
    // queued is dropped; a decode under way is dropped when it ends.
    void Forget();

    // Threads to use on this machine: the frame thread keeps a core.
    static int DefaultThreads();

private:
    enum class State { queued, running, done, taken };
    struct Entry {
        State state = State::queued;
        bool forgotten = false;  // while running: dropped when it ends
        std::unique_ptr<Decoded> result;
    };
    struct Item {
        std::string file;  // empty: a task
        std::function<void()> task;
        Job job;
    };
    std::unique_ptr<Decoded> TakeAny(const std::string& file);
    static int Run(void* self);  // a thread's
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<Item> queue_;
    std::unordered_map<std::string, Entry> entries_;
    size_t budget_, held_ = 0;  // bytes of results done and not taken
    bool stopping_ = false;
    // SDL's threads, not std::thread: SDL frees what it keeps for a thread of its own (the
    // error text SDL2_image and SDL_mixer set) when it ends.
    std::vector<SDL_Thread*> threads_;
};

}  // namespace ts

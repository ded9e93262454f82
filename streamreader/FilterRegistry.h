// The open stream filters of a tuner library by handle (SetFilter / DelFilter), one registry for every
// back-end. It takes no lock itself: the back-end guards it with its own. A filter taken out is
// destroyed by the caller after that lock is released, because its delivery thread's last callback
// may still be calling into the library.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

template <class Filter>
class FilterRegistry {
public:
    using Filters = std::map<int32_t, std::unique_ptr<Filter>>;

    // Keeps the filter and returns its handle (1, 2, ...: never 0, which the callers read as none).
    int32_t add(std::unique_ptr<Filter> filter) {
        const int32_t handle = next_++;
        filters_[handle] = std::move(filter);
        return handle;
    }
    // The filter of the handle, out of the registry; null for an unknown handle.
    std::unique_ptr<Filter> take(int32_t handle) {
        const auto it = filters_.find(handle);
        if (it == filters_.end()) return nullptr;
        std::unique_ptr<Filter> filter = std::move(it->second);
        filters_.erase(it);
        return filter;
    }
    // Every filter, out of the registry (the device stops or the sky is replaced).
    Filters takeAll() {
        Filters all;
        all.swap(filters_);
        return all;
    }

    // DelFilter: the filter leaves the registry under `lock` and ends after it is released. 1 when
    // the handle was open, 0 otherwise.
    template <class Mutex>
    int32_t remove(Mutex& lock, int32_t handle) {
        std::unique_ptr<Filter> filter;
        {
            std::lock_guard guard(lock);
            filter = take(handle);
        }
        if (!filter) return 0;
        filter.reset();
        return 1;
    }

private:
    Filters filters_;
    int32_t next_ = 1;
};

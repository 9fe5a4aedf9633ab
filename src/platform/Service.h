#pragma once
#include <memory>
#include <mutex>

namespace kestrune {

// Process-wide backend slot of one platform service: the Linux backend is
// made on first use; tests put a recording fake or a fresh backend in place.
template <class Interface>
class ServiceSlot {
public:
    using Factory = std::unique_ptr<Interface> (*)();
    explicit ServiceSlot(Factory factory)
        : factory_(factory)
    {
    }
    Interface& get()
    {
        std::lock_guard lock(mutex_);
        if (!instance_)
            instance_ = factory_();
        return *instance_;
    }
    void set(std::unique_ptr<Interface> replacement)
    {
        std::lock_guard lock(mutex_);
        instance_ = std::move(replacement);
    }

private:
    std::mutex mutex_;
    Factory factory_;
    std::unique_ptr<Interface> instance_;
};

} // namespace kestrune

// The PC's I/O ports: devices claim ports; a port nobody answers reads 0xFF, as an empty bus does.
#pragma once
#include <cstdint>
#include <functional>
#include <unordered_map>

class PortBus {
public:
    using ReadHandler = std::function<std::uint8_t()>;
    using WriteHandler = std::function<void(std::uint8_t)>;
    using Observer = std::function<void(std::uint16_t port, std::uint8_t value, bool write)>;

    static constexpr std::uint8_t OpenBus = 0xFF;

    void Claim(std::uint16_t port, ReadHandler read, WriteHandler write) {
        devices_[port] = {std::move(read), std::move(write)};
    }
    void Release(std::uint16_t port) { devices_.erase(port); }

    std::uint8_t In(std::uint16_t port) {
        auto it = devices_.find(port);
        std::uint8_t v = (it != devices_.end() && it->second.read) ? it->second.read() : OpenBus;
        if (observer_) observer_(port, v, false);
        return v;
    }
    void Out(std::uint16_t port, std::uint8_t value) {
        auto it = devices_.find(port);
        if (it != devices_.end() && it->second.write) it->second.write(value);
        if (observer_) observer_(port, value, true);
    }

    // One watcher of every access, for the simulation's record.
    void Observe(Observer o) { observer_ = std::move(o); }

private:
    struct Device {
        ReadHandler read;
        WriteHandler write;
    };
    std::unordered_map<std::uint16_t, Device> devices_;
    Observer observer_;
};

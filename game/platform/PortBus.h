// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's I/O ports: devices claim ports; a port nobody answers reads 0xFF, as an empty bus does.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class PortBus {
public:
    using ReadHandler = std::function<std::uint8_t()>;
    using WriteHandler = std::function<void(std::uint8_t)>;
    using Observer = std::function<void(std::uint16_t port, std::uint8_t value, bool write)>;

    static constexpr std::uint8_t OpenBus = 0xFF;

    void Claim(std::uint16_t port, ReadHandler read, WriteHandler write) {
        Release(port);
        devices_.push_back({port, std::move(read), std::move(write)});
    }
    void Release(std::uint16_t port) {
        std::erase_if(devices_, [port](const Device& d) { return d.port == port; });
    }

    std::uint8_t In(std::uint16_t port) {
        const Device* d = Find(port);
        std::uint8_t v = d && d->read ? d->read() : OpenBus;
        if (observer_) observer_(port, v, false);
        return v;
    }
    void Out(std::uint16_t port, std::uint8_t value) {
        const Device* d = Find(port);
        if (d && d->write) d->write(value);
        if (observer_) observer_(port, value, true);
    }

    // One watcher of every access, for the simulation's record.
    void Observe(Observer o) { observer_ = std::move(o); }

private:
    struct Device {
        std::uint16_t port;
        ReadHandler read;
        WriteHandler write;
    };
    // A handful of ports are claimed and a program polls them in tight loops: a short list
    // searched in order beats hashing.
    const Device* Find(std::uint16_t port) const {
        for (const Device& d : devices_)
            if (d.port == port) return &d;
        return nullptr;
    }

    std::vector<Device> devices_;
    Observer observer_;
};

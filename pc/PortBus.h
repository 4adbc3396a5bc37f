// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's I/O ports: devices claim ports; a port nobody answers reads 0xFF, as an empty bus does.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

class PortBus;

// A device's hold on one port, given up when the claim goes.
class PortClaim {
public:
    PortClaim() = default;
    PortClaim(PortBus& bus, std::uint16_t port) : bus_(&bus), port_(port) {}
    PortClaim(PortClaim&& o) noexcept : bus_(std::exchange(o.bus_, nullptr)), port_(o.port_) {}
    PortClaim& operator=(PortClaim&& o) noexcept {
        if (this != &o) {
            Drop();
            bus_ = std::exchange(o.bus_, nullptr);
            port_ = o.port_;
        }
        return *this;
    }
    ~PortClaim() { Drop(); }

private:
    inline void Drop();

    PortBus* bus_ = nullptr;
    std::uint16_t port_ = 0;
};

class PortBus {
public:
    using ReadHandler = std::function<std::uint8_t()>;
    using WriteHandler = std::function<void(std::uint8_t)>;
    using Observer = std::function<void(std::uint16_t port, std::uint8_t value, bool write)>;

    static constexpr std::uint8_t OpenBus = 0xFF;

    // The port answers through these handlers until the claim goes. Two devices on one port
    // is a machine wired wrong.
    [[nodiscard]] PortClaim Claim(std::uint16_t port, ReadHandler read, WriteHandler write) {
        if (Find(port)) throw std::logic_error("two devices claim one port");
        devices_.push_back({port, std::move(read), std::move(write)});
        return PortClaim(*this, port);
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
    friend class PortClaim;
    void Release(std::uint16_t port) {
        std::erase_if(devices_, [port](const Device& d) { return d.port == port; });
    }

    struct Device {
        std::uint16_t port;
        ReadHandler read;
        WriteHandler write;
    };
    // A handful of ports are claimed and a program polls one of them in tight loops (the FM
    // chip's status): a short list searched in order, the last port found looked at first.
    const Device* Find(std::uint16_t port) {
        if (last_ < devices_.size() && devices_[last_].port == port) return &devices_[last_];
        for (std::size_t i = 0; i < devices_.size(); ++i)
            if (devices_[i].port == port) {
                last_ = i;
                return &devices_[i];
            }
        return nullptr;
    }

    std::vector<Device> devices_;
    std::size_t last_ = 0;
    Observer observer_;
};

void PortClaim::Drop() {
    if (bus_) bus_->Release(port_);
    bus_ = nullptr;
}

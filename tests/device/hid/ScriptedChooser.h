#pragma once

#include "device/hid/DeviceChooser.h"

#include <functional>

namespace pelmar::test {

// Answers the device chooser the way the test says, and remembers what it was
// offered.
class ScriptedChooser : public DeviceChooser
{
public:
    using Answer = std::optional<QList<HidDevicePtr>>;
    using Decide = std::function<Answer(const QList<HidDevicePtr> &candidates)>;

    explicit ScriptedChooser(Decide decide)
        : m_decide(std::move(decide))
    {
    }

    static Answer cancel(const QList<HidDevicePtr> &) { return std::nullopt; }
    static Answer grantAll(const QList<HidDevicePtr> &candidates) { return candidates; }

    QCoro::Task<Answer> choose(QList<HidDevicePtr> candidates) override
    {
        offered.append(candidates);
        co_return m_decide(candidates);
    }

    QList<QList<HidDevicePtr>> offered;

private:
    Decide m_decide;
};

} // namespace pelmar::test

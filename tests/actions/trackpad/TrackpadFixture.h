/*
 * Supplies what the trackpad tests share: a host with a cache of PADs, an input service that
 * writes requests down as text, and a fixture that joins both to a new processor for each test.
 * The processor may do its work on another thread after a call has returned. The doubles therefore
 * lock their data, and posts() and swipes() wait until the processor is idle before they hand over
 * what was recorded.
 */
#pragma once
#include "actions/trackpad/PadModeTrackpadProcessor.h"
#include "platform/InputSynth.h"
#include "support/LogCapture.h"

#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace kestrune::test {

// The peer host's cache as the trackpad sees it.
class FakeHost final : public TrackpadHost {
public:
    // Puts a PAD "btn_<n>" with that action URL into the cache.
    QString put(int n, const QString& url, std::optional<double> ratio = std::nullopt)
    {
        ButtonConfig c;
        // Thirty PADs fit on a page and pages count from 1: n = 31 gives page 2, index 1, and the
        // id btn_31. Putting the same n again replaces the PAD.
        c.page = 1 + n / 30;
        c.index = n % 30;
        c.actionURL = url;
        c.scrollAccelRatio = ratio;
        std::lock_guard lock(m_);
        pads_.insert(c.id(), c);
        return c.id();
    }
    // An unknown id gives a default ButtonConfig here, not an empty optional as in
    // cachedButtonConfig.
    ButtonConfig pad(const QString& id) const
    {
        std::lock_guard lock(m_);
        return pads_.value(id);
    }
    std::optional<ButtonConfig> cachedButtonConfig(const QString& id) const override
    {
        std::lock_guard lock(m_);
        const auto it = pads_.find(id);
        // Returned as a copy, so the caller can go on using it after the lock is released and
        // while the test changes the cache.
        return it == pads_.end() ? std::nullopt : std::optional<ButtonConfig>(*it);
    }
    ControlHost* controlHost() const override { return control; }
    ControlHost* control = nullptr;

private:
    mutable std::mutex m_;
    QHash<QString, ButtonConfig> pads_;
};

// Records what the processor asks of the input service, as text:
// "move 12,5", "drag 12,5", "left down 1 at 12,5", "scroll 0,-1".
class RecordingInput final : public InputSynth {
public:
    bool available() const override { return true; }
    bool postKey(uint16_t, bool, uint32_t) override { return true; }
    QPointF pointerPosition() const override
    {
        std::lock_guard lock(m_);
        return at_;
    }
    bool movePointer(QPointF p, bool held) override
    {
        std::lock_guard lock(m_);
        // Remembering the point lets relative moves add up: from 100,100 two moves of 10,0 end at
        // 120,100.
        at_ = p;
        posts_ << QStringLiteral("%1 %2,%3").arg(held ? "drag" : "move").arg(p.x()).arg(p.y());
        return true;
    }
    bool postButton(MouseButton b, bool down, QPointF p, int clickState) override
    {
        std::lock_guard lock(m_);
        const char* name = b == MouseButton::Left ? "left" : b == MouseButton::Right ? "right" : "middle";
        posts_ << QStringLiteral("%1 %2 %3 at %4,%5").arg(name, down ? "down" : "up").arg(clickState).arg(p.x()).arg(p.y());
        return true;
    }
    bool postScroll(int32_t dx, int32_t dy) override
    {
        std::lock_guard lock(m_);
        posts_ << QStringLiteral("scroll %1,%2").arg(dx).arg(dy);
        return true;
    }
    // Sets the pointer without recording a post, so a test can choose its starting point.
    void place(QPointF p)
    {
        std::lock_guard lock(m_);
        at_ = p;
    }
    QStringList take()
    {
        std::lock_guard lock(m_);
        // Hands over the list and leaves it empty, so each check sees only what came after the one
        // before.
        return std::exchange(posts_, {});
    }

private:
    mutable std::mutex m_;
    QPointF at_{100, 100};
    QStringList posts_;
};

// A fresh processor over a recording input service and a fake host; swipe
// actions are recorded instead of run.
class TrackpadLogic : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<RecordingInput>();
        // The plain pointer is taken before ownership moves to the shared slot. It holds until
        // TearDown empties that slot.
        input = fake.get();
        InputSynth::setShared(std::move(fake));
        processor = std::make_unique<PadModeTrackpadProcessor>([this](const QString& url, ControlHost* h) {
            std::lock_guard lock(m);
            controlRuns << url;
            controlHosts << h;
        });
    }
    void TearDown() override
    {
        // The processor goes first, since work it still has queued may use the input service and
        // the callback above. It is also declared before m and controlRuns, so left to the
        // destructor it would outlive both.
        processor.reset();
        InputSynth::setShared(nullptr);
    }
    QStringList posts()
    {
        processor->waitUntilIdle();
        return input->take();
    }
    QStringList swipes()
    {
        // Wait before locking: the swipe callback takes m, so waiting with m held would block both
        // sides for good.
        processor->waitUntilIdle();
        std::lock_guard lock(m);
        return std::exchange(controlRuns, {});
    }

    LogCapture log;
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    RecordingInput* input = nullptr;
    std::unique_ptr<PadModeTrackpadProcessor> processor;
    std::mutex m;
    QStringList controlRuns;
    // Not emptied by swipes(), so its entries run from the start of the test.
    QList<ControlHost*> controlHosts;
};

} // namespace kestrune::test

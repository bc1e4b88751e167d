#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Device.h"

using namespace Engine;

namespace {

struct Recorder : Component {
    std::vector<std::string> events;
    Routine CountFrames(int n) {
        for (int i = 0; i < n; ++i) {
            events.push_back("step" + std::to_string(i));
            co_await NextFrame{};
        }
        events.push_back("done");
    }
    Routine WaitSeconds(float s) {
        events.push_back("begin");
        co_await WaitForSeconds{s};
        events.push_back("after " + std::to_string(Time::Current().frameCount));
    }
    Routine Outer() {
        events.push_back("outer");
        co_await Inner();
        events.push_back("outer again");
    }
    Routine Inner() {
        events.push_back("inner");
        co_await NextFrame{};
        events.push_back("inner done");
    }
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    /// Waits a frame, then stops `other` and starts a fresh routine, as a handler resumed in a
    /// pass may (the fresh start tidies finished routines away).
    Routine StopsAnotherAndStartsOne(RoutineHandle* other, bool endOfFrame) {
        if (endOfFrame) co_await EndOfFrame{};
        else co_await NextFrame{};
        StopRoutine(*other);
        StartRoutine(CountFrames(1));
        events.push_back("stopped the other");
    }
    Routine EndFrame() {
        events.push_back("start");
        co_await EndOfFrame{};
        events.push_back("end of frame " + std::to_string(Time::Current().frameCount));
    }
};

// Stops another routine waiting in the same pass, then starts one (which reaps what has ended).
struct Stopper : Component {
    RoutineHandle victim;
    bool atEndOfFrame = false;
    bool stopped = false;
    Routine StopAndStart(Recorder& rec) {
        if (atEndOfFrame) co_await EndOfFrame{};
        else co_await NextFrame{};
        StopRoutine(victim);
        stopped = true;
        rec.StartRoutine(rec.CountFrames(1));
    }
};

struct RoutineFixture : ::testing::Test {
    Device device{DeviceConfig{.stderrLevel = std::nullopt}};
    Device::Scope scope{device};
    Recorder& rec = device.CreateObject("r").AddComponent<Recorder>();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) device.RunFrame(0.1f);
    }
};

TEST_F(RoutineFixture, FirstStepRunsInsideTheStartingCall) {
    auto handle = rec.StartRoutine(rec.CountFrames(2));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"step0"}));
    EXPECT_TRUE(handle.IsRunning());
    Frames(1);
    EXPECT_EQ(rec.events.back(), "step1");
    Frames(1);
    EXPECT_EQ(rec.events.back(), "done");
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineFixture, SecondsOfGameTimeFollowTheTimeScale) {
    device.time.timeScale = 0.5f;
    rec.StartRoutine(rec.WaitSeconds(0.3f));
    Frames(6);  // 0.05 s of game time per frame: due at the sixth frame
    EXPECT_EQ(rec.events, (std::vector<std::string>{"begin", "after 6"}));
}

TEST_F(RoutineFixture, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    rec.StartRoutine(rec.Outer());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"outer", "inner"}));
    Frames(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"outer", "inner", "inner done", "outer again"}));
}

TEST_F(RoutineFixture, DeactivationAndStopEndRoutines) {
    auto a = rec.StartRoutine(rec.CountFrames(5));
    auto b = rec.StartRoutine(rec.CountFrames(5));
    rec.StopRoutine(a);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_TRUE(b.IsRunning());
    rec.gameObject().SetActive(false);
    EXPECT_FALSE(b.IsRunning());
    const auto before = rec.events.size();
    Frames(3);
    EXPECT_EQ(rec.events.size(), before);
    EXPECT_EQ(device.routines.RunningCount(), 0u);
}

TEST_F(RoutineFixture, ARoutineStoppedByAnEarlierOneOfTheSamePassIsSkippedNotFreedUnderIt) {
    for (const bool atEndOfFrame : {false, true}) {
        SCOPED_TRACE(atEndOfFrame ? "end of frame" : "next frame");
        auto& stopper = device.CreateObject("s").AddComponent<Stopper>();
        stopper.atEndOfFrame = atEndOfFrame;
        Recorder& victim = device.CreateObject("v").AddComponent<Recorder>();
        stopper.StartRoutine(stopper.StopAndStart(rec));  // waits ahead of the victim
        stopper.victim = victim.StartRoutine(atEndOfFrame ? victim.EndFrame() : victim.CountFrames(5));
        const auto victimEvents = victim.events.size();
        Frames(2);
        EXPECT_TRUE(stopper.stopped);
        EXPECT_FALSE(stopper.victim.IsRunning());
        EXPECT_EQ(victim.events.size(), victimEvents) << "the stopped routine never ran again";
        Frames(2);
        EXPECT_EQ(device.routines.RunningCount(), 0u);
        rec.events.clear();
    }
}

TEST_F(RoutineFixture, EndOfFrameResumesInTheSameFrame) {
    Frames(1);
    rec.StartRoutine(rec.EndFrame());
    Frames(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start", "end of frame 2"}));
}

TEST_F(RoutineFixture, AnEscapingErrorIsLoggedAndEndsOnlyThatRoutine) {
    auto capture = device.log.Capture();
    auto bad = rec.StartRoutine(rec.Throws());
    auto good = rec.StartRoutine(rec.CountFrames(3));
    Frames(1);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(good.IsRunning());
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Routine failed: boom"));
}

TEST_F(RoutineFixture, DelayedCallByNameArrivesAsAMessage) {
    struct Target : Component {
        int calls = 0;
        void OnMessage(const Message& m) override {
            if (m == Message("EnterPlay")) ++calls;
        }
    };
    auto& t = device.CreateObject("t").AddComponent<Target>();
    t.Invoke("EnterPlay", 0.5f);
    Frames(4);
    EXPECT_EQ(t.calls, 0);
    Frames(1);
    EXPECT_EQ(t.calls, 1);
}

}  // namespace

namespace {

struct Waiter : Component {
    int* flag = nullptr;
    bool done = false;
    Routine WaitForFlag() {
        co_await WaitUntil{[this] { return *flag > 0; }};
        std::string label = "a capture that owns memory";
        WaitUntil named{[this, label] { return *flag > 1 && !label.empty(); }};
        co_await named;
        done = true;
    }
};

TEST_F(RoutineFixture, WaitUntilAsATemporaryAndAsANamedAwaiter) {
    int flag = 0;
    auto& w = device.CreateObject("w").AddComponent<Waiter>();
    w.flag = &flag;
    w.StartRoutine(w.WaitForFlag());
    Frames(2);
    flag = 1;
    Frames(2);
    EXPECT_FALSE(w.done);
    flag = 2;
    Frames(1);
    EXPECT_TRUE(w.done);
}

}  // namespace

TEST_F(RoutineFixture, ARoutineStoppedByAnEarlierOneOfTheSamePassIsNeverTouchedAgain) {
    for (const bool endOfFrame : {false, true}) {
        SCOPED_TRACE(endOfFrame ? "end of frame" : "after the updates");
        rec.events.clear();
        RoutineHandle victim;
        rec.StartRoutine(rec.StopsAnotherAndStartsOne(&victim, endOfFrame));
        victim = rec.StartRoutine(endOfFrame ? rec.EndFrame() : rec.CountFrames(3));
        Frames(3);  // the sanitizer build reports a freed routine read later in its pass
        EXPECT_FALSE(victim.IsRunning());
        EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "stopped the other"), 1);
        EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "step2"), 0) << "the stopped one never went on";
    }
}

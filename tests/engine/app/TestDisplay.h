#pragma once
// A display for window tests: an Xvfb the test starts on a free display number (stopped by its
// pid), or, when that fails, SDL's offscreen driver (EGL on the software renderer, no X server).
#include <string>
#include <sys/types.h>

namespace Engine::Testing {

class TestDisplay {
public:
    /// Tries Xvfb, then the offscreen driver; `how()` says which, `reason()` why neither.
    TestDisplay(int width, int height);
    ~TestDisplay();
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    const std::string& how() const { return how_; }
    /// Switches to the offscreen driver (after a failed window under Xvfb).
    void UseOffscreen();

private:
    bool StartXvfb(int width, int height);
    pid_t xvfb_ = -1;
    std::string how_;
};

}  // namespace Engine::Testing

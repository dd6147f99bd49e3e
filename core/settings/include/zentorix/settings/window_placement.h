#pragma once

#include <cstdint>

namespace zentorix::settings {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The main window's rectangle as stored: every figure plus 1000, so that
// positions left of or above the screen stay positive.
struct WindowPlacement {
    static constexpr int kBias = 1000;
    // A window smaller than this in either direction is taken for a damaged value.
    static constexpr int kMinimumSize = 50;

    std::uint16_t posX = 0;
    std::uint16_t posY = 0;
    std::uint16_t sizeH = 0;
    std::uint16_t sizeW = 0;

    int left() const { return posX - kBias; }
    int top() const { return posY - kBias; }
    int width() const { return sizeW - kBias; }
    int height() const { return sizeH - kBias; }

    // Stores the frame's rectangle when the main window closes.
    void setRect(int left, int top, int width, int height);

    // The rules applied after reading: sizes that do not fit the screen become
    // two thirds of it, and a window not wholly on the screen is centred.
    void fitToScreen(ScreenSize screen);
};

}  // namespace zentorix::settings

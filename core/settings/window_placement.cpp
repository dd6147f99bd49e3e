#include "zentorix/settings/window_placement.h"

namespace zentorix::settings {

namespace {
std::uint16_t biased(int figure) {
    return static_cast<std::uint16_t>(figure + WindowPlacement::kBias);
}
}  // namespace

void WindowPlacement::setRect(int left, int top, int width, int height) {
    posX = biased(left);
    posY = biased(top);
    sizeW = biased(width);
    sizeH = biased(height);
}

void WindowPlacement::fitToScreen(ScreenSize screen) {
    const int w = screen.width;
    const int h = screen.height;
    // The sizes are checked after removing the bias: a stored size between 50
    // and 999 would otherwise give the window a negative size.
    if (height() < kMinimumSize || width() < kMinimumSize || sizeH > h + kBias || sizeW > w + kBias) {
        sizeH = biased((h / 3) * 2);
        sizeW = biased((w / 3) * 2);
    }
    if (posX + sizeW - 2 * kBias < w && posY + sizeH - 2 * kBias < h && posX >= kBias && posY >= kBias) return;
    posX = biased((w - width()) / 2);
    posY = biased((h - height()) / 2);
}

}  // namespace zentorix::settings
